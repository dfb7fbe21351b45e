// The truth of what the display shows: 80 x 25 cells, each a code page 437 byte and a
// PC colour attribute, plus the cursor. Everything draws here; a backend presents it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zentory::terminal {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
// Two bytes with nothing between them: cells compare as bytes.
static_assert(sizeof(Cell) == 2);

// What the cursor's shape tells: the typing mode of the field it is in, or nothing
// (the terminal's own shape).
enum class CursorShape : std::uint8_t { kTerminal, kInsert, kOverwrite };

struct Cursor {
  int row = 1;  // 1-based
  int col = 1;
  bool visible = false;
  CursorShape shape = CursorShape::kTerminal;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class CellScreen {
 public:
  // Rows and columns are 1-based; positions off the screen are ignored on write and
  // read as a blank light-grey-on-black cell.
  Cell at(int row, int col) const;
  void set(int row, int col, Cell cell);
  // Writes every byte of `text` (0x00 too) from (row, col), cut at the right edge.
  void put_text(int row, int col, std::string_view text, std::uint8_t attr);
  void fill(int row, int col, int rows, int cols, Cell cell);

  // The characters of a row (or part of it), for tests and diagnostics.
  std::string text(int row, int col = 1, int width = kCols) const;

  Cursor cursor;

  // All the cells in one comparison of their bytes: the renderer compares the whole
  // screen with the one it shows before every key check.
  friend bool operator==(const CellScreen& a, const CellScreen& b) {
    return a.cursor == b.cursor &&
           std::memcmp(a.cells_.data(), b.cells_.data(), sizeof a.cells_) == 0;
  }

 private:
  static bool on_screen(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }
  std::array<Cell, kRows * kCols> cells_{};
};

}  // namespace zentory::terminal
