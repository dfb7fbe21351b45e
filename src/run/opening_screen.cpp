#include "run/opening_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include "data/maker.h"
#include "data/picture.h"
#include "screen_engine/colours.h"

namespace zentory::run {

namespace {

using namespace screen_engine;
namespace g = screen_engine::glyphs;

constexpr Attr kBlackOnRed = colour(kBlack, kRed);
constexpr Attr kBlackOnBlue = colour(kBlack, kBlue);
constexpr Attr kFrame = kLightGreyOnBlack;

namespace maker = data::maker;

// The maker's name a word at a time.
std::vector<std::string_view> words_of(std::string_view name) {
  std::vector<std::string_view> words;
  while (!name.empty()) {
    const auto blank = name.find(' ');
    if (blank != 0) words.push_back(name.substr(0, blank));
    if (blank == std::string_view::npos) break;
    name.remove_prefix(blank + 1);
  }
  return words;
}

// The header's left cell: one word of the maker's name per row, behind a black block.
void add_maker_block(std::vector<Element>& e) {
  e.push_back(area(2, 2, 1, 9, kYellowOnRed));
  e.push_back(area(2, 11, 1, 9, kLightGreyOnRed));
  e.push_back(area(3, 2, 1, 18, kBlueOnLightGrey));
  e.push_back(area(4, 2, 1, 18, kLightGreyOnBlue));
  e.push_back(text(2, 2, std::string(1, g::kFullBlock), kBlackOnRed));
  e.push_back(text(3, 2, std::string(1, g::kFullBlock), kBlackOnLightGrey));
  e.push_back(text(4, 2, std::string(1, g::kFullBlock), kBlackOnBlue));
  int row = 2;
  for (const std::string_view word : words_of(maker::kName)) {
    if (row > 4) break;
    e.push_back(text(row++, 5, std::string(word)));
  }
}

// The header's right cell: the slogan, two lines joined by a centred word (22-78).
void add_slogan(std::vector<Element>& e) {
  e.push_back(area(2, 22, 3, 57, kLightCyanOnBlue));
  e.push_back(text(2, 31, "Careful Software for Careful Businesses"));
  e.push_back(text(3, 49, "and"));
  e.push_back(text(4, 34, "Straight Answers When You Call Us"));
}

// The maker's card at the foot of the panel (29-77), the initials in yellow. The release
// label stands from column 61 on the town's row and the year from column 71 on the
// telephone's.
constexpr int kCardCol = 29;
static_assert(kCardCol + maker::kName.size() <= 78);
static_assert(kCardCol + maker::kStreet.size() <= 78);
static_assert(kCardCol + maker::kTown.size() < 61);
static_assert(kCardCol + maker::kTelephone.size() < 71);

void add_maker_card(std::vector<Element>& e) {
  e.push_back(text(19, kCardCol, std::string(maker::kName)));
  for (const std::string_view word : words_of(maker::kName)) {
    const int col = kCardCol + static_cast<int>(word.data() - maker::kName.data());
    e.push_back(text(19, col, std::string(1, word.front()), kYellowOnBlue));
  }
  e.push_back(text(20, kCardCol, std::string(maker::kStreet)));
  e.push_back(text(21, kCardCol, std::string(maker::kTown)));
  e.push_back(text(21, 61, "Shareware Release", kLightBlueOnBlue));
  e.push_back(text(22, kCardCol, std::string(maker::kTelephone)));
  e.push_back(text(22, 71, "(C)1993", kLightBlueOnBlue));
}

ScreenDefinition build() {
  ScreenDefinition s;
  s.rows = 0;  // the whole display
  s.base = kLightGreyOnBlack;
  s.border = kBlackOnBlack;
  auto& e = s.elements;

  // Colour areas first: the panel, the clock's red box with its shadow, row 24.
  e.push_back(area(6, 3, 17, 76, kLightGreyOnBlue));
  e.push_back(area(11, 26, 5, 30, kWhiteOnRed));
  append(e, drop_shadow(11, 26, 5, 30, kBlackOnBlack));
  e.push_back(area(24, 3, 1, 15, kLightCyanOnBlue));
  e.push_back(area(24, 18, 1, 47, kYellowOnRed));
  e.push_back(area(24, 65, 1, 14, kLightCyanOnBlue));
  add_maker_block(e);
  add_slogan(e);

  // The frame: the header cell divided at column 20, separators on rows 5 and 23.
  append(e, box(1, 1, 25, 80, Line::kDouble, kFrame));
  e.push_back(text(1, 20, std::string(1, g::kDoubleTeeDown), kFrame));
  for (int row = 2; row <= 4; ++row) {
    e.push_back(text(row, 20, std::string(1, g::kDoubleVertical), kFrame));
  }
  e.push_back(double_divider(5, 1, 80, kFrame));
  e.push_back(text(5, 20, std::string(1, g::kDoubleTeeUp), kFrame));
  e.push_back(double_divider(23, 1, 80, kFrame));

  e.push_back(text(7, 12, "ZenTory", kYellowOnBlue));
  e.push_back(text(7, 20, "Software Inventory Management System Version 1.00"));
  e.push_back(text(9, 22, "Inventory Tracking and Location Module", kYellowOnBlue));
  append(e, box(11, 27, 5, 28, Line::kDouble, kWhiteOnRed));
  add_maker_card(e);

  e.push_back(display(OPEN_TIME, 24, 7, data::pictures::clock(), kWhiteOnBlue));
  e.push_back(text(24, 19, "PRESS ANY KEY TO CONTINUE      ESCAPE for DOS"));
  e.push_back(display(OPEN_DATE, 24, 68, data::pictures::short_date(), kWhiteOnBlue));
  return s;
}

}  // namespace

const ScreenDefinition& opening_screen() {
  static const ScreenDefinition kOpeningScreen = build();
  return kOpeningScreen;
}

}  // namespace zentory::run
