// A test-only program for the end-to-end tests of the terminal layer: shows every
// code page 437 glyph and colour, and each key code it receives.
//   F10 quits (exit 0), F7 raises SIGSEGV, F8 aborts, F6 beeps, F5 calls exit(3)
//   with the backend still alive.
// With KEYECHO_HOOK_FILE set, the termination hook writes that file. With
// KEYECHO_LOG_FILE set, "ready" and then each key code go to that file, one a line.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/terminal/cell_screen.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal_backend.h"

namespace {

using namespace zentory::terminal;

constexpr std::uint8_t kWhiteOnBlue = 0x1F;
constexpr std::uint8_t kLightGreyOnBlack = 0x07;
constexpr std::uint8_t kYellowOnBlack = 0x0E;
constexpr std::uint8_t kWhiteOnRed = 0x4F;
constexpr std::uint8_t kBlinkFlag = 0x80;

void write_hook_file() {
  if (const char* path = std::getenv("KEYECHO_HOOK_FILE")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fputs("hook ran\n", f);
      std::fclose(f);
    }
  }
}

void draw_static(CellScreen& s) {
  s.fill(1, 1, 1, kCols, Cell{' ', kWhiteOnBlue});
  s.put_text(1, 3, "KEYECHO  F10 quit", kWhiteOnBlue);
  // All 256 bytes, 32 to a row, rows 3..10.
  for (int b = 0; b < 256; ++b) {
    s.set(3 + b / 32, 5 + b % 32, Cell{static_cast<std::uint8_t>(b), kLightGreyOnBlack});
  }
  // Colour samples: 16 foregrounds on black, 8 backgrounds, one blinking cell.
  s.put_text(16, 1, "FG", kLightGreyOnBlack);
  for (int fg = 0; fg < 16; ++fg) {
    s.set(16, 5 + fg, Cell{'X', static_cast<std::uint8_t>(fg)});
  }
  s.put_text(17, 1, "BG", kLightGreyOnBlack);
  for (int bg = 0; bg < 8; ++bg) {
    s.set(17, 5 + bg, Cell{'x', static_cast<std::uint8_t>(bg << 4 | 0x0F)});
  }
  s.put_text(18, 1, "BL", kLightGreyOnBlack);
  s.set(18, 5, Cell{'B', static_cast<std::uint8_t>(kBlinkFlag | kYellowOnBlack)});
  s.put_text(25, 75, "#END#", kWhiteOnRed);  // reaches the bottom-right cell
}

}  // namespace

int main() {
  set_termination_hook(write_hook_file);
  auto backend = make_terminal_backend();
  if (!backend) return 2;
  std::FILE* log = nullptr;
  if (const char* path = std::getenv("KEYECHO_LOG_FILE")) log = std::fopen(path, "w");
  const auto note = [&](const std::string& line) {
    if (log == nullptr) return;
    std::fputs((line + "\n").c_str(), log);
    std::fflush(log);
  };
  CellScreen s;
  draw_static(s);
  note("ready");
  std::deque<int> history;
  std::string text;
  for (;;) {
    s.fill(12, 1, 3, kCols, Cell{' ', kLightGreyOnBlack});
    std::string codes = "CODES";
    for (int c : history) codes += " " + std::to_string(c);
    s.put_text(12, 1, codes, kLightGreyOnBlack);
    s.put_text(13, 1,
               "LAST " + (history.empty() ? std::string("-") : std::to_string(history.back())),
               kYellowOnBlack);
    s.put_text(14, 1, "TEXT " + text, kLightGreyOnBlack);
    s.cursor = Cursor{14, 6 + static_cast<int>(text.size()), true};
    backend->present(s);
    const int key = backend->read_key();
    note(std::to_string(key));
    history.push_back(key);
    if (history.size() > 12) history.pop_front();
    if (key == kF10) break;  // the log file closes with the process
    if (key == function_key(7)) std::raise(SIGSEGV);
    if (key == function_key(8)) std::abort();
    if (key == function_key(6)) backend->beep();
    if (key == function_key(5)) std::exit(3);
    if (key >= 32 && key <= 255 && text.size() < 60) text.push_back(static_cast<char>(key));
  }
  return 0;
}
