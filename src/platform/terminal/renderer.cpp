#include "platform/terminal/renderer.h"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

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

// The notice for a terminal too small for the screen, with the size it has.
std::vector<std::string> notice_lines(int rows, int cols) {
  return {"This terminal is smaller than 80 x 25.",
          "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows),
          "Please make it larger to go on."};
}

// ncursesw writes characters in the encoding of the locale, and the terminal reads
// them in the same: the user's locale decides. True when it is UTF-8.
bool follow_locale() {
  setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The line-drawing character (ACS_*) that stands for a frame, block or arrow glyph in a
// locale that cannot write it; 0 for none. Double lines become single ones, the half
// blocks the top and bottom scan lines. ncurses gives an ASCII character of its own
// where the terminal has no such line-drawing character.
chtype line_drawing_for(char32_t cp) {
  switch (cp) {
    case U'─':
    case U'═':
      return ACS_HLINE;
    case U'│':
    case U'║':
      return ACS_VLINE;
    case U'┌':
    case U'╔':
    case U'╓':
    case U'╒':
      return ACS_ULCORNER;
    case U'┐':
    case U'╗':
    case U'╖':
    case U'╕':
      return ACS_URCORNER;
    case U'└':
    case U'╚':
    case U'╙':
    case U'╘':
      return ACS_LLCORNER;
    case U'┘':
    case U'╝':
    case U'╜':
    case U'╛':
      return ACS_LRCORNER;
    case U'├':
    case U'╠':
    case U'╟':
    case U'╞':
      return ACS_LTEE;
    case U'┤':
    case U'╣':
    case U'╢':
    case U'╡':
      return ACS_RTEE;
    case U'┬':
    case U'╦':
    case U'╥':
    case U'╤':
      return ACS_TTEE;
    case U'┴':
    case U'╩':
    case U'╨':
    case U'╧':
      return ACS_BTEE;
    case U'┼':
    case U'╬':
    case U'╫':
    case U'╪':
      return ACS_PLUS;
    case U'█':
    case U'■':
      return ACS_BLOCK;
    case U'▓':
    case U'▒':
      return ACS_CKBOARD;
    case U'░':
      return ACS_BOARD;
    case U'▀':
      return ACS_S1;
    case U'▄':
      return ACS_S9;
    case U'↑':
    case U'▲':
      return ACS_UARROW;
    case U'↓':
    case U'▼':
      return ACS_DARROW;
    case U'←':
    case U'◄':
      return ACS_LARROW;
    case U'→':
    case U'►':
      return ACS_RARROW;
    case U'♦':
      return ACS_DIAMOND;
    case U'°':
      return ACS_DEGREE;
    case U'±':
      return ACS_PLMINUS;
    case U'∙':
    case U'·':
    case U'•':
      return ACS_BULLET;
    case U'≤':
      return ACS_LEQUAL;
    case U'≥':
      return ACS_GEQUAL;
    case U'π':
      return ACS_PI;
    case U'£':
      return ACS_STERLING;
    default:
      return 0;
  }
}

bool locale_can_write(wchar_t wc) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, wc, &state) != static_cast<std::size_t>(-1);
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

Renderer::Renderer(int out_fd, const char* term, KeyboardModes keys)
    : out_fd_(out_fd), keys_(keys) {
  const bool utf8 = follow_locale();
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
  set_up_glyphs(utf8);
  // DECSCUSR shapes, where terminfo says the terminal takes them: a blinking bar for
  // insert, a blinking block for overwrite (the PC's cursor blinks), 0 the terminal's own.
  if (const std::string shape = capability("Ss"); !shape.empty()) {
    const auto with = [&](int n) { return std::string(tiparm(shape.c_str(), n)); };
    shape_bytes_ = {with(0), with(5), with(1)};
  }
  const std::string keys_on(keys_.request);
  const std::string keys_off(keys_.reset);
  leave_bytes_ =
      keys_off + capability("sgr0") + capability("cnorm") + shape_bytes_[0] + capability("rmcup");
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
  write_raw(std::string(keys_.reset));
  write_raw(shape_bytes_[0]);
  shape_shown_ = -1;
  curs_set(1);
  endwin();
}

bool Renderer::too_small() const {
  return LINES < kRows || COLS < kCols;
}

void Renderer::set_up_glyphs(bool utf8) {
  // acsc pairs the line-drawing characters ncurses knows with what the terminal takes.
  const std::string pairs = capability("acsc");
  const auto terminal_has = [&](chtype acs) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
      if (static_cast<unsigned char>(pairs[i]) == (acs & A_CHARTEXT)) return true;
    }
    return false;
  };
  for (int byte = 0; byte < 256; ++byte) {
    Glyph& g = glyphs_[static_cast<std::size_t>(byte)];
    const char32_t cp = cp437_to_unicode(static_cast<std::uint8_t>(byte));
    g = Glyph{static_cast<wchar_t>(cp < U' ' ? U' ' : cp), A_NORMAL};
    if (utf8 || (cp >= U' ' && cp < 0x7F)) continue;
    if (cp == 0xA0) {  // the no-break space
      g.ch = L' ';
      continue;
    }
    if (const chtype acs = line_drawing_for(cp); acs != 0) {
      if (cp == U'█' && !terminal_has(acs)) {
        g = Glyph{L' ', A_REVERSE};  // a full block the terminal cannot draw: a blank reversed
      } else {
        g = Glyph{static_cast<wchar_t>(acs & A_CHARTEXT), acs & A_ATTRIBUTES};
      }
    } else if (!locale_can_write(g.ch)) {
      g = Glyph{L'?', A_NORMAL};
    }
  }
}

void Renderer::put_cell(int row, int col, Cell cell) {
  const TerminalStyle style = colours_.style_of(cell.attr);
  const Glyph g = style.blank ? Glyph{L' ', A_NORMAL} : glyphs_[cell.ch];
  wchar_t glyph[2] = {g.ch, 0};
  attr_t attrs = g.attrs;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs ^= A_REVERSE;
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
  const std::vector<std::string> notice = notice_lines(LINES, COLS);
  int line = std::max(0, (LINES - static_cast<int>(notice.size())) / 2);
  for (const std::string& text : notice) {
    const int len = static_cast<int>(text.size());
    const int col = std::max(0, (COLS - len) / 2);
    mvwaddnstr(stdscr, line++, col, text.c_str(), std::max(0, COLS - col));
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
  // The screen as shown already (and so the last frame too: a notice, a resize or a
  // return from the shell make the shown screen unknown): a listing asks for the
  // screen before every key check.
  if (entered_ && shown_valid_ && !too_small() && frame == shown_) return;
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
  // A hidden cursor keeps the shape it had; the next visible one may well want it.
  const int shape = static_cast<int>(frame.cursor.shape);
  if (frame.cursor.visible && shape != shape_shown_) {
    write_raw(shape_bytes_[static_cast<std::size_t>(shape)]);
    shape_shown_ = shape;
  }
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
  shape_shown_ = -1;  // the terminal's own shape came back on the way out
  resized();  // the size may have changed while stopped
}

void Renderer::beep() {
  if (!entered_) return;
  ::beep();
}

}  // namespace zentory::terminal
