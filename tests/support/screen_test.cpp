/*
 * Runs a test's procedure as a program on the scripted backend and compares screens cell by cell.
 * The procedure may be a capturing lambda, so it is parked in a static that a plain function
 * calls. The checks stop at the first difference and report its place, with text converted from
 * code page 437 to UTF-8 for reading.
 */
#include "support/screen_test.h"

#include <cstdio>
#include <utility>

#include "platform/terminal/cp437.h"

namespace zentory::testing {

namespace {

// run_program() takes a plain function: the body of the run in progress waits here.
std::function<void()>& body_in_progress() {
  // There is one slot for the whole process, so a run started inside another would replace the
  // body being executed.
  static std::function<void()> body;
  return body;
}

void run_body() {
  body_in_progress()();
}

std::string readable(std::string_view cp437) {
  return terminal::cp437_to_utf8(cp437);
}

// Two digits at least, so 7 becomes 0x07; the longest result, such as 0x1E, takes five bytes with
// its terminator.
std::string hex(std::uint8_t attr) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", attr);
  return buffer;
}

}  // namespace

int ScreenTest::run(std::function<void()> procedure) {
  body_in_progress() = std::move(procedure);
  const int code = runtime::run_program(backend_, run_body);
  // Dropped once the run is over, so that nothing the procedure captured outlives it here.
  body_in_progress() = nullptr;
  return code;
}

::testing::AssertionResult shows(const terminal::CellScreen& screen, int row, int col,
                                 std::string_view text) {
  const std::string actual = screen.text(row, col, static_cast<int>(text.size()));
  if (actual == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << row << " col " << col << " shows \"" << readable(actual) << "\", expected \""
         << readable(text) << "\"\n  whole row: \"" << readable(screen.text(row)) << "\"";
}

::testing::AssertionResult coloured(const terminal::CellScreen& screen, int row, int col, int width,
                                    std::uint8_t attr) {
  // The end is exclusive: col 10 with width 3 checks columns 10, 11 and 12.
  for (int c = col; c < col + width; ++c) {
    const std::uint8_t actual = screen.at(row, c).attr;
    if (actual != attr) {
      return ::testing::AssertionFailure() << "cell (" << row << ", " << c << ") has colour "
                                           << hex(actual) << ", expected " << hex(attr);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult blank_area(const terminal::CellScreen& screen, int row, int col,
                                      int rows, int cols, std::uint8_t attr) {
  for (int r = row; r < row + rows; ++r) {
    for (int c = col; c < col + cols; ++c) {
      const terminal::Cell cell = screen.at(r, c);
      // Both parts must match: a space in another colour fails, and so does any other character in
      // the right one.
      if (cell.ch != ' ' || cell.attr != attr) {
        return ::testing::AssertionFailure()
               << "cell (" << r << ", " << c << ") holds \""
               << readable(std::string(1, static_cast<char>(cell.ch))) << "\" in " << hex(cell.attr)
               << ", expected a blank in " << hex(attr);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zentory::testing
