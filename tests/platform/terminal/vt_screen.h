// A small terminal emulator for the renderer tests: it interprets what ncurses sends
// (cursor motion, erasing, scrolling, colours) so a test can compare the resulting
// screen with the cells that were presented. Anything it cannot interpret, and every
// raw control byte that has no terminal meaning, is recorded in errors().
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentory::terminal::testing_vt {

// Default values double as the reset state: sgr() assigns VtCell{} to the pen for parameter 0, and
// blank() starts from one. Cells hold palette numbers rather than RGB, so 38;5;n and 48;5;n store
// n as it comes.
struct VtCell {
  char32_t ch = U' ';
  int fg = -1;  // -1: the terminal's default colour; 0-15 ANSI colours
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// A byte-at-a-time state machine. Positions inside are zero-based (row_, col_, top_, bottom_),
// while the public accessors and the escape sequences count from 1, so each crossing between the
// two adds or subtracts one.
class VtScreen {
 public:
  // The scrolling region starts as the whole screen, so bottom_ is the last row until a CSI r
  // narrows it.
  VtScreen(int rows, int cols) : rows_(rows), cols_(cols), grid_(rows * cols), bottom_(rows - 1) {}

  // All parser state lives in members, so an escape sequence or a UTF-8 character may be split
  // between two calls and still be read whole.
  void feed(std::string_view bytes) {
    for (char c : bytes) byte(static_cast<unsigned char>(c));
  }

  // Row and column count from 1 and are not range-checked. On an 80-column screen at(2, 3) reads
  // grid_[1 * 80 + 2], which is index 82.
  const VtCell& at(int row, int col) const { return grid_[(row - 1) * cols_ + (col - 1)]; }
  const std::vector<std::string>& errors() const { return errors_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_row() const { return row_ + 1; }
  int cursor_col() const { return col_ + 1; }
  int bells() const { return bells_; }
  // The last DECSCUSR shape asked for (0: the terminal's own), -1 when none was.
  int cursor_shape() const { return cursor_shape_; }

 private:
  // Every state but kGround means a sequence is still open and the next byte belongs to it, not to
  // the screen.
  enum class State { kGround, kEscape, kCsi, kOsc, kOscEscape, kCharset };

  // The DEC line-drawing set (and the Linux console's additions to it), for ASCII bytes
  // while it is the set in use.
  static char32_t line_drawing(unsigned char b) {
    switch (b) {
      case '`':
        return U'◆';
      case 'a':
        return U'▒';
      case 'f':
        return U'°';
      case 'g':
        return U'±';
      case 'h':
        return U'░';
      case 'j':
        return U'┘';
      case 'k':
        return U'┐';
      case 'l':
        return U'┌';
      case 'm':
        return U'└';
      case 'n':
        return U'┼';
      case 'o':
        return U'⎺';
      case 'q':
        return U'─';
      case 's':
        return U'⎽';
      case 't':
        return U'├';
      case 'u':
        return U'┤';
      case 'v':
        return U'┴';
      case 'w':
        return U'┬';
      case 'x':
        return U'│';
      case 'y':
        return U'≤';
      case 'z':
        return U'≥';
      case '{':
        return U'π';
      case '}':
        return U'£';
      case '~':
        return U'·';
      case '0':
        return U'█';
      case '+':
        return U'→';
      case ',':
        return U'←';
      case '-':
        return U'↑';
      case '.':
        return U'↓';
      default:
        // Bytes the set does not redraw stand for themselves, so 'q' becomes a horizontal line but
        // 'A' stays 'A'.
        return b;
    }
  }

  void error(std::string what) {
    // Keeps the first 20 messages and drops the rest, so a garbled stream can't flood a test's
    // output; the size of errors() is therefore not a full count.
    if (errors_.size() < 20) errors_.push_back(std::move(what));
  }

  void byte(unsigned char b) {
    switch (state_) {
      case State::kGround:
        ground(b);
        break;
      case State::kEscape:
        escape(b);
        break;
      case State::kCsi:
        csi(b);
        break;
      case State::kOsc:
        // The text of an operating system command (a window title, say) is discarded. It ends at
        // BEL, or at ESC plus one more byte, which kOscEscape swallows whatever it is.
        if (b == 0x07) state_ = State::kGround;
        if (b == 0x1B) state_ = State::kOscEscape;
        break;
      case State::kOscEscape:
        state_ = State::kGround;
        break;
      case State::kCharset:
        // Only '0' selects line drawing; any other final byte, such as 'B' for ASCII, turns it off
        // for the slot that escape() chose.
        line_drawing_set_[designating_] = b == '0';
        state_ = State::kGround;
        break;
    }
  }

  void ground(unsigned char b) {
    if (utf8_left_ > 0) {
      // A byte that is not a continuation (10xxxxxx) ends the unfinished character. It is then
      // handled below as a fresh byte, so an ESC arriving there still starts its sequence.
      if ((b & 0xC0) != 0x80) {
        error("broken UTF-8");
        utf8_left_ = 0;
      } else {
        // Each continuation adds six bits. E2 94 80 starts as 2, becomes 0x94, then 0x2500, and is
        // printed when the count reaches zero.
        utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
        if (--utf8_left_ == 0) print(utf8_cp_);
        return;
      }
    }
    if (b >= 0x80) {
      // The lead byte's high bits tell how many continuation bytes follow: one, two or three. A
      // continuation byte without a lead, or 0xF8 and above, is reported as stray.
      if ((b & 0xE0) == 0xC0) {
        utf8_cp_ = b & 0x1F;
        utf8_left_ = 1;
      } else if ((b & 0xF0) == 0xE0) {
        utf8_cp_ = b & 0x0F;
        utf8_left_ = 2;
      } else if ((b & 0xF8) == 0xF0) {
        utf8_cp_ = b & 0x07;
        utf8_left_ = 3;
      } else
        error("stray byte " + std::to_string(b));
      return;
    }
    switch (b) {
      case 0x1B:
        state_ = State::kEscape;
        return;
      case '\r':
        col_ = 0;
        // Without this a carriage return after a full row would leave the wrap pending, and the
        // next character would land one row too low.
        wrap_ = false;
        return;
      case '\n':
        // A line feed moves down only; the column stays, so the sender needs a carriage return as
        // well to reach the left edge.
        index();
        wrap_ = false;
        return;
      case '\b':
        if (col_ > 0) --col_;
        wrap_ = false;
        return;
      case '\t':
        // Tab stops lie every 8 columns: from column 3 to 8, from 8 to 16, and no further than the
        // last column.
        col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
        return;
      case 0x07:
        ++bells_;
        return;
      case 0x0E:
        shifted_out_ = true;  // G1 in use
        return;
      case 0x0F:
        shifted_out_ = false;  // G0 in use; part of some sgr0 strings
        return;
      default:
        break;
    }
    if (b < 0x20 || b == 0x7F) {
      error("raw control byte " + std::to_string(b));
      return;
    }
    // Only single-byte characters pass through the line-drawing table; decoded UTF-8 went straight
    // to print() above.
    print(line_drawing_set_[shifted_out_ ? 1 : 0] ? line_drawing(b) : b);
  }

  void print(char32_t cp) {
    if (cp >= 0x80 && cp < 0xA0) error("C1 control " + std::to_string(cp));
    // The wrap is deferred: filling the last column leaves the cursor there and sets wrap_, and
    // only the next printed character moves down. This lets the bottom right cell be written
    // without scrolling the screen.
    if (wrap_) {
      col_ = 0;
      index();
      wrap_ = false;
    }
    // Must come before the write, since it moves the cell under the cursor to the right and blanks
    // its place.
    if (insert_) insert_cells(1);
    VtCell& cell = grid_[row_ * cols_ + col_];
    // The pen supplies colours and attributes; its own ch is meaningless and is replaced on the
    // next line.
    cell = pen_;
    cell.ch = cp;
    last_ = cp;
    if (col_ == cols_ - 1) {
      wrap_ = true;
    } else {
      ++col_;
    }
  }

  void index() {
    // Scrolls only when the cursor is exactly on the region's last row. A cursor below the region
    // moves down to the screen's last row and then stays put.
    if (row_ == bottom_) {
      scroll_up(top_, bottom_, 1);
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }

  void reverse_index() {
    if (row_ == top_) {
      scroll_down(top_, bottom_, 1);
    } else if (row_ > 0) {
      --row_;
    }
  }

  // What erasing and scrolling leave behind: a space with the pen's background and reverse, but
  // default foreground and neither bold nor blink.
  VtCell blank() const {
    VtCell c;
    c.bg = pen_.bg;  // erasing paints the current background
    c.reverse = pen_.reverse;
    return c;
  }

  void scroll_up(int top, int bottom, int n) {
    for (int i = 0; i < n; ++i) {
      // Copies from the top down so that each row is read before it is overwritten; scroll_down()
      // runs the other way for the same reason. A count above the region's height just leaves it
      // blank.
      for (int r = top; r < bottom; ++r) {
        for (int c = 0; c < cols_; ++c) grid_[r * cols_ + c] = grid_[(r + 1) * cols_ + c];
      }
      for (int c = 0; c < cols_; ++c) grid_[bottom * cols_ + c] = blank();
    }
  }

  void scroll_down(int top, int bottom, int n) {
    for (int i = 0; i < n; ++i) {
      for (int r = bottom; r > top; --r) {
        for (int c = 0; c < cols_; ++c) grid_[r * cols_ + c] = grid_[(r - 1) * cols_ + c];
      }
      for (int c = 0; c < cols_; ++c) grid_[top * cols_ + c] = blank();
    }
  }

  void insert_cells(int n) {
    // Works from the right edge so that sources are read before they are overwritten. With 10
    // columns, the cursor at 4 and n = 2, cell 9 takes 7, cell 6 takes 4, and cells 5 and 4 go
    // blank.
    for (int c = cols_ - 1; c >= col_; --c) {
      grid_[row_ * cols_ + c] = c - n >= col_ ? grid_[row_ * cols_ + c - n] : blank();
    }
  }

  void erase(int from, int to) {  // cell indexes, inclusive
    for (int i = from; i <= to; ++i) grid_[i] = blank();
  }

  void escape(unsigned char b) {
    // Set first, so that a one-byte escape is finished by default; only the cases that open a
    // longer sequence choose another state.
    state_ = State::kGround;
    switch (b) {
      case '[':
        state_ = State::kCsi;
        params_.clear();
        return;
      case ']':
        state_ = State::kOsc;
        return;
      case '(':
      case ')':
      case '*':
      case '+':
        // G2 and G3 share slot 2, which ground() never reads, so designating them changes nothing
        // on the screen.
        designating_ = b == '(' ? 0 : b == ')' ? 1 : 2;
        state_ = State::kCharset;
        return;
      case 'D':
        index();
        return;
      case 'M':
        reverse_index();
        return;
      case 'E':
        col_ = 0;
        index();
        return;
      case '7':
        // Saves the position only, not the pen or the character sets. CSI s and u share the same
        // slot.
        saved_row_ = row_;
        saved_col_ = col_;
        return;
      case '8':
        row_ = saved_row_;
        col_ = saved_col_;
        return;
      case '=':
      case '>':
        return;
      default:
        error(std::string("escape ") + static_cast<char>(b));
    }
  }

  // The fallback stands in for a parameter that is absent or left empty (-1). An explicit 0 is
  // returned as 0.
  int param(std::size_t i, int fallback) const {
    if (i >= numbers_.size() || numbers_[i] < 0) return fallback;
    return numbers_[i];
  }

  void csi(unsigned char b) {
    if (b >= 0x20 && b < 0x40) {
      params_.push_back(static_cast<char>(b));
      return;
    }
    state_ = State::kGround;
    char prefix = 0;
    std::string body = params_;
    if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<' || body[0] == '=')) {
      prefix = body[0];
      body.erase(0, 1);
    }
    // Taken out before the number loop, which would report the space as an unknown intermediate.
    // "2 q" gives shape 2 and " q" alone gives 0.
    if (!body.empty() && body.back() == ' ' && b == 'q' && prefix == 0) {
      body.pop_back();  // DECSCUSR: the cursor's shape
      cursor_shape_ = body.empty() ? 0 : std::stoi(body);
      return;
    }
    numbers_.clear();
    // -1 marks an empty parameter: "5;;7" becomes 5, -1, 7, and an empty body becomes a single -1,
    // so CSI m reaches sgr() as a reset.
    int n = -1;
    for (char c : body) {
      if (c >= '0' && c <= '9') {
        n = (n < 0 ? 0 : n * 10) + (c - '0');
      } else if (c == ';' || c == ':') {
        // A colon separates like a semicolon, so 38:5:12 is read the same as 38;5;12.
        numbers_.push_back(n);
        n = -1;
      } else {
        error("csi intermediate " + body);
        return;
      }
    }
    numbers_.push_back(n);
    if (prefix == '>' || prefix == '<' || prefix == '=') return;  // keyboard modes, queries
    if (prefix == '?') {
      for (int mode : numbers_) {
        if (mode == 25) cursor_visible_ = b == 'h';
        // Entering the alternate screen clears the grid. No second grid is kept, so leaving it
        // brings nothing back.
        if (mode == 1049 && b == 'h') erase(0, rows_ * cols_ - 1);
      }
      return;
    }
    wrap_ = false;
    const int p1 = param(0, 1);
    switch (b) {
      case 'H':
      case 'f':
        // Positions off the screen are pulled to its edge: on 24 rows, row 99 means row 24 and row
        // 0 means row 1.
        row_ = std::clamp(param(0, 1), 1, rows_) - 1;
        col_ = std::clamp(param(1, 1), 1, cols_) - 1;
        return;
      case 'A':
        row_ = std::max(0, row_ - p1);
        return;
      case 'B':
        row_ = std::min(rows_ - 1, row_ + p1);
        return;
      case 'C':
        col_ = std::min(cols_ - 1, col_ + p1);
        return;
      case 'D':
        col_ = std::max(0, col_ - p1);
        return;
      case 'E':
        row_ = std::min(rows_ - 1, row_ + p1);
        col_ = 0;
        return;
      case 'F':
        row_ = std::max(0, row_ - p1);
        col_ = 0;
        return;
      case 'G':
      case '`':
        col_ = std::clamp(p1, 1, cols_) - 1;
        return;
      case 'd':
        row_ = std::clamp(p1, 1, rows_) - 1;
        return;
      case 'J': {
        const int mode = param(0, 0);
        const int here = row_ * cols_ + col_;
        // The cursor's own cell is erased in both directions, since erase() includes both ends.
        if (mode == 0) erase(here, rows_ * cols_ - 1);
        if (mode == 1) erase(0, here);
        if (mode == 2 || mode == 3) erase(0, rows_ * cols_ - 1);
        return;
      }
      case 'K': {
        const int mode = param(0, 0);
        const int start = row_ * cols_;
        if (mode == 0) erase(start + col_, start + cols_ - 1);
        if (mode == 1) erase(start, start + col_);
        if (mode == 2) erase(start, start + cols_ - 1);
        return;
      }
      case 'X':
        // Clipped at the right edge, so it never runs into the next row: at column index 78 of 80,
        // a count of 5 erases cells 78 and 79.
        erase(row_ * cols_ + col_, row_ * cols_ + std::min(cols_ - 1, col_ + p1 - 1));
        return;
      case 'b':
        for (int i = 0; i < p1; ++i) print(last_);
        return;
      case '@':
        insert_cells(p1);
        return;
      case 'P':
        for (int c = col_; c < cols_; ++c) {
          grid_[row_ * cols_ + c] = c + p1 < cols_ ? grid_[row_ * cols_ + c + p1] : blank();
        }
        return;
      case 'L':
        // Lines are inserted and deleted between the cursor's row and the bottom margin; with the
        // cursor outside the region nothing happens.
        if (row_ >= top_ && row_ <= bottom_) scroll_down(row_, bottom_, p1);
        return;
      case 'M':
        if (row_ >= top_ && row_ <= bottom_) scroll_up(row_, bottom_, p1);
        return;
      case 'S':
        scroll_up(top_, bottom_, p1);
        return;
      case 'T':
        scroll_down(top_, bottom_, p1);
        return;
      case 'r':
        top_ = std::clamp(param(0, 1), 1, rows_) - 1;
        bottom_ = std::clamp(param(1, rows_), 1, rows_) - 1;
        // Setting the region also sends the cursor home, as the DEC terminals do.
        row_ = col_ = 0;
        return;
      case 'm':
        sgr();
        return;
      case 'h':
      case 'l':
        if (param(0, 0) == 4) insert_ = b == 'h';
        return;
      case 't':
      case 'n':
      case 'c':
        return;
      case 's':
        saved_row_ = row_;
        saved_col_ = col_;
        return;
      case 'u':
        row_ = saved_row_;
        col_ = saved_col_;
        return;
      default:
        error(std::string("csi ") + params_ + static_cast<char>(b));
    }
  }

  void sgr() {
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
      const int p = numbers_[i] < 0 ? 0 : numbers_[i];
      if (p == 0)
        pen_ = VtCell{};
      else if (p == 1)
        pen_.bold = true;
      else if (p == 5)
        pen_.blink = true;
      else if (p == 7)
        pen_.reverse = true;
      else if (p == 10)
        continue;  // primary font (the Linux console's sgr0)
      else if (p == 22)
        pen_.bold = false;
      else if (p == 25)
        pen_.blink = false;
      else if (p == 27)
        pen_.reverse = false;
      else if (p >= 30 && p <= 37)
        pen_.fg = p - 30;
      else if (p == 39)
        pen_.fg = -1;
      else if (p >= 40 && p <= 47)
        pen_.bg = p - 40;
      else if (p == 49)
        pen_.bg = -1;
      else if (p >= 90 && p <= 97)
        pen_.fg = p - 90 + 8;
      else if (p >= 100 && p <= 107)
        pen_.bg = p - 100 + 8;
      else if ((p == 38 || p == 48) && i + 2 < numbers_.size() && numbers_[i + 1] == 5) {
        (p == 38 ? pen_.fg : pen_.bg) = numbers_[i + 2];
        // Steps over the 5 and the colour number; otherwise the 5 would be read next as a request
        // to blink.
        i += 2;
      } else {
        // Attributes that VtCell cannot hold, such as 4 for underline, end up here, so a test sees
        // them as errors.
        error("sgr " + std::to_string(p));
      }
    }
  }

  int rows_, cols_;
  std::vector<VtCell> grid_;
  int row_ = 0, col_ = 0;
  int top_ = 0, bottom_;
  int saved_row_ = 0, saved_col_ = 0;
  bool wrap_ = false;
  bool insert_ = false;
  bool cursor_visible_ = true;
  int cursor_shape_ = -1;
  int bells_ = 0;
  VtCell pen_;
  char32_t last_ = U' ';
  State state_ = State::kGround;
  std::string params_;
  std::vector<int> numbers_;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  bool line_drawing_set_[3] = {false, false, false};  // G0, G1, and the rest
  int designating_ = 0;
  bool shifted_out_ = false;
  std::vector<std::string> errors_;
};

}  // namespace zentory::terminal::testing_vt
