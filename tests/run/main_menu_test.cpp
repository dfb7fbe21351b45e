// The main menu driven by key scripts on real inventory files.
#include "run/main_menu.h"

#include <fstream>
#include <string>

#include "data/calendar.h"
#include "inventory_screens/inventory_fixture.h"
#include "platform/runtime/memory.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/globals.h"
#include "run/memory_line.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using run::MAIN;

// Each attribute byte holds the background in its high digit and the text colour in its low one:
// 0x30 is black on cyan, and the bar's 0x03 is the same pair swapped. The bar colours must stay
// different from kPanel and kBase, because bar_item() finds the bar by colour alone.
constexpr std::uint8_t kBase = 0x17, kBox = 0x1E, kPanel = 0x30, kShadow = 0x00, kItemBar = 0x03,
                       kExitBar = 0x4E;

// Rows of menu items 1 to 6 (item 7 is at row 19, column 33).
constexpr int kItemRow[] = {0, 9, 10, 11, 12, 13, 15};

// A test prepares the inventory file, queues keys with script(), calls run_menu() and then
// examines shown(). One test may repeat this; each call enters MAIN afresh, while the files keep
// what earlier calls stored.
class MainMenuTest : public InventoryTest {
 protected:
  // True when MAIN returned by itself rather than waiting when the script ran out.
  bool run_menu() {
    // Only the exit code is compared, so false also covers a screen opened from the menu that was
    // still waiting for a key. Tests that expect false therefore check the screen as well.
    return run([] { MAIN(); }) != runtime::kExitScriptEnded;
  }

  // The item (1..7) the bar is on, or 0.
  int bar_item() {
    // Entry 0 of kItemRow is a filler, so the item number is the index. Column 24 is where the bar
    // begins on items 1 to 6.
    for (int item = 1; item <= 6; ++item) {
      if (shown().at(kItemRow[item], 24).attr == kItemBar) return item;
    }
    // Item 7 lies outside the panel and has its own bar colour. The result 0 means no bar was
    // found, for example because another screen covers the menu.
    return shown().at(19, 33).attr == kExitBar ? 7 : 0;
  }
};

// ---- Layout ----

