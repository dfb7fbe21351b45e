#include "platform/terminal/renderer.h"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard_modes.h"

namespace zentory::terminal {

namespace {

// A terminfo string capability, padding removed; empty when the terminal lacks it.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

constexpr const char* kNotice[] = {
    "This terminal is smaller than 80 x 25.",
    "Please make it larger to go on.",
};

// ncursesw writes wide characters in the encoding of the locale, so the glyphs need a
// UTF-8 one: the user's when it is UTF-8, else C.UTF-8.
void use_utf8_locale() {
  setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

// Known to terminfo and able to place the cursor (a dumb terminal cannot show a
// screen). Asked of terminfo alone, since a failed newterm() does not free all it took.
bool usable_terminal_type(const char* term, int fd) {
  int status = 0;
  if (setupterm(term, fd, &status) != OK) return false;
  const bool addressable = !capability("cup").empty();
  del_curterm(cur_term);
  return addressable;
}

}  // namespace

Renderer::Renderer(int out_fd, const char* term, bool extended_keys)
    : out_fd_(out_fd), extended_keys_(extended_keys) {
  use_utf8_locale();
  if (!usable_terminal_type(term, out_fd)) return;
  out_ = fdopen(dup(out_fd), "w");
  in_ = fdopen(dup(out_fd), "r");
  if (out_ == nullptr || in_ == nullptr) return;
  screen_ = newterm(term, out_, in_);
  if (screen_ == nullptr) return;
  set_term(screen_);
  raw();
  noecho();
  nonl();  // Enter arrives as CR, so Ctrl-J (LF) stays a key of its own
  intrflush(stdscr, FALSE);
  idlok(stdscr, TRUE);  // lets a scrolled list go out as a scroll, not a repaint
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    colours_ = PcColours(COLORS, COLOR_PAIRS, tigetflag("RGB") == 1);
    for (int pair = 1; pair <= colours_.pairs_needed(); ++pair) {
      const PairColours c = colours_.pair_colours(pair);
      // The extended call, as direct colour numbers do not fit a short.
      init_extended_pair(pair, c.foreground, c.background);
    }
  }
  const std::string keys_on = extended_keys_ ? std::string(kRequestExtendedKeys) : "";
  const std::string keys_off = extended_keys_ ? std::string(kResetExtendedKeys) : "";
  leave_bytes_ = keys_off + capability("sgr0") + capability("cnorm") + capability("rmcup");
  enter_bytes_ = capability("smcup") + keys_on;
  entered_ = true;
  // Draw nothing yet, but make ncurses take the screen (alternate screen, modes).
  wnoutrefresh(stdscr);
  doupdate();
  write_raw(keys_on);
}

Renderer::~Renderer() {
  leave();
  if (screen_ != nullptr) delscreen(screen_);
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
}

void Renderer::write_raw(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone; nothing more to tell it
    }
  }
}

void Renderer::leave() {
  if (!entered_) return;
  entered_ = false;
  if (extended_keys_) write_raw(std::string(kResetExtendedKeys));
  curs_set(1);
  endwin();
}

bool Renderer::too_small() const {
  return LINES < kRows || COLS < kCols;
}

void Renderer::put_cell(int row, int col, Cell cell) {
  const TerminalStyle style = colours_.style_of(cell.attr);
  wchar_t glyph[2] = {style.blank ? L' ' : static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  cchar_t cc;
  setcchar(&cc, glyph, attrs, static_cast<short>(style.pair), nullptr);
  // At the bottom right the cursor cannot advance, so ncurses reports an error after
  // placing the cell; the cell is there all the same.
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void Renderer::show_cursor(const Cursor& cursor) {
  const bool visible = cursor.visible && cursor.row >= 1 && cursor.row <= kRows &&
                       cursor.col >= 1 && cursor.col <= kCols;
  if (visible) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, cursor.row - 1, cursor.col - 1);
  } else {
    leaveok(stdscr, TRUE);  // no need to carry the cursor anywhere
  }
  const int state = visible ? 1 : 0;
  if (cursor_state_ == -1) curs_set(1 - state);  // ncurses skips a state it thinks is set
  if (state != cursor_state_) {
    curs_set(state);
    cursor_state_ = state;
  }
}

void Renderer::show_notice() {
  werase(stdscr);
  const int first = std::max(0, (LINES - 2) / 2);
  int line = first;
  for (const char* text : kNotice) {
    const int len = static_cast<int>(std::strlen(text));
    const int col = std::max(0, (COLS - len) / 2);
    mvwaddnstr(stdscr, line++, col, text, std::max(0, COLS - col));
  }
  leaveok(stdscr, TRUE);
  if (cursor_state_ != 0) {
    curs_set(0);
    cursor_state_ = 0;
  }
  wnoutrefresh(stdscr);
  doupdate();
  shown_valid_ = false;
}

void Renderer::present(const CellScreen& frame) {
  frame_ = frame;
  if (!entered_) return;
  if (too_small()) {
    show_notice();
    return;
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell cell = frame.at(r, c);
      if (!shown_valid_ || !(cell == shown_.at(r, c))) put_cell(r, c, cell);
    }
  }
  show_cursor(frame.cursor);
  wnoutrefresh(stdscr);
  doupdate();
  shown_ = frame;
  shown_valid_ = true;
}

void Renderer::resized() {
  if (!entered_) return;
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid_ = false;
  present(frame_);
}

void Renderer::resumed() {
  if (!entered_) return;
  reset_prog_mode();
  write_raw(enter_bytes_);
  cursor_state_ = -1;
  resized();  // the size may have changed while stopped
}

void Renderer::beep() {
  if (!entered_) return;
  ::beep();
}

}  // namespace zentory::terminal
