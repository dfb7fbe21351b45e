// A fixture for screen tests: a scripted backend, a procedure run as the program's
// start procedure against it, and checks of what the display showed.
//
//   TEST_F(MyScreen, EscLeaves) {
//     script().keys({kDown, kEsc});
//     run([] { MY_PROCEDURE(); });
//     EXPECT_TRUE(shows(shown(), 3, 10, "Locate By Item Number"));
//     EXPECT_TRUE(coloured(shown(), 3, 10, 21, kYellowOnBlue));
//   }
//
// Each test starts from a fresh program state (support/fresh_state.h): among the rest, no
// open screens, empty key translation and terminator sets, LAST_KEY 0, the layers wired
// as the program wires them. The run ends when the procedure returns or when the script
// runs out while the program waits for a key (exit code kExitScriptEnded).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/picture.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/cell_screen.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"

namespace zentory::testing {

class ScreenTest : public ::testing::Test {
 protected:
  // The key script (and clock) of the next run.
  terminal::ScriptedBackend& script() { return backend_; }

  // Runs `procedure` as the start procedure of a program on the scripted backend and
  // returns the program's exit code.
  int run(std::function<void()> procedure);

  // The last screen presented to the user (what they saw when the program last
  // waited for a key), and the display as the run left it.
  const terminal::CellScreen& shown() const { return backend_.frame(); }
  const terminal::CellScreen& display_after() const { return runtime::display(); }
  long beeps() const { return backend_.beeps(); }

 private:
  terminal::ScriptedBackend backend_;
};

// `text` (code page 437 bytes) stands at (row, col).
::testing::AssertionResult shows(const terminal::CellScreen& screen, int row, int col,
                                 std::string_view text);
// Every cell of the `width` cells from (row, col) has colour `attr`.
::testing::AssertionResult coloured(const terminal::CellScreen& screen, int row, int col, int width,
                                    std::uint8_t attr);
// Every cell of the rectangle has colour `attr` and a blank.
::testing::AssertionResult blank_area(const terminal::CellScreen& screen, int row, int col,
                                      int rows, int cols, std::uint8_t attr);

// A text picture of N characters that lasts as long as the test program: screen elements
// keep a pointer to their picture.
template <int N>
const data::Picture& text_picture() {
  static const data::Picture picture = data::Picture::text(N);
  return picture;
}

}  // namespace zentory::testing
