// The help window: a 20 x 72 pop-up at row 3, column 5 over whatever the display shows.
//
//  1. The help file is looked for (help_file.h) each time help is asked for, so a file
//     put in place while the program runs is found; nothing is looked for before.
//  2. No file, an unreadable file or no such topic: a short notice, any key closes it.
//  3. Otherwise the topic's lines, wrapped to the window, scroll with Up, Down, PgUp,
//     PgDn, Home and End; F1 switches to the key reference (topic KEYS) and back; Esc
//     or Enter close the window and the display beneath comes back.
#include "platform/runtime/help_window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/ascii_case.h"
#include "platform/runtime/help_file.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/frame_glyphs.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/pc_colours.h"

namespace zentory::runtime {

namespace glyphs = terminal::glyphs;
using namespace terminal::colours;

namespace {

constexpr int kTop = 3, kLeft = 5, kHeight = 20, kWidth = 72;
constexpr int kTextRow = kTop + 1, kTextCol = kLeft + 2;
constexpr int kTextRows = kHeight - 2, kTextWidth = kWidth - 4;
constexpr int kArrowCol = kLeft + kWidth - 3;
constexpr std::string_view kKeysTopic = "KEYS";

constexpr int kNoticeTop = 10, kNoticeLeft = 16, kNoticeHeight = 7, kNoticeWidth = 50;
constexpr int kNoticeTextCol = 18, kNoticeTextWidth = 46;

void show_notice(std::string_view headline, std::string_view detail) {
  const terminal::CellScreen beneath = display();
  auto& screen = display();
  draw_box(screen, kNoticeTop, kNoticeLeft, kNoticeHeight, kNoticeWidth, kBlackOnCyan, "Help",
           kYellowOnCyan);
  put_centred(screen, kNoticeTop + 2, kNoticeTextCol, kNoticeTextWidth, headline, kBlackOnCyan);
  put_centred(screen, kNoticeTop + 3, kNoticeTextCol, kNoticeTextWidth, detail, kBlackOnCyan);
  put_centred(screen, kNoticeTop + 5, kNoticeTextCol, kNoticeTextWidth, "Press any key",
              kBlackOnCyan);
  screen.cursor.visible = false;
  backend().present(screen);
  backend().read_key();
  display() = beneath;
  backend().present(display());
}

struct Page {
  std::string title;
  std::vector<std::string> lines;
  int first = 0;  // index of the line on the window's first text row

  int last_first() const { return std::max(0, static_cast<int>(lines.size()) - kTextRows); }
  void scroll_to(int line) { first = std::clamp(line, 0, last_first()); }
};

Page page_of(const help::Topic& topic) {
  return Page{topic.title, help::wrap_lines(topic.lines, kTextWidth)};
}

void draw(const Page& page, std::string_view switch_hint) {
  auto& screen = display();
  const std::string title = page.title.empty() ? "Help" : "Help - " + page.title;
  draw_box(screen, kTop, kLeft, kHeight, kWidth, kBlackOnCyan, title, kYellowOnCyan);
  for (int row = 0; row < kTextRows; ++row) {
    const auto index = static_cast<std::size_t>(page.first + row);
    if (index >= page.lines.size()) break;
    screen.put_text(kTextRow + row, kTextCol, page.lines[index].substr(0, kTextWidth),
                    kBlackOnCyan);
  }
  if (page.first > 0) {
    screen.put_text(kTop, kArrowCol, std::string(1, glyphs::kUpArrow), kYellowOnCyan);
  }
  if (page.first < page.last_first()) {
    screen.put_text(kTop + kHeight - 1, kArrowCol, std::string(1, glyphs::kDownArrow),
                    kYellowOnCyan);
  }
  std::string hint = " Esc Close ";
  if (page.last_first() > 0) hint = " \x18\x19 PgUp PgDn Home End " + hint;
  if (!switch_hint.empty()) hint += std::string(switch_hint) + " ";
  // Centred by hand: the blanks around the hint set it off from the frame line.
  const int lead = (kWidth - 2 - static_cast<int>(hint.size()) + 1) / 2;
  screen.put_text(kTop + kHeight - 1, kLeft + 1 + lead, hint, kYellowOnCyan);
  screen.cursor.visible = false;
}

void browse(Page topic, std::optional<Page> keys) {
  const terminal::CellScreen beneath = display();
  bool on_keys = false;
  for (;;) {
    Page& page = on_keys ? *keys : topic;
    draw(page, !keys ? "" : on_keys ? "F1 Back" : "F1 Keys");
    backend().present(display());
    const int key = backend().read_key();
    if (key == terminal::kEsc || key == terminal::kEnter) break;
    switch (key) {
      case terminal::kUp:
        page.scroll_to(page.first - 1);
        break;
      case terminal::kDown:
        page.scroll_to(page.first + 1);
        break;
      case terminal::kPgUp:
        page.scroll_to(page.first - kTextRows);
        break;
      case terminal::kPgDn:
        page.scroll_to(page.first + kTextRows);
        break;
      case terminal::kHome:
        page.scroll_to(0);
        break;
      case terminal::kEnd:
        page.scroll_to(page.last_first());
        break;
      case terminal::kCtrlBreak:
        STOP_BREAK();
        break;
      case terminal::kF1:
        if (keys) {
          on_keys = !on_keys;
        } else {
          backend().beep();
        }
        break;
      default:
        backend().beep();
        break;
    }
  }
  display() = beneath;
  backend().present(display());
}

bool same_topic(std::string_view a, std::string_view b) {
  return data::equal_ignoring_case(a, b);
}

}  // namespace

void show_help(std::string_view topic) {
  const std::string name = help::with_default_extension(help_file());
  const auto file = help::find_help_file(help_file(), help::search_places_of_this_process());
  if (!file) {
    show_notice("Help is not available", name + " was not found");
    return;
  }
  const auto text = help::read_help_file(*file);
  if (!text) {
    show_notice("Help is not available", name + " could not be read");
    return;
  }
  const auto wanted = help::find_topic(*text, topic);
  if (!wanted) {
    show_notice(
        "There is no help for this screen",
        topic.empty() ? std::string() : "(" + std::string(topic) + " is not in " + name + ")");
    return;
  }
  std::optional<Page> keys;
  if (!same_topic(topic, kKeysTopic)) {
    if (const auto reference = help::find_topic(*text, kKeysTopic)) keys = page_of(*reference);
  }
  browse(page_of(*wanted), std::move(keys));
}

}  // namespace zentory::runtime