TEST_F(MainMenuTest, BoxTitleAndLegendStandWhereTheLayoutPutsThem) {
  items({});
  // The date is fixed because the layout below expects it as " 3/05/93", with a blank in place of
  // the leading zero.
  script().set_clock(data::day_number({1993, 3, 5}), 1);
  EXPECT_FALSE(run_menu());
  const auto& s = shown();

  // These are the double-line box characters of the PC character set. Two corners and 64 line
  // characters make 66 columns, 8 to 73, which is why the sides are looked for at columns 8 and
  // 73.
  EXPECT_TRUE(shows(s, 1, 8, "\xC9" + std::string(64, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 4, 8, "\xCC" + std::string(64, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 23, 8, "\xCC" + std::string(64, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 25, 8, "\xC8" + std::string(64, '\xCD') + "\xBC"));
  for (int row : {1, 4, 23, 25}) EXPECT_TRUE(coloured(s, row, 8, 66, kBox)) << row;
  for (int row : {2, 3, 5, 14, 22, 24}) {
    for (int col : {8, 73}) {
      EXPECT_TRUE(shows(s, row, col, "\xBA")) << row << "," << col;
      EXPECT_TRUE(coloured(s, row, col, 1, kBox));
    }
  }

  // One expected piece of text; its colour is checked over exactly the length of the text, blanks
  // included.
  struct Text {
    int row, col;
    std::string text;
    std::uint8_t colour;
  };
  const Text texts[] = {
      {2, 18, "ZenTory Software Tracking and Compliance System", kBase},
      {6, 19, " 3/05/93", kBase},
      {6, 37, "MAIN MENU", 0x3E},
      {6, 53, "    0", kPanel},
      {6, 59, "Items", kBase},
      {18, 14, "F-9", 0x0E},
      {19, 13, "Setup", 0x0E},
      {22, 11, "Available Memory:", kBase},
      {24, 10, "\x18\x19", kBase},
      {24, 14, "To Scroll", kBase},
      {24, 26, "[Enter]", kBase},
      {24, 34, "to Select", kBase},
      {24, 46, "Esc", kBase},
      {24, 50, "to Quit", kBase},
      {24, 60, "F1", kBase},
      {24, 63, "for Help", kBase},
  };
  for (const Text& t : texts) {
    EXPECT_TRUE(shows(s, t.row, t.col, t.text));
    EXPECT_TRUE(coloured(s, t.row, t.col, static_cast<int>(t.text.size()), t.colour)) << t.text;
  }
  // The maker's notice line lies inside the box.
  EXPECT_FALSE(data::trim(s.text(3, 26, 47)).empty());
  EXPECT_TRUE(coloured(s, 3, 9, 64, kBase));
}

TEST_F(MainMenuTest, ItemsLieOnTheCyanPanelWithShadowsAndTheKeyCap) {
  items({});
  run_menu();
  const auto& s = shown();
  const char* texts[] = {nullptr,
                         " 1) Track By Item Number",
                         " 2) Track by Product Name",
                         " 3) Track by Publisher",
                         " 4) Track by Installation Location",
                         " 5) Track by Disk Storage Location",
                         " 6) Print Reports"};
  for (int item = 1; item <= 6; ++item) EXPECT_TRUE(shows(s, kItemRow[item], 24, texts[item]));
  EXPECT_TRUE(shows(s, 19, 33, " X) Exit Program"));

  // Item 1 carries the bar, 35 wide; the rest of the panel is black on cyan.
  EXPECT_TRUE(coloured(s, 9, 24, 35, kItemBar));
  // Row 9 is left out because the bar covers columns 24 to 58 of it. The panel spans 23 to 59, so
  // one panel-coloured cell must remain on each side of the bar, and the next two checks look for
  // them.
  for (int row : {8, 10, 11, 12, 13, 14, 15, 16})
    EXPECT_TRUE(coloured(s, row, 23, 37, kPanel)) << row;
  EXPECT_TRUE(coloured(s, 9, 23, 1, kPanel));
  EXPECT_TRUE(coloured(s, 9, 59, 1, kPanel));
  // The shadow is the panel moved one row down and one column right: column 60 on rows 9 to 17,
  // and row 17 from column 24 to 60. The cells at row 8, column 60 and row 17, column 23 therefore
  // keep the base colour.
  for (int row = 9; row <= 17; ++row) EXPECT_TRUE(coloured(s, row, 60, 1, kShadow)) << row;
  EXPECT_TRUE(coloured(s, 17, 24, 37, kShadow));
  EXPECT_TRUE(coloured(s, 8, 60, 1, kBase));
  EXPECT_TRUE(coloured(s, 17, 23, 1, kBase));

  // The F-9 key cap: black on brown with its own shadow.
  EXPECT_TRUE(coloured(s, 17, 11, 9, 0x60));
  // Only three columns are checked here, since the "F-9" text starts at column 14 in another
  // colour.
  EXPECT_TRUE(coloured(s, 18, 11, 3, 0x60));
  EXPECT_TRUE(coloured(s, 20, 11, 9, 0x60));
  for (int row = 18; row <= 21; ++row) EXPECT_TRUE(coloured(s, row, 20, 1, kShadow)) << row;
  EXPECT_TRUE(coloured(s, 21, 12, 9, kShadow));
  // Item 7 without the bar shows in the base colour.
  EXPECT_TRUE(coloured(s, 19, 33, 17, kBase));
}

TEST_F(MainMenuTest, ItemCountShowsTheRecordsInTheFile) {
  numbered_items(1, 12);
  run_menu();
  EXPECT_TRUE(shows(shown(), 6, 53, "   12"));
}

// The amount of free memory depends on the machine, so the test checks the form of the figure and
// not its value.
TEST_F(MainMenuTest, MemoryLineShowsTheFreeMemoryInKilobytes) {
  items({});
  run_menu();
  const std::string line = shown().text(22, 29, 40);
  // A figure (digits and grouping commas, no leading blank), then the text whole.
  const std::size_t k = line.find("K Total Conventional and Virtual");
  ASSERT_NE(k, std::string::npos) << line;
  ASSERT_GT(k, 0u) << line;
  EXPECT_NE(line[0], '0') << line;
  // The first character that is neither digit nor comma must be the K itself, so no blank can
  // stand before or inside the figure.
  EXPECT_EQ(line.find_first_not_of("0123456789,"), k) << line;
  EXPECT_TRUE(coloured(shown(), 22, 29, 40, kBase));
}

// Part kilobytes are dropped: 1023 bytes over 512K still give 512K. Zero gives no digit at all, so
// the line starts with the K.
TEST(MemoryLine, FigureIsInKilobytesWithoutBlanksBeforeTheText) {
  EXPECT_EQ(run::memory_line(512 * 1024), "512K Total Conventional and Virtual ");
  EXPECT_EQ(run::memory_line(512 * 1024 + 1023), "512K Total Conventional and Virtual ");
  EXPECT_EQ(run::memory_line(1234567LL * 1024), "1,234,567K Total Conventional and Virtual ");
  EXPECT_EQ(run::memory_line(0), "K Total Conventional and Virtual ");
}

TEST(MemoryQuery, FigureFitsTheMemoryPicture) {
  const std::int64_t free = runtime::free_memory_bytes();
  EXPECT_GT(free, 0);
  // The text after the figure takes 33 characters, so "999,999" fills the 40 columns exactly. A
  // seven-digit figure with its two commas would need 42.
  EXPECT_LE(free / 1024, 999'999);
  EXPECT_LE(run::memory_line(free).size(), 40u);
}

// ---- Moving the bar ----

struct BarCase {
  // The name becomes part of the test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::vector<int> keys;
  int bar;
};

class MainMenuBarTest : public MainMenuTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(MainMenuBarTest, KeysMoveTheBarWithoutChoosing) {
  items({});
  for (int key : GetParam().keys) script().key(key);
  EXPECT_FALSE(run_menu());
  // The bar must still be visible on the expected item; this is what shows that no key opened
  // another screen.
  EXPECT_EQ(bar_item(), GetParam().bar);
}

// The last case needs all three keys: End goes to item 7, Home to item 1 and Down to item 2. If
// Home did nothing, Down would wrap from 7 to 1 and the case would fail.
INSTANTIATE_TEST_SUITE_P(Menu, MainMenuBarTest,
                         ::testing::Values(BarCase{"StartsOnItemOne", {}, 1},
                                           BarCase{"DownMoves", {kDown, kDown}, 3},
                                           BarCase{"UpFromTheTopWrapsToExit", {kUp}, 7},
                                           BarCase{"DownFromExitWrapsToTheTop", {kUp, kDown}, 1},
                                           BarCase{"DigitMovesToItsItem", {'5'}, 5},
                                           BarCase{"UpperCaseX", {'X'}, 7},
                                           BarCase{"LowerCaseX", {'x'}, 7},
                                           BarCase{"HomeAndEnd", {kEnd, kHome, kDown}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Leaving ----

TEST_F(MainMenuTest, EscCtrlEscAndExitLeave) {
  items({});
  // The last two scripts reach item 7 first, by its letter or by wrapping upwards from item 1, and
  // then choose it with Enter or Ctrl-Enter.
  for (const std::vector<int>& keys :
       {std::vector<int>{kEsc}, {kDown, kCtrlEsc}, {'x', kEnter}, {kUp, kCtrlEnter}}) {
    for (int key : keys) script().key(key);
    EXPECT_TRUE(run_menu()) << keys.front();
    // A key left over would mean the menu left too early, and it would also spill into the next
    // script of this loop.
    EXPECT_TRUE(script().script_empty());
  }
}

// ---- Calling the screens ----

struct CallCase {
  const char* name;
  std::vector<int> keys;
  // The titles all stand on row 3 but start at different columns.
  int title_col;
  const char* title;
};

class MainMenuCallTest : public MainMenuTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(MainMenuCallTest, ChosenItemOpensItsLocateScreen) {
  numbered_items(1, 3);
  for (int key : GetParam().keys) script().key(key);
  // The script ends while the locate screen waits for a key, so that screen is the last one shown.
  EXPECT_FALSE(run_menu());
  EXPECT_TRUE(shows(shown(), 3, GetParam().title_col, GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Items, MainMenuCallTest,
    ::testing::Values(CallCase{"EnterOnItemOne", {kEnter}, 24, "Locate By Item Number"},
                      CallCase{"CtrlEnterChoosesTheHighlightedItem",
                               {'2', kCtrlEnter},
                               11,
                               "Locate By Product Name"},
                      CallCase{"Three", {'3', kEnter}, 12, "Locate By Publisher"},
                      CallCase{"Four", {'4', kEnter}, 6, "Locate By Installation Location"},
                      CallCase{"Five", {'5', kEnter}, 6, "Locate By Disk Storage Location"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, AfterALocateScreenTheMenuComesBackRefreshedWithTheBarOnItsItem) {
  numbered_items(1, 3);
  // Item 1, add an item there and leave it with Ctrl-Esc; item 4, leave it with Esc.
  script().key(kEnter).key(kIns).type("Added").key(kCtrlEnter).key(kCtrlEsc);
  EXPECT_FALSE(run_menu());
  // The count was 3 when the menu opened; 4 shows that it is read again after the locate screen
  // closes.
  EXPECT_TRUE(shows(shown(), 6, 53, "    4"));
  EXPECT_EQ(bar_item(), 1);

  for (int item : {4, 5, 2}) {
    script().key('0' + item).key(kEnter).key(kEsc);
    EXPECT_FALSE(run_menu()) << item;
    EXPECT_EQ(bar_item(), item);
  }
}

TEST_F(MainMenuTest, EmptyInventoryOpensTheFormAndCancellingComesBackToTheMenu) {
  items({});
  script().key(kEnter);
  EXPECT_FALSE(run_menu());
  EXPECT_TRUE(shows(shown(), 2, 16, "   1"));
  EXPECT_TRUE(shows(shown(), 3, 26, "     Record will be Added     "));

  // This is a second start of the menu: Enter opens the form again and Ctrl-Esc cancels it. The
  // item number 1 offered by the form must not leave a record behind.
  script().keys({kEnter, kCtrlEsc});
  EXPECT_FALSE(run_menu());
  EXPECT_TRUE(shows(shown(), 6, 37, "MAIN MENU"));
  EXPECT_EQ(bar_item(), 1);
  EXPECT_TRUE(stored().empty());
}

TEST_F(MainMenuTest, CtrlEnterOnItemSixOpensTheReportsMenu) {
  items({});
  script().key('6').key(kCtrlEnter);
  EXPECT_FALSE(run_menu());
  EXPECT_TRUE(shows(shown(), 7, 34, "Menu of Reports"));
}

TEST_F(MainMenuTest, ReportsAndSetupComeBackWithTheBarWhereItWas) {
  items({});
  script().key('6').key(kEnter).key(kCtrlEsc);
  EXPECT_FALSE(run_menu());
  EXPECT_EQ(bar_item(), 6);

  for (int item : {1, 3, 7}) {
    // F9, then Esc on the setup introduction's prompt.
    script().key(item == 7 ? 'x' : '0' + item).key(kF9).key(kEsc);
    EXPECT_FALSE(run_menu()) << item;
    EXPECT_EQ(bar_item(), item);
    EXPECT_TRUE(shows(shown(), 6, 37, "MAIN MENU"));
  }
}

TEST_F(MainMenuTest, SetupLeavesActionAsItWas) {
  items({});
  auto& site = records::SITEINFO_FILE();
  // A site record is stored and the files are reset beforehand, so that the setup form finds an
  // existing record to rewrite.
  site.create();
  site.add();
  site.close();
  records::reset_files();
  // F9, Enter on the introduction, Ctrl-Enter on the site form: the record is written
  // and the form reports back through ACTION.
  script().keys({'2', kF9, kEnter, kCtrlEnter});
  // MAIN is called directly instead of through run_menu() because ACTION has to be set inside the
  // same run, just before the menu starts.
  EXPECT_FALSE(run([] {
                 records::ACTION = 5;
                 MAIN();
               }) != runtime::kExitScriptEnded);
  EXPECT_EQ(records::ACTION, 5);
  EXPECT_EQ(bar_item(), 2);
}

TEST_F(MainMenuTest, HelpShowsTheMainTopic) {
  items({});
  // The temporary stream is destroyed at the end of this statement, which closes the file, so the
  // whole text is on disk before MAIN can read it.
  std::ofstream("ZENTORY.HLP") << "help\n@topic MAIN Main menu\nPick what to do here.\n";
  script().key(kF1);
  run_menu();
  bool found = false;
  // Every row is searched, so the test does not depend on where the help window places its text.
  for (int row = 1; row <= 25; ++row) {
    found = found || shown().text(row).find("Pick what to do here.") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zentory::testing
