// The screen of the locate screens: a double frame with a title row, the list panel of
// five three-row slots under a point field, and the key legend.
#include <string>

#include "data/picture.h"
#include "inventory_screens/locate_variant.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

namespace g = glyphs;

constexpr Attr kBase = kLightGreyOnBlue;
constexpr Attr kKeyName = kYellowOnBlue;
constexpr Attr kPanel = kBlackOnLightGrey;
constexpr Attr kBar = swapped(kPanel);

constexpr int kListRow = 6;
constexpr int kListCol = 3;
constexpr int kPanelRows = 16;

// Five single horizontal lines and a right-pointing triangle.
const std::string kArrow = std::string(5, g::kSingleHorizontal) + g::kRightTriangle;

}  // namespace

ScreenDefinition locate_screen_definition(const LocateVariant& v, int* slot) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kBase);
  s.help = "LOCATE_1";
  s.groups.push_back(RepeatGroup{kSlotGroup, kPageSize, 1, kSlotHeight, 0, slot});

  auto& e = s.elements;
  // Frame: the dividers under the title and over the legend.
  append(e, divided_box(1, 1, 25, 80, {4, 22}, kBase));

  e.push_back(text(2, 18, "ZenTory Software Tracking and Compliance System", kBase));
  e.push_back(area(3, v.area_first_col, 1, v.area_last_col - v.area_first_col + 1, kYellowOnBlue));
  e.push_back(text(3, v.title_col, v.title, kFromBeneath));
  e.push_back(text(3, v.arrow_col, kArrow, kBase));
  e.push_back(screen_string(kLocatorId, 3, v.locator_col, v.locator_width, v.locator_colour));
  e.push_back(marker(3, v.marker_col));  // field 1
  e.push_back(marker(3, v.marker_col));  // field 2

  e.push_back(area(kListRow, kListCol, kPanelRows, kListWidth, kPanel));
  // Field 3; backing out of it goes to the second marker.
  e.push_back(point(kListRow, kListCol, kSlotHeight, kListWidth, kSlotGroup, kBar, kSecondMarker));
  e.push_back(
      in_group(kSlotGroup, display(kSlotItemId, kListRow, 4, data::pictures::item_number())));
  e.push_back(in_group(kSlotGroup, screen_string(kSlotFirstLineId, kListRow, 9, kFirstLineWidth)));
  e.push_back(
      in_group(kSlotGroup, screen_string(kSlotSecondLineId, kListRow + 1, 9, kSecondLineWidth)));
  e.push_back(
      in_group(kSlotGroup, screen_string(kSlotSeparatorId, kListRow + 2, kListCol, kListWidth)));

  const std::string up_down{g::kUpArrow, g::kDownArrow};
  e.push_back(text(23, 6, "Use", kBase));
  e.push_back(text(23, 10, "Locator", kKeyName));
  e.push_back(text(23, 18, "At Top or", kBase));
  e.push_back(text(23, 30, up_down, kKeyName));
  e.push_back(text(23, 33, "To Scroll Through List", kBase));
  e.push_back(text(23, 59, "[Enter]", kKeyName));
  e.push_back(text(23, 67, "to Select", kBase));
  e.push_back(text(24, 5, "Ins", kKeyName));
  e.push_back(text(24, 9, "to Add an Item", kBase));
  e.push_back(text(24, 31, "Del", kKeyName));
  e.push_back(text(24, 35, "to Delete an Item", kBase));
  e.push_back(text(24, 61, "Ctrl-Esc", kKeyName));
  e.push_back(text(24, 70, "to Exit", kBase));
  return s;
}

}  // namespace zentory::inventory_screens
