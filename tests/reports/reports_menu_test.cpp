// The reports menu: its screen, the keys that leave it, the listing each item prints,
// and the bar coming back to the item last chosen.
#include "reports/reports_menu.h"

#include <fstream>
#include <string>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "reports/listing_fixture.h"
#include "reports/listing_samples.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using reports::REPORTS;

// The high digit of an attribute is the background and the low one the foreground. The item bar
// 0x07 is the panel's 0x70 with the two swapped, while the exit bar has colours of its own.
constexpr std::uint8_t kBase = 0x60, kSurround = 0x17, kBox = 0x67, kTitle = 0x6E, kPanel = 0x70,
                       kDateBox = 0x30, kShadow = 0x00, kItemBar = 0x07, kExitBar = 0x4E;

// Rows of items 1 to 4 (item 5 is at row 18, column 33).
constexpr int kItemRow[] = {0, 11, 12, 13, 14};

class ReportsMenuTest : public ListingTest {
 protected:
  ReportsMenuTest() {
    site(samples::kNorthwest);
    items(samples::five_items());
  }
  // True when REPORTS returned by itself rather than waiting when the script ran out.
  bool run_menu() {
    // Any exit code other than the script's end counts as returned. A false result is therefore
    // what a test expects when the menu should still be up, and shown() then holds the screen it
    // was waiting on.
    return run([] { REPORTS(); }) != runtime::kExitScriptEnded;
  }

  // The item (1..5) the bar is on, or 0.
  int bar_item() const {
    for (int item = 1; item <= 4; ++item) {
      if (shown().at(kItemRow[item], 24).attr == kItemBar) return item;
    }
    return shown().at(18, 33).attr == kExitBar ? 5 : 0;
  }
};

// ---- Layout ----

