// The order menu: its pop-up over the ordering page, the hot keys, the items, and Exit.
#include "info/order_menu.h"

#include <filesystem>
#include <string>

#include "info/closing.h"
#include "platform/terminal/keys.h"
#include "records/globals.h"
#include "setup/site_fixture.h"

namespace zentory::testing {
namespace {

using namespace terminal;

// Each test queues keys in script(), runs the menu with run(), and then checks cells of the
// display. kExitScriptEnded means the code was still waiting for a key when the script ran out,
// while kExitNormal means it ended by itself. shown() gives the display for the checks, and
// frame_with() finds an earlier one by its text, with a negative result when no frame matches. The
// bar is recognised by colour alone: kBar is kPanel with its two halves swapped.
constexpr std::uint8_t kBase = 0x6F, kPanel = 0x70, kBar = 0x07, kShadow = 0x00;

// Rows and columns of the four items; items 1-3 have bars 38 wide, item 4 one 6 wide.
struct ItemPlace {
  int row, col, width;
};
// Entry 0 is filler, so that an item number from 1 to 4 is also its index.
constexpr ItemPlace kItems[] = {{0, 0, 0}, {13, 22, 38}, {15, 22, 38}, {17, 22, 38}, {19, 38, 6}};

class OrderMenuTest : public SiteTest {
 protected:
  // The item (1..4) the bar is on, or 0.
  int bar_item() {
    int found = 0;
    for (int item = 1; item <= 4; ++item) {
      // The first cell of an item's bar stands for the whole bar. The loop runs on after a match,
      // so with two lit bars the later item would be returned.
      if (shown().at(kItems[item].row, kItems[item].col).attr == kBar) found = item;
    }
    return found;
  }
};

TEST_F(OrderMenuTest, PopUpWithItsBoxItemsPanelAndShadowOverTheOrderingPage) {
  script().key(kEnter);  // past the ordering page's prompt
  EXPECT_EQ(run(info::CLOSING_3), runtime::kExitScriptEnded);
  const int page = frame_with(24, 18, " Press [Enter] For The Last of the Propaganda ");
  // A failed search must stop the test here, as the next line uses the result as a frame number.
  ASSERT_GE(page, 0);
  const terminal::CellScreen beneath = frame(page);
  const auto& s = shown();

  // A corner, 40 line cells and a corner fill columns 20 to 61, which is why the right side is
  // looked for in column 61.
  EXPECT_TRUE(shows(s, 8, 20, "\xC9" + std::string(40, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 11, 20, "\xCC" + std::string(40, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 21, 20, "\xC8" + std::string(40, '\xCD') + "\xBC"));
  for (int row : {9, 10, 12, 16, 20}) {
    EXPECT_TRUE(shows(s, row, 20, "\xBA")) << row;
    EXPECT_TRUE(shows(s, row, 61, "\xBA")) << row;
  }
  // The 44 cells are columns 19 to 62, one margin cell beyond the frame on each side; the shadow
  // starts at 63.
  for (int row : {8, 9, 10, 11, 21}) EXPECT_TRUE(coloured(s, row, 19, 44, kBase)) << row;
  EXPECT_TRUE(shows(s, 9, 37, "At Last!"));
  EXPECT_TRUE(shows(s, 10, 28, "The Last of the Propaganda"));

  EXPECT_TRUE(shows(s, 13, 22, "          Print An Order Form"));
  EXPECT_TRUE(shows(s, 15, 22, " About Other Orivel/Pinecrow Products"));
  EXPECT_TRUE(shows(s, 17, 22, "       About Orivel Data Systems"));
  EXPECT_TRUE(shows(s, 19, 38, " Exit"));
  // The bar starts on item 1; the panel holds the rest.
  EXPECT_TRUE(coloured(s, 13, 22, 38, kBar));
  // Row 13 is left out because the bar covers it.
  for (int row : {12, 14, 15, 16, 17, 18, 20}) EXPECT_TRUE(coloured(s, row, 22, 38, kPanel)) << row;
  EXPECT_TRUE(coloured(s, 19, 22, 38, kPanel));
  // Columns 21 and 60 lie between the frame and the panel (22 to 59) and keep the box's own
  // colour.
  for (int row = 12; row <= 20; ++row) {
    EXPECT_TRUE(coloured(s, row, 21, 1, kBase)) << row;
    EXPECT_TRUE(coloured(s, row, 60, 1, kBase)) << row;
  }

  // The shadow: two columns right of the box from row 9, and row 22 from column 21; its
  // corner cells (row 8, columns 63-64; row 22, columns 19-20) show the page beneath.
  for (int row = 9; row <= 21; ++row) EXPECT_TRUE(coloured(s, row, 63, 2, kShadow)) << row;
  // Columns 21 to 64, so the bottom shadow ends under the right-hand one.
  EXPECT_TRUE(coloured(s, 22, 21, 44, kShadow));
  for (const auto& [row, col] : {std::pair{8, 63}, {8, 64}, {22, 19}, {22, 20}}) {
    EXPECT_EQ(s.at(row, col), beneath.at(row, col)) << row << "," << col;
    // If the page were black here itself, the comparison above could not tell it from a shadow.
    EXPECT_NE(beneath.at(row, col).attr, kShadow);
  }
  EXPECT_EQ(s.at(7, 40), beneath.at(7, 40));
  EXPECT_EQ(s.at(23, 40), beneath.at(23, 40));
}

// One key script with the item the bar must end on and the beeps it must cause.
struct HotKeys {
  const char* name;
  std::vector<int> keys;
  int bar;
  long beeps;
};

class OrderMenuHotKeys : public OrderMenuTest, public ::testing::WithParamInterface<HotKeys> {};

// No script holds Enter, so the run must end with the menu still waiting; a hot key that also
// chose its item would leave another display.
TEST_P(OrderMenuHotKeys, MoveTheBarWithoutChoosing) {
  for (int key : GetParam().keys) script().key(key);
  EXPECT_EQ(run(info::ORDER_MENU), runtime::kExitScriptEnded);
  EXPECT_EQ(bar_item(), GetParam().bar);
  EXPECT_EQ(beeps(), GetParam().beeps);
  EXPECT_TRUE(shows(shown(), 9, 37, "At Last!"));
}

// Items 2 and 3 both begin with A, so repeated presses step 1, 2, 3 and back to 2. Case does not
// matter, and a letter that no item has beeps and leaves the bar on 1.
INSTANTIATE_TEST_SUITE_P(OrderMenu, OrderMenuHotKeys,
                         ::testing::Values(HotKeys{"NoKey", {}, 1, 0}, HotKeys{"A", {'A'}, 2, 0},
                                           HotKeys{"TwiceA", {'A', 'A'}, 3, 0},
                                           HotKeys{"ThriceA", {'A', 'A', 'A'}, 2, 0},
                                           HotKeys{"SmallA", {'a'}, 2, 0},
                                           HotKeys{"E", {'E'}, 4, 0},
                                           HotKeys{"EThenP", {'E', 'p'}, 1, 0},
                                           HotKeys{"UpWraps", {kUp}, 4, 0},
                                           HotKeys{"DownFromExitWraps", {'E', kDown}, 1, 0},
                                           HotKeys{"UnknownLetterBeeps", {'Z'}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderMenuTest, TheChosenItemRunsAndTheBarComesBackToIt) {
  script().keys({'A', 'A', kEnter});
  run(info::ORDER_MENU);
  EXPECT_GE(frame_with(3, 24, "      Technology  Consultants      "), 0);

  // A new run starts with the bar on item 1, so the keys are repeated; the added Enter leaves the
  // item's page and returns to the menu.
  script().keys({'A', 'A', kEnter, kEnter});
  EXPECT_EQ(run(info::ORDER_MENU), runtime::kExitScriptEnded);
  EXPECT_EQ(bar_item(), 3);
  EXPECT_EQ(records::ACTION, 0);
}

TEST_F(OrderMenuTest, CtrlEnterChoosesTheHighlightedItem) {
  script().keys({'A', kCtrlEnter});
  run(info::ORDER_MENU);
  EXPECT_TRUE(shows(shown(), 3, 24, "         Pinecrow Software         "));
}

TEST_F(OrderMenuTest, LeavingThePrinterWarningStaysInTheMenu) {
  // Both keys cancel the warning only. Pressed in the menu itself, they would end the run with
  // kExitNormal.
  for (int key : {kEsc, kCtrlEsc}) {
    script().keys({kEnter, key});
    EXPECT_EQ(run(info::ORDER_MENU), runtime::kExitScriptEnded) << key;
    EXPECT_TRUE(shows(shown(), 9, 37, "At Last!")) << key;
    EXPECT_EQ(bar_item(), 1) << key;
  }
}

TEST_F(OrderMenuTest, EscAndCtrlEscLeaveTheMenu) {
  for (int key : {kEsc, kCtrlEsc}) {
    script().key(key);
    EXPECT_EQ(run(info::ORDER_MENU), runtime::kExitNormal) << key;
  }
}

TEST_F(OrderMenuTest, ExitThenQuitEndsTheProgramWithZero) {
  script().keys({'E', kEnter, kEsc});
  EXPECT_EQ(run(info::ORDER_MENU), runtime::kExitNormal);
  // The message takes 20 of the prompt's 46 columns, hence 13 blanks before it.
  const int prompt = frame_with(13, 18, std::string(13, ' ') + "'TERMINATED BY USER'");
  ASSERT_GE(prompt, 0);
  // The display was cleared before the prompt.
  EXPECT_TRUE(blank_area(frame(prompt), 1, 1, 9, 80, 0x07));
}

TEST_F(OrderMenuTest, ExitThenContinueStartsANewWorkingCycleAtTheOpeningScreen) {
  site_file({.company = "Acme Widgets"});
  // The files are open, as in a working cycle; Exit closes them and the cycle opens them.
  records::SITEINFO_FILE().open();
  records::ZENTORY_FILE().open();
  // The first Enter chooses Exit, the second answers the stop prompt with continue.
  script().keys({'E', kEnter, kEnter});
  EXPECT_EQ(run(info::ORDER_MENU), runtime::kExitScriptEnded);
  const int prompt = frame_with(13, 18, std::string(13, ' ') + "'TERMINATED BY USER'");
  ASSERT_GE(prompt, 0);
  // The opening screen has to come in a later frame than the stop prompt, which shows that it was
  // reached after Exit.
  EXPECT_GT(frame_with(24, 19, "PRESS ANY KEY TO CONTINUE", prompt), prompt);
  // No other stop prompt: both files opened again without an error.
  for (std::size_t i = static_cast<std::size_t>(prompt) + 1; i < script().frames().size(); ++i) {
    EXPECT_EQ(script().frames()[i].text(10, 16, 50).find("Program Stop"), std::string::npos) << i;
  }
}

TEST_F(OrderMenuTest, F1ShowsTheOrderMenuHelp) {
  // Three parent steps lead from this source file to the project's root, where the help directory
  // is; the copy goes into the current directory.
  std::filesystem::copy_file(
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "help" /
          "ZENTORY.HLP",
      "ZENTORY.HLP");
  script().key(kF1);
  run(info::ORDER_MENU);
  EXPECT_NE(shown().text(3).find("Help - The last menu"), std::string::npos) << shown().text(3);
}

}  // namespace
}  // namespace zentory::testing
