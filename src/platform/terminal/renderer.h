// Draws the cell screen on a real terminal through ncursesw. Only this folder knows
// ncurses; nothing outside the terminal backend uses this class.
//
// Only cells that changed since the last presented frame are handed to ncurses, which
// in turn sends only what differs from what the terminal shows (and scrolls lines
// where that is cheaper). A terminal smaller than 80 x 25 shows a notice instead,
// until it is large enough again; a larger one shows the screen at its top left.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "platform/terminal/cell_screen.h"
#include "platform/terminal/keyboard_modes.h"
#include "platform/terminal/pc_colours.h"

struct screen;  // ncurses' SCREEN

namespace zentory::terminal {

class Renderer {
 public:
  // Takes over the terminal on `out_fd` (input settings on the same terminal): raw
  // mode, alternate screen, and the keyboard modes asked for by `keys.request`.
  // REQUIRES: ok() before any other call.
  Renderer(int out_fd, const char* term, KeyboardModes keys);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool ok() const { return screen_ != nullptr; }

  void present(const CellScreen& frame);
  // Repaints everything at the terminal's current size (after SIGWINCH).
  void resized();
  // Takes the terminal again after the process was stopped, and repaints.
  void resumed();
  void beep();
  // Gives the terminal back as the shell had it. Idempotent; the destructor does it too.
  void leave();

  // What a signal handler writes to give the terminal back.
  const std::string& leave_bytes() const { return leave_bytes_; }
  bool too_small() const;

 private:
  // What a cell byte is drawn as: the character and the video attributes it brings
  // (the line-drawing set, reverse video).
  struct Glyph {
    wchar_t ch;
    unsigned long attrs;  // ncurses' attr_t
  };
  void set_up_glyphs(bool utf8);
  void put_cell(int row, int col, Cell cell);
  void show_notice();
  void show_cursor(const Cursor& cursor);
  void write_raw(const std::string& bytes);

  int out_fd_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  ::screen* screen_ = nullptr;
  PcColours colours_{0, 0};
  KeyboardModes keys_;
  bool entered_ = false;
  std::array<Glyph, 256> glyphs_{};
  CellScreen frame_;  // the last frame the program presented
  CellScreen shown_;  // what the terminal shows of it
  bool shown_valid_ = false;
  int cursor_state_ = -1;  // visibility ncurses was last told, -1 unknown
  // What sets each CursorShape (empty where the terminal cannot), and the one last set.
  std::array<std::string, 3> shape_bytes_;
  int shape_shown_ = -1;
  std::string leave_bytes_;
  std::string enter_bytes_;
};

}  // namespace zentory::terminal
