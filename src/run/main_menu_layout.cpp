// The main menu: a yellow double box, the seven items on a cyan panel (item 7 beside the
// F-9 key cap), today's date, the item count and the memory line.
#include "run/main_menu_layout.h"

#include <string>

#include "data/picture.h"

namespace zentory::run {
namespace {

using namespace screen_engine;
namespace g = glyphs;

constexpr Attr kBase = kLightGreyOnBlue;
constexpr Attr kBox = kYellowOnBlue;
constexpr Attr kPanel = kBlackOnCyan;
constexpr Attr kShadow = kBlackOnBlack;
constexpr int kLeft = 8;
constexpr int kRight = 73;
constexpr int kWidth = kRight - kLeft + 1;
constexpr int kItemBar = 35;
constexpr int kExitBar = 17;

}  // namespace

ScreenDefinition main_menu_definition(MenuSelection& selection) {
  ScreenDefinition s = fixed_window(1, kLeft, 25, kWidth, kBase);
  s.help = "MAIN";
  auto& e = s.elements;

  // The box with the title divider and the legend divider.
  append(e, divided_box(1, kLeft, 25, kWidth, {4, 23}, kBox));

  e.push_back(text(2, 18, "ZenTory Software Tracking and Compliance System", kBase));
  e.push_back(text(3, 26, "Version 1.0   (C) The ZenTory Authors", kBase));

  e.push_back(display(kMenuDateId, 6, 19, data::pictures::short_date(), kBase));
  e.push_back(text(6, 37, "MAIN MENU", kYellowOnCyan));
  e.push_back(display(kMenuCountId, 6, 53, data::pictures::record_count(), kBlackOnCyan));
  e.push_back(text(6, 59, "Items", kBase));

  // The panel behind items 1-6 with its shadow.
  e.push_back(area(8, 23, 9, 37, kPanel));
  append(e, drop_shadow(8, 23, 9, 37, kShadow));

  // The F-9 key cap with its shadow.
  e.push_back(area(17, 11, 4, 9, kBlackOnBrown));
  append(e, drop_shadow(17, 11, 4, 9, kShadow));
  e.push_back(text(18, 14, "F-9", kYellowOnBlack));
  e.push_back(text(19, 13, "Setup", kYellowOnBlack));

  e.push_back(text(22, 11, "Available Memory:", kBase));
  e.push_back(screen_string(kMenuMemoryId, 22, 29, 40, kBase));

  e.push_back(marker(22, 69));  // field 1
  e.push_back(marker(22, 69));  // field 2
  FieldOptions wrap;
  wrap.wrap = true;
  e.push_back(menu(selection, wrap));  // field 3
  e.push_back(menu_item(9, 24, " 1) Track By Item Number", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(10, 24, " 2) Track by Product Name", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(11, 24, " 3) Track by Publisher", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(12, 24, " 4) Track by Installation Location", kFromBeneath, kSwapColours,
                        kItemBar));
  e.push_back(menu_item(13, 24, " 5) Track by Disk Storage Location", kFromBeneath, kSwapColours,
                        kItemBar));
  e.push_back(menu_item(15, 24, " 6) Print Reports", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(19, 33, " X) Exit Program", kFromBeneath, kYellowOnRed, kExitBar));

  e.push_back(text(24, 10, std::string{g::kUpArrow, g::kDownArrow}, kBase));
  e.push_back(text(24, 14, "To Scroll", kBase));
  e.push_back(text(24, 26, "[Enter]", kBase));
  e.push_back(text(24, 34, "to Select", kBase));
  e.push_back(text(24, 46, "Esc", kBase));
  e.push_back(text(24, 50, "to Quit", kBase));
  e.push_back(text(24, 60, "F1", kBase));
  e.push_back(text(24, 63, "for Help", kBase));
  return s;
}

}  // namespace zentory::run
