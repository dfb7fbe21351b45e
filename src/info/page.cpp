// The information page: the whole screen in light cyan on blue, a double frame with a
// title bar of three cells (the maker's name and the page's subtitle in the middle one,
// today's date in the right one on the dated pages), the body, and the prompt on row 24.
//
// The page waits at its prompt (dated pages show today before every accept); Ctrl-Esc,
// or Esc backing out, leaves the page early. Past the prompt:
//   a page without a next page is finished: ACTION 0, return;
//   ACTION 3 ends the sequence here: ACTION 0, return;
//   otherwise ACTION 2 and the next page; when it comes back finished (ACTION 0) this
//   page returns too, otherwise its prompt waits again.
#include "info/page.h"

#include <cstdint>
#include <string>

#include "data/conversions.h"
#include "data/maker.h"
#include "data/picture.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/globals.h"
#include "screen_engine/prompt_loop.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::info {
namespace {

using namespace screen_engine;
using namespace terminal;  // key codes
namespace g = glyphs;

constexpr Attr kBase = kLightCyanOnBlue;
constexpr Attr kTitle = kYellowOnBlue;
constexpr Attr kShadow = kBlackOnBlack;

// The title bar's cells are columns 2-21, 23-59 and 61-79; the texts of the middle cell
// are centred in its columns 24-58.
constexpr int kCellDivider1 = 22, kCellDivider2 = 60;
constexpr int kTitleCol = 24, kTitleWidth = 35;
constexpr int kDateRow = 2, kDateCol = 65;
constexpr int kBodyLeft = 2, kBodyWidth = 78;
constexpr int kPromptRow = 24;

enum PageElementId { kDateId = 1 };

// Fields in accept order.
constexpr int kBackOutMarker = 1, kPromptField = 2, kPassedMarker = 3;

// Link codes in ACTION.
constexpr std::int16_t kFinished = 0, kCalledNext = 2, kEndSequence = 3;

void show_today() {
  SET_DISPLAY(kDateId, runtime::TODAY());
}

constexpr Prompt kPrompt{.back_out_marker = kBackOutMarker,
                         .prompt_field = kPromptField,
                         .passed_marker = kPassedMarker,
                         .finish_from = kThisField,
                         .refresh = nullptr};
constexpr Prompt kDatedPrompt{.back_out_marker = kBackOutMarker,
                              .prompt_field = kPromptField,
                              .passed_marker = kPassedMarker,
                              .finish_from = kThisField,
                              .refresh = show_today};

void add_frame(std::vector<Element>& e) {
  append(e, title_bar_frame(kCellDivider1, kCellDivider2, kBase));
  append(e, sides(5, 22, 1, 80, Line::kDouble, kBase));
  e.push_back(double_divider(23, 1, 80, kBase));
  append(e, sides(24, 24, 1, 80, Line::kDouble, kBase));
  e.push_back(
      hline(25, 1, 80, g::kDoubleBottomLeft, g::kDoubleHorizontal, g::kDoubleBottomRight, kBase));
}

void add_box(std::vector<Element>& e, const BodyBox& b) {
  e.push_back(area(b.top, b.left, b.rows, b.cols, b.colour));
  append(e, box(b.top, b.left, b.rows, b.cols, Line::kDouble, b.colour));
  append(e, drop_shadow(b.top, b.left, b.rows, b.cols, kShadow));
}

// The column that centres `body_text` in the body as the shared centring does: (W - L + 1)
// div 2 blanks before a text of length L in W columns.
int centred_col(std::string_view body_text) {
  return kBodyLeft + (kBodyWidth - static_cast<int>(body_text.size()) + 1) / 2;
}

ScreenDefinition page_definition(const Page& page) {
  // A window of the whole display rather than a full screen: it keeps what it covers,
  // so the page before shows again when this one returns.
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kBase);
  s.help = page.help;
  auto& e = s.elements;

  add_frame(e);
  e.push_back(text(2, kTitleCol, data::centre(data::maker::kName, kTitleWidth), kTitle));
  e.push_back(text(3, kTitleCol, data::centre(page.subtitle, kTitleWidth), kTitle));
  if (page.dated)
    e.push_back(display(kDateId, kDateRow, kDateCol, data::pictures::medium_date(), kTitle));

  for (const BodyBox& b : page.boxes) add_box(e, b);
  for (const BodyLine& line : page.lines) {
    e.push_back(text(line.row, line.col == kCentred ? centred_col(line.text) : line.col, line.text,
                     line.colour));
  }

  const int prompt_end = page.prompt_col + static_cast<int>(page.prompt.size());
  e.push_back(marker(kPromptRow, page.prompt_col));  // kBackOutMarker
  e.push_back(pause(kPromptRow, page.prompt_col, page.prompt, page.prompt_colour));
  e.push_back(marker(kPromptRow, prompt_end));  // kPassedMarker
  return s;
}

}  // namespace

void show_page(const Page& page) {
  using records::ACTION;

  if (page.maps_esc_to_enter) MAP_KEY(kEsc, kEnter);
  const ScreenDefinition definition = page_definition(page);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  SHOW_VALUES();

  while (wait_at_prompt(page.dated ? kDatedPrompt : kPrompt)) {
    if (page.next == nullptr || ACTION == kEndSequence) {
      ACTION = kFinished;
      return;
    }
    ACTION = kCalledNext;
    page.next();
    if (ACTION == kFinished) return;
    GO_TO_FIELD(kPromptField);  // the user stepped back to this page
  }
}

}  // namespace zentory::info
