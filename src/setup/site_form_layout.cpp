// The site form: a light grey panel in a double frame with the program's title and
// today's date above, the blue inner box holding the six entry fields of the site
// record, and two lines of advice in a blue strip below. Absolute screen positions.
#include <string>

#include "data/picture.h"
#include "records/files.h"
#include "setup/setup_layouts.h"

namespace zentory::setup {
namespace {

using namespace screen_engine;
namespace g = glyphs;

constexpr Attr kBase = kCyanOnBlue;
constexpr Attr kPanel = kBlackOnLightGrey;  // the frame and everything around the inner box
constexpr Attr kTitle = kBlueOnLightGrey;
constexpr Attr kLabel = kYellowOnBlue;
constexpr Attr kEntry = kYellowOnBlack;
constexpr Attr kSelected = kBlackOnLightGrey;
constexpr Attr kShadow = kBlackOnBlack;

// The window: rows 2-24, columns 5-76.
constexpr int kTop = 2, kLeft = 5, kRows = 23, kCols = 72;
// The inner box: rows 8-18, columns 16-65.
constexpr int kBoxTop = 8, kBoxLeft = 16, kBoxRows = 11, kBoxCols = 50;

// One picture per width, kept for as long as the program runs: elements point to them.
const data::Picture& text_picture(int length) {
  static const data::Picture k2 = data::Picture::text(2), k25 = data::Picture::text(25),
                             k36 = data::Picture::text(36);
  return length == 2 ? k2 : length == 25 ? k25 : k36;
}

}  // namespace

ScreenDefinition site_form_definition() {
  records::SiteRecord& site = records::SIT;
  ScreenDefinition s = fixed_window(kTop, kLeft, kRows, kCols, kBase);
  s.help = "SETUP_1";
  auto& e = s.elements;

  // The panel first, then the blue strip for the advice; the frame takes their colours.
  e.push_back(area(kTop, kLeft, kRows, kCols, kPanel));
  e.push_back(area(22, kLeft + 1, 2, kCols - 2, kBase));
  append(e, divided_box(kTop, kLeft, kRows, kCols, {4, 21}, kPanel));

  e.push_back(text(3, 11, "ZenTory", kTitle));
  e.push_back(text(3, 19, "Software Management and License Compliance Data Base", kPanel));

  // Today's date in a small blue box whose shadow is a line of half blocks.
  e.push_back(display(form::kDateId, 5, 9, data::pictures::medium_date(), kBase));
  e.push_back(text(5, 20, std::string(1, g::kLowerHalfBlock), kPanel));
  e.push_back(text(6, 8, std::string(13, g::kUpperHalfBlock), kPanel));
  e.push_back(text(5, 26, "Another Fine Product of Orivel Data Systems", kPanel));
  e.push_back(text(6, 34, "Version 1.0", kPanel));
  e.push_back(text(6, 45, "1", kPanel));

  // The inner box with its shadow below and to the right.
  e.push_back(area(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, kBase));
  append(e, box(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, Line::kDouble, kBase));
  e.push_back(double_divider(10, kBoxLeft, kBoxCols));
  e.push_back(text(9, 25, "ZenTory Initialization and Setup", kYellowOnBlue));
  e.push_back(area(19, 16, 1, 51, kShadow));
  e.push_back(area(9, 67, 11, 1, kShadow));

  e.push_back(text(12, 18, "Company:", kLabel));
  e.push_back(text(13, 18, "Address:", kLabel));
  e.push_back(text(15, 21, "City:", kLabel));
  e.push_back(text(15, 54, "State:", kLabel));
  e.push_back(text(16, 43, "Zip Code:", kLabel));

  e.push_back(text(22, 12, "Please Enter the Information As You Want It to Appear on", kLabel));
  e.push_back(text(23, 12, "Your Screens and Reports.   Press [F1] Key for More Info", kLabel));

  FieldOptions left_justify;
  left_justify.left_justify = true;
  FieldOptions capitals;
  capitals.upper_case = true;
  e.push_back(marker(5, 20));  // form::kBackOutMarker
  e.push_back(entry(12, 27, text_picture(36), site.COMPANY, kEntry, kSelected, left_justify));
  e.push_back(entry(13, 27, text_picture(36), site.ADDRESS_1, kEntry, kSelected, left_justify));
  e.push_back(entry(14, 27, text_picture(36), site.ADDRESS_2, kEntry, kSelected, left_justify));
  e.push_back(entry(15, 27, text_picture(25), site.CITY, kEntry, kSelected, left_justify));
  e.push_back(entry(15, 61, text_picture(2), site.STATE, kEntry, kSelected, capitals));
  e.push_back(entry(16, 53, data::pictures::zip(), site.ZIP, kEntry, kSelected));
  e.push_back(marker(16, 63));  // form::kWriteMarker
  e.push_back(pause(16, 63, ""));
  return s;
}

}  // namespace zentory::setup