TEST_F(ReportsMenuTest, BackgroundBoxAndTitlesStandWhereTheLayoutPutsThem) {
  // No keys are scripted, so the run stops with the freshly drawn menu on the display.
  EXPECT_FALSE(run_menu());
  const auto& s = shown();

  // The blue surround and the brown page inside it.
  for (int row : {1, 2, 3, 4, 25}) EXPECT_TRUE(coloured(s, row, 1, 80, kSurround)) << row;
  // Rows 23 and 24 around the date box and its shadow.
  EXPECT_TRUE(coloured(s, 23, 1, 2, kSurround));
  // Row 23 leaves out columns 3 to 12 for the date box. Its shadow lies one column further right
  // in row 24, columns 4 to 13, so there the surround starts again at 14.
  EXPECT_TRUE(coloured(s, 23, 13, 68, kSurround));
  EXPECT_TRUE(coloured(s, 24, 1, 3, kSurround));
  EXPECT_TRUE(coloured(s, 24, 14, 67, kSurround));
  for (int row = 5; row <= 22; ++row) {
    EXPECT_TRUE(coloured(s, row, 1, 19, kSurround)) << row;
    EXPECT_TRUE(coloured(s, row, 63, 18, kSurround)) << row;
  }
  // The box fills columns 20 to 61 and its shadow is moved one row down and one column right. That
  // leaves these two corner cells, above and to the left of the shadow, in the page's own colour.
  EXPECT_TRUE(blank_area(s, 5, 62, 1, 1, kBase));
  EXPECT_TRUE(blank_area(s, 22, 20, 1, 1, kBase));

  // The box, its divider and its shadow.
  EXPECT_TRUE(shows(s, 5, 20, "\xC9" + std::string(40, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 8, 20, "\xCC" + std::string(40, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 21, 20, "\xC8" + std::string(40, '\xCD') + "\xBC"));
  // The 42 columns are the 40 of the double line and one corner or joint at each end.
  for (int row : {5, 8, 21}) EXPECT_TRUE(coloured(s, row, 20, 42, kBox)) << row;
  for (int row : {6, 7, 9, 15, 20}) {
    for (int col : {20, 61}) {
      EXPECT_TRUE(shows(s, row, col, "\xBA")) << row << "," << col;
      EXPECT_TRUE(coloured(s, row, col, 1, kBox)) << row << "," << col;
    }
  }
  // The areas are given as row, column, height and width: rows 6 to 22 beside the box, then
  // columns 21 to 62 below it. They meet in the cell at row 22, column 62.
  EXPECT_TRUE(blank_area(s, 6, 62, 17, 1, kShadow));
  EXPECT_TRUE(blank_area(s, 22, 21, 1, 42, kShadow));

  EXPECT_TRUE(shows(s, 6, 38, "ZenTory"));
  EXPECT_TRUE(coloured(s, 6, 38, 7, kTitle));
  EXPECT_TRUE(shows(s, 7, 34, "Menu of Reports"));
  EXPECT_TRUE(coloured(s, 7, 34, 15, kBase));
}

// The panel covers rows 10 to 15 and columns 23 to 58. The bar is 34 wide from column 24, which
// leaves one panel cell free on either side, and the shadow again lies one row down and one column
// right.
TEST_F(ReportsMenuTest, ItemsLieOnTheirPanelAndTodayInItsBox) {
  EXPECT_FALSE(run_menu());
  const auto& s = shown();

  struct Item {
    int row, col;
    std::string text;
  };
  const Item items[] = {{11, 24, " 1) Sort By Item Number"},
                        {12, 24, " 2) Sort By Product Name"},
                        {13, 24, " 3) Sort By Installation Location"},
                        {14, 24, " 4) Sort By Storage Location"},
                        {18, 33, " X) Exit Reports"}};
  for (const Item& i : items) EXPECT_TRUE(shows(s, i.row, i.col, i.text)) << i.text;

  // The bar starts on item 1, 34 wide in the panel's colours swapped.
  EXPECT_EQ(bar_item(), 1);
  EXPECT_TRUE(coloured(s, 11, 24, 34, kItemBar));
  EXPECT_TRUE(coloured(s, 10, 23, 36, kPanel));
  EXPECT_TRUE(coloured(s, 11, 23, 1, kPanel));
  EXPECT_TRUE(coloured(s, 11, 58, 1, kPanel));
  for (int row = 12; row <= 15; ++row) EXPECT_TRUE(coloured(s, row, 23, 36, kPanel)) << row;
  EXPECT_TRUE(blank_area(s, 11, 59, 6, 1, kShadow));
  EXPECT_TRUE(blank_area(s, 16, 24, 1, 36, kShadow));
  // The exit item off the panel, black on light grey.
  EXPECT_TRUE(coloured(s, 18, 33, 17, kPanel));

  EXPECT_TRUE(shows(s, 23, 4, " 9/30/93"));
  EXPECT_TRUE(coloured(s, 23, 4, 8, kDateBox));
  EXPECT_TRUE(blank_area(s, 24, 4, 1, 10, kShadow));
}

// The lower-case letter works as the hot key too. Item 1 has to go back to the panel's colours, or
// two bars would stand on the screen.
TEST_F(ReportsMenuTest, ExitBarIsYellowOnRed) {
  script().key('x');
  EXPECT_FALSE(run_menu());
  EXPECT_EQ(bar_item(), 5);
  EXPECT_TRUE(coloured(shown(), 18, 33, 17, kExitBar));
  EXPECT_TRUE(coloured(shown(), 11, 24, 34, kPanel));
}

// ---- Keys ----

struct LeaveCase {
  const char* name;
  std::vector<int> keys;
};

class ReportsMenuLeaves : public ReportsMenuTest,
                          public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ReportsMenuLeaves, LeavesWithNothingPrinted) {
  for (const int key : GetParam().keys) script().key(key);
  EXPECT_TRUE(run_menu());
  // Keys left over would mean that the menu had closed earlier than the case intends, for example
  // on the first Esc where that should only cancel the warning.
  EXPECT_EQ(script().keys_left(), 0u);
  EXPECT_EQ(printed(), std::nullopt);
}

// Up from item 1 wraps round to the exit item. In the two cases with the warning, Enter chooses a
// listing and brings the warning up, the next key cancels it, and only the last Esc leaves the
// menu.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReportsMenuLeaves,
    ::testing::Values(LeaveCase{"Esc", {kEsc}}, LeaveCase{"CtrlEsc", {kCtrlEsc}},
                      LeaveCase{"EnterOnExit", {kUp, kEnter}},
                      LeaveCase{"HotKeyThenEnter", {'X', kEnter}},
                      LeaveCase{"CtrlEnterOnExit", {'x', kCtrlEnter}},
                      LeaveCase{"EscOnTheWarningThenEscOnTheMenu", {kEnter, kEsc, kEsc}},
                      LeaveCase{"CtrlEscOnTheWarningThenEscOnTheMenu",
                                {'3', kEnter, kCtrlEsc, kEsc}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportsMenuTest, HotKeyMovesTheBarWithoutChoosing) {
  script().key('4');
  EXPECT_FALSE(run_menu());
  EXPECT_EQ(bar_item(), 4);
  EXPECT_EQ(printed(), std::nullopt);
}

// Item 2 is used because a menu that simply started afresh would put its bar on item 1 and go
// unnoticed there.
TEST_F(ReportsMenuTest, CancelledWarningComesBackToTheMenuOnItsItem) {
  script().keys({'2', kEnter, kEsc});
  EXPECT_FALSE(run_menu());
  EXPECT_TRUE(shows(shown(), 7, 34, "Menu of Reports"));
  EXPECT_EQ(bar_item(), 2);
  EXPECT_EQ(printed(), std::nullopt);
}

struct ItemCase {
  const char* name;
  std::vector<int> keys;  // up to and including the key that chooses
  int item;
  const char* golden;
};

class ReportsMenuPrints : public ReportsMenuTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ReportsMenuPrints, ChosenItemPrintsItsListingAndTheBarStaysOnIt) {
  for (const int key : GetParam().keys) script().key(key);
  script().key(kEnter);  // the printer warning
  // False is the wanted result: after printing, the menu is back and waiting when the script runs
  // out.
  EXPECT_FALSE(run_menu());
  EXPECT_EQ(printed(), golden(GetParam().golden));
  EXPECT_TRUE(shows(shown(), 7, 34, "Menu of Reports"));
  EXPECT_EQ(bar_item(), GetParam().item);
}

// Between them the cases choose by arrow, by hot key and by Ctrl-Enter. The last one goes up from
// item 1 to the exit item and up again to item 4.
INSTANTIATE_TEST_SUITE_P(
    Items, ReportsMenuPrints,
    ::testing::Values(ItemCase{"ItemNumber", {kEnter}, 1, "by_item.prn"},
                      ItemCase{"ProductName", {kDown, kEnter}, 2, "by_product.prn"},
                      ItemCase{"Installation", {'3', kEnter}, 3, "by_whereins.prn"},
                      ItemCase{"Storage", {'4', kCtrlEnter}, 4, "by_wheresto.prn"},
                      ItemCase{
                          "StorageFromTheTopByWrapping", {kUp, kUp, kEnter}, 4, "by_wheresto.prn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportsMenuTest, OneListingAfterAnother) {
  // Keys typed while a listing prints are thrown away: the pauses let each listing end
  // before the next keys come.
  script().keys({'2', kEnter, kEnter}).pause(1).keys({'3', kEnter, kEnter}).pause(1).key(kEsc);
  EXPECT_TRUE(run_menu());
  // The output of both listings is collected in the order they were chosen, with nothing in
  // between.
  EXPECT_EQ(printed(), golden("by_product.prn") + golden("by_whereins.prn"));
}

TEST_F(ReportsMenuTest, HelpShowsTheReportsTopic) {
  // The stream is a temporary, so the file is closed at the end of this statement and complete
  // before the menu opens it. The MAIN topic stands first, so showing simply the first topic would
  // not pass.
  std::ofstream("ZENTORY.HLP") << "help\n@topic MAIN Main menu\nNot this one.\n"
                               << "@topic REPORTS_ Reports\nPick a listing to print.\n";
  script().key(kF1);
  // Only the display matters here, so the result is not looked at. The search covers all 25 rows,
  // which keeps the place of the help window out of this test.
  run_menu();
  bool found = false;
  for (int row = 1; row <= 25; ++row) {
    found = found || shown().text(row).find("Pick a listing to print.") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zentory::testing
