// The entry procedure and CLS.
#include "run/zentory.h"

#include <string>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "screen_engine/colours.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_definition.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

constexpr std::uint8_t kLightGreyOnBlack = 0x07;

// Fills every cell with a letter in another colour, so a blank screen afterwards proves that
// something cleared it.
void paint_display() {
  auto& screen = runtime::display();
  for (int row = 1; row <= terminal::kRows; ++row) {
    screen.put_text(row, 1, std::string(terminal::kCols, 'x'), screen_engine::kWhiteOnBlue);
  }
}

// Compares colour as well as character, so a space left on blue fails. Both row bounds are
// included.
bool all_blank(const terminal::CellScreen& screen, int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int col = 1; col <= terminal::kCols; ++col) {
      if (screen.at(row, col) != terminal::Cell{' ', kLightGreyOnBlack}) return false;
    }
  }
  return true;
}

class ZentoryTest : public StartupTest {};

TEST_F(ZentoryTest, ClearsTheScreenNamesTheHelpFileAndRunsTheWorkingCycle) {
  make_inventory(1);
  make_site_file({"Acme Widgets"});
  keys.key('x');  // past the opening screen; the main menu then waits for a key
  EXPECT_EQ(run([] {
              paint_display();
              // A different name is set first, so the check after the run shows that ZENTORY
              // itself put its own in place.
              runtime::set_help_file("OTHER.HLP");
              run::ZENTORY();
            }),
            runtime::kExitScriptEnded);
  // The first thing shown is the start-up's progress line, on a screen that ZENTORY
  // cleared in light grey on black.
  ASSERT_FALSE(frames().empty());
  EXPECT_NE(frames().front().text(25).find("OPENING FILE"), std::string::npos);
  // Row 25 is left out because it holds the progress line.
  EXPECT_TRUE(all_blank(frames().front(), 1, 24));
  EXPECT_EQ(runtime::help_file(), "ZENTORY.HLP");
  EXPECT_FALSE(runtime::colour_override().has_value());
}

TEST_F(ZentoryTest, ClsLeavesABlankDisplayAndNoWindowToRestore) {
  // Static, so that the lambda can write them without capturing anything and they can still be
  // read after the run.
  static terminal::CellScreen after_cls, after_window_closed;
  EXPECT_EQ(run([] {
              screen_engine::ScreenDefinition popup;
              popup.rows = 5;
              popup.cols = 20;
              popup.top = 3;
              popup.left = 3;
              popup.base = screen_engine::kYellowOnRed;
              popup.popup = true;
              popup.elements = {screen_engine::text(4, 5, "window")};
              paint_display();
              {
                // The window lives only to the end of this block, so CLS runs while it is open and
                // its closing comes afterwards. The second snapshot is taken after that closing.
                const screen_engine::Screen window = screen_engine::OPEN_SCREEN(popup);
                run::CLS();
                after_cls = runtime::display();
              }
              after_window_closed = runtime::display();
            }),
            runtime::kExitNormal);
  EXPECT_TRUE(all_blank(after_cls, 1, terminal::kRows));
  // If closing the window still restored what lay beneath it, painted letters would show up here.
  EXPECT_TRUE(all_blank(after_window_closed, 1, terminal::kRows));
}

}  // namespace
}  // namespace zentory::startup_test
