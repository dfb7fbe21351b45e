// The Licence Terms window: a cyan pop-up with a drop shadow in the middle of the item
// form, its title on the top edge, the four values under each other and a key legend.
// The values take the pictures of the form's fields they resemble: the form's dates,
// its Cost and its No of Users.
#include "inventory_screens/licence_terms_layout.h"

#include <string>
#include <string_view>

#include "data/picture.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

namespace p = data::pictures;

constexpr Attr kFrame = kWhiteOnCyan;
constexpr Attr kShadow = kBlackOnBlack;
constexpr Attr kLabel = kBlackOnCyan;
constexpr Attr kEntry = kBlackOnLightGrey;
constexpr Attr kSelected = kYellowOnBlack;

// The frame is rows 8-16, columns 21-58; with its shadow the window is rows 8-17,
// columns 21-59.
constexpr int kTop = 8, kLeft = 21, kFrameRows = 9, kFrameCols = 38;
constexpr int kLabelCol = 24, kLastDotCol = 40, kEntryCol = 42;

// A label followed by periods up to and including kLastDotCol.
std::string dotted(std::string_view label) {
  std::string s(label);
  s.resize(static_cast<std::size_t>(kLastDotCol - kLabelCol + 1), '.');
  return s;
}

}  // namespace

ScreenDefinition licence_terms_definition(records::LicenceTerms& terms) {
  ScreenDefinition s = shadowed_popup(kTop, kLeft, kFrameRows, kFrameCols, kFrame, kShadow);
  s.help = "TERMS";
  auto& e = s.elements;

  constexpr std::string_view kTitle = " Licence Terms ";
  e.push_back(
      text(kTop, kLeft + (kFrameCols - static_cast<int>(kTitle.size())) / 2, kTitle, kFrame));

  // Labels, then the entry fields in accept order (fields 1 to 4).
  e.push_back(text(10, kLabelCol, dotted("Expires"), kLabel));
  e.push_back(text(11, kLabelCol, dotted("Term Months"), kLabel));
  e.push_back(text(12, kLabelCol, dotted("Renewal Cost"), kLabel));
  e.push_back(text(13, kLabelCol, dotted("Seats In Use"), kLabel));

  FieldOptions insert;
  insert.insert_mode = true;
  e.push_back(entry(10, kEntryCol, p::short_date_blank(), &terms.EXPIRES, kEntry, kSelected));
  e.push_back(
      entry(11, kEntryCol, p::small_count(), &terms.TERM_MONTHS, kEntry, kSelected, insert));
  e.push_back(entry(12, kEntryCol, p::money(), &terms.RENEWAL_COST, kEntry, kSelected, insert));
  e.push_back(
      entry(13, kEntryCol, p::small_count(), &terms.SEATS_IN_USE, kEntry, kSelected, insert));

  // Legend.
  e.push_back(text(15, kLabelCol, "Ctl-Enter", kFrame));
  e.push_back(text(15, kLabelCol + 10, "to Keep", kLabel));
  e.push_back(text(15, kLabelCol + 20, "Esc", kFrame));
  e.push_back(text(15, kLabelCol + 24, "to Forget", kLabel));
  return s;
}

}  // namespace zentory::inventory_screens
