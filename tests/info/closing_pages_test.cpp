// The closing and information pages: the common layout of every page, and the page loop
// that links them through ACTION.
#include <string>
#include <vector>

#include "data/calendar.h"
#include "info/closing.h"
#include "platform/terminal/keys.h"
#include "records/globals.h"
#include "run/opening.h"
#include "screen_engine/screen.h"
#include "setup/site_fixture.h"

namespace zentory::testing {
namespace {

using namespace terminal;

// PC text attributes: the high hex digit is the background and the low one the foreground, so 0x1E
// is yellow (E) on blue (1) and 0x71 is blue (1) on grey (7).
constexpr std::uint8_t kBase = 0x1B, kTitle = 0x1E, kBlueOnGrey = 0x71, kBlackOnGrey = 0x70;

// What identifies each page on the display: its prompt on row 24.
struct Prompt {
  // Counted from 1, like the rows and columns throughout these tests; the display runs to column
  // 80.
  int col;
  std::string text;
};
// The blanks at both ends belong to the prompt: the colour check covers the whole length, here 36
// cells from column 23 to 58.
const Prompt kClosingPrompt{23, " Press [ENTER] For More Information "};
const Prompt kClosing2Prompt{22, " Press [ENTER] For the License Terms "};
const Prompt kLicensePrompt{21, " Press [ENTER] To Find Out How to Order "};
const Prompt kClosing3Prompt{18, " Press [Enter] For The Last of the Propaganda "};
const Prompt kAboutMePrompt{23, " Press [ENTER] to Return to Previous "};
// Differs from the prompt above only in the capital T of "To". Both stand at column 23, so the
// exact, case-sensitive comparison is all that tells the two pages apart.
const Prompt kAboutOrivelPrompt{23, " Press [ENTER] To Return to Previous "};

bool showing(const terminal::CellScreen& s, const Prompt& p) {
  return s.text(24, p.col, static_cast<int>(p.text.size())) == p.text;
}
bool order_menu_showing(const terminal::CellScreen& s) {
  return s.text(9, 37, 8) == "At Last!";
}
bool printer_warning_showing(const terminal::CellScreen& s) {
  return s.text(8, 32, 17) == "A T T E N T I O N";
}

// Adds to the site fixture a way to turn the captured frames into the list of pages the user went
// through.
class ClosingPagesTest : public SiteTest {
 protected:
  // The pages shown, in order, each counted once for every time it came up.
  std::vector<std::string> pages_seen() {
    // Pairs each prompt with the name the tests expect. The order menu and the printer warning
    // have no entry because they are recognised by their own headings.
    const std::pair<const Prompt*, const char*> pages[] = {
        {&kClosingPrompt, "CLOSING"},  {&kClosing2Prompt, "CLOSING_2"},
        {&kLicensePrompt, "LICENSE"},  {&kClosing3Prompt, "CLOSING_3"},
        {&kAboutMePrompt, "ABOUT_ME"}, {&kAboutOrivelPrompt, "ABOUT_ORIVEL"}};
    std::vector<std::string> seen;
    std::string last;
    for (const auto& f : script().frames()) {
      // Stays empty for a frame that shows no known page, such as another screen or a half-built
      // one.
      std::string now;
      for (const auto& [prompt, name] : pages) {
        if (showing(f, *prompt)) now = name;
      }
      // These two tests come after the prompts so that they win when a menu or a warning stands
      // over a page whose prompt is still visible; the warning, tested last, also wins over the
      // menu.
      if (order_menu_showing(f)) now = "ORDER_MENU";
      if (printer_warning_showing(f)) now = "CONFIRM";
      // Repeated frames of one page collapse into one entry. Unknown frames leave `last` alone, so
      // CLOSING, unknown, CLOSING counts once, while CLOSING_2, LICENSE, CLOSING_2 gives three
      // entries.
      if (!now.empty() && now != last) seen.push_back(now);
      if (!now.empty()) last = now;
    }
    return seen;
  }
};

// ---- The common layout ----

struct PageCase {
  const char* name;
  void (*procedure)();
  const char* subtitle;  // nullptr: the page's own, only checked for being there
  Prompt prompt;
  std::uint8_t prompt_colour;
  // True if the title bar shows the date at columns 65-75; otherwise its right-hand compartment
  // must be blank.
  bool dated;
};

class PageLayout : public ClosingPagesTest, public ::testing::WithParamInterface<PageCase> {};

// Builds a full 80-column row: 1 + 20 + 1 + 37 + 1 + 19 + 1. The dividers therefore fall on
// columns 22 and 60, where the upright lines of the title bar are checked.
std::string frame_row(char left, char divider, char right) {
  return std::string(1, left) + std::string(20, '\xCD') + divider + std::string(37, '\xCD') +
         divider + std::string(19, '\xCD') + right;
}

TEST_P(PageLayout, FrameTitleBarPromptAndDateStandWhereTheyBelong) {
  const PageCase& c = GetParam();
  // No key is scripted, so the page draws itself, asks for a key and the run ends there; the last
  // screen is the finished page.
  EXPECT_EQ(run(c.procedure), runtime::kExitScriptEnded);  // waiting on its prompt
  const auto& s = shown();

  // The bytes are code page 437 double-line box characters: corners and a downward branch on row
  // 1, side joints and an upward branch on row 4.
  EXPECT_TRUE(shows(s, 1, 1, frame_row('\xC9', '\xCB', '\xBB')));
  EXPECT_TRUE(shows(s, 4, 1, frame_row('\xCC', '\xCA', '\xB9')));
  for (int row : {2, 3}) {
    for (int col : {1, 22, 60, 80}) EXPECT_TRUE(shows(s, row, col, "\xBA")) << row << "," << col;
  }
  for (int row = 5; row <= 22; ++row) {
    EXPECT_TRUE(shows(s, row, 1, "\xBA")) << row;
    EXPECT_TRUE(shows(s, row, 80, "\xBA")) << row;
  }
  EXPECT_TRUE(shows(s, 23, 1, "\xCC" + std::string(78, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 24, 1, "\xBA"));
  EXPECT_TRUE(shows(s, 24, 80, "\xBA"));
  EXPECT_TRUE(shows(s, 25, 1, "\xC8" + std::string(78, '\xCD') + "\xBC"));
  for (int row : {1, 4, 23, 25}) EXPECT_TRUE(coloured(s, row, 1, 80, kBase)) << row;

  // The maker's name and the subtitle centred in columns 24-58, yellow on blue.
  EXPECT_TRUE(shows(s, 2, 24, std::string(8, ' ') + "Orivel Data Systems" + std::string(8, ' ')));
  EXPECT_TRUE(coloured(s, 2, 24, 35, kTitle));
  const std::string subtitle = s.text(3, 24, 35);
  if (c.subtitle != nullptr) {
    const std::string expected(c.subtitle);
    // The + 1 puts an odd spare blank on the left. A 20-character subtitle would get 8 blanks
    // before and 7 after; the 23 characters of "Technology  Consultants" get 6 on each side, and a
    // 35-character one gets none.
    const std::size_t lead = (35 - expected.size() + 1) / 2;
    EXPECT_EQ(subtitle,
              std::string(lead, ' ') + expected + std::string(35 - lead - expected.size(), ' '));
  } else {
    const std::size_t first = subtitle.find_first_not_of(' ');
    // Must stop the test here: with an all-blank subtitle both searches give npos and the length
    // below would mean nothing.
    ASSERT_NE(first, std::string::npos);
    const std::size_t length = subtitle.find_last_not_of(' ') - first + 1;
    // `first` counts from 0, so it equals the number of leading blanks and follows the same
    // rounding as the lead above.
    EXPECT_EQ(first, (35 - length + 1) / 2) << subtitle;
  }
  EXPECT_TRUE(coloured(s, 3, 24, 35, kTitle));

  if (c.dated) {
    EXPECT_TRUE(shows(s, 2, 65, "SEP 30,1993"));
    EXPECT_TRUE(coloured(s, 2, 65, 11, kTitle));
  } else {
    EXPECT_TRUE(blank_area(s, 2, 61, 2, 19, kBase));
  }
  EXPECT_TRUE(blank_area(s, 2, 2, 2, 20, kBase));

  EXPECT_TRUE(showing(s, c.prompt)) << s.text(24);
  EXPECT_TRUE(
      coloured(s, 24, c.prompt.col, static_cast<int>(c.prompt.text.size()), c.prompt_colour));
  // The cells from column 2 up to the one before the prompt keep the frame colour. For a prompt at
  // column 23 that is 21 cells, columns 2-22.
  EXPECT_TRUE(coloured(s, 24, 2, c.prompt.col - 2, kBase));

  // The body says something.
  int filled_rows = 0;
  for (int row = 5; row <= 22; ++row) {
    filled_rows += s.text(row, 2, 78) != std::string(78, ' ') ? 1 : 0;
  }
  EXPECT_GE(filled_rows, 5);
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageLayout,
    ::testing::Values(
        PageCase{"CLOSING", info::CLOSING, "ZenTory Software Inventory Database", kClosingPrompt,
                 kBlueOnGrey, true},
        PageCase{"CLOSING_2", info::CLOSING_2, nullptr, kClosing2Prompt, kBlueOnGrey, true},
        PageCase{"LICENSE", info::LICENSE, nullptr, kLicensePrompt, kBlueOnGrey, false},
        PageCase{"CLOSING_3", info::CLOSING_3, "ZenTory Software Inventory Database",
                 kClosing3Prompt, kBlackOnGrey, false},
        PageCase{"ABOUT_ME", info::ABOUT_ME, "Technology  Consultants", kAboutMePrompt, kBlueOnGrey,
                 false},
        PageCase{"ABOUT_ORIVEL", info::ABOUT_ORIVEL, "Pinecrow Software", kAboutOrivelPrompt,
                 kBlueOnGrey, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosingPagesTest, TheAddressOnTheOrderingPageIsInAYellowOnBrownBoxWithAShadow) {
  run(info::CLOSING_3);
  const auto& s = shown();
  int brown = 0, shadow = 0, address_row = 0;
  for (int row = 5; row <= 22; ++row) {
    for (int col = 2; col <= 79; ++col) {
      const std::uint8_t attr = s.at(row, col).attr;
      if (attr == 0x6E) {
        ++brown;
        EXPECT_TRUE(row >= 14 && row <= 20) << row << "," << col;
      } else if (attr == 0x00) {
        // Black on black: the cells of the shadow.
        ++shadow;
        EXPECT_TRUE(row >= 14 && row <= 20) << row << "," << col;
      }
    }
    const std::size_t at = s.text(row).find("Orivel Data Systems");
    // find() counts from 0 and at() from 1, hence the + 1. Asking for the box's colour keeps a
    // mention of the name in the plain body text from counting.
    if (at != std::string::npos && s.at(row, static_cast<int>(at) + 1).attr == 0x6E)
      address_row = row;
  }
  EXPECT_GT(brown, 0);
  EXPECT_GT(shadow, 0);
  // Strictly inside rows 14-20, so the name is not on the outermost rows of the box. If it was not
  // found, the row is still 0 and this fails.
  EXPECT_GT(address_row, 14);
  EXPECT_LT(address_row, 20);
}

// ---- The page loop ----

TEST_F(ClosingPagesTest, EscRepeatedlyFromTheMainMenuWalksEveryPageAndChoosesTheFirstItem) {
  site_file({.company = "Acme Widgets"});
  // The opening screen's key, then Esc and Esc again: out of the main menu, through the
  // four pages (Esc is delivered as Enter there), and on the order menu.
  script().key('a').pause(20).keys({kEsc, kEsc, kEsc, kEsc, kEsc, kEsc});
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitScriptEnded);
  EXPECT_EQ(pages_seen(), (std::vector<std::string>{"CLOSING", "CLOSING_2", "LICENSE", "CLOSING_3",
                                                    "ORDER_MENU", "CONFIRM"}));
  EXPECT_TRUE(printer_warning_showing(shown()));
  // All six Escs were used: one to leave the main menu, four for the pages and one to choose the
  // menu's first item. The warning is then left waiting for a key.
  EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(ClosingPagesTest, QuittingAStopPromptRunsTheClosingPagesOnceAndExitThenQuitEndsWithZero) {
  site_file({.company = "Acme Widgets"});
  // Esc on the opening screen and quit in its prompt: the closing pages follow. Through
  // them to the order menu, Exit, and quit in that prompt: the program ends at once.
  script().key(kEsc).pause(20).key(kEsc);
  // Four Enters pass the pages, 'E' moves to Exit, Enter chooses it, and Esc quits in the prompt.
  // A second round of closing pages would show up as more entries below.
  script().keys({kEnter, kEnter, kEnter, kEnter, 'E', kEnter, kEsc});
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitNormal);
  EXPECT_EQ(pages_seen(), (std::vector<std::string>{"CLOSING", "CLOSING_2", "LICENSE", "CLOSING_3",
                                                    "ORDER_MENU"}));
  EXPECT_GE(frame_with(13, 18, std::string(13, ' ') + "'TERMINATED BY USER'"), 0);
  EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(ClosingPagesTest, KeysThatAreNotEnterBeepAndThePageStays) {
  // The cast gives the list a single element type; a char among ints would not compile here.
  for (int key : {static_cast<int>('x'), kDown, kPgDn, kF9, kTab}) {
    script().key(key);
    EXPECT_EQ(run(info::CLOSING), runtime::kExitScriptEnded) << key;
    EXPECT_EQ(beeps(), 1) << key;
    EXPECT_EQ(pages_seen(), std::vector<std::string>{"CLOSING"}) << key;
    EXPECT_TRUE(showing(shown(), kClosingPrompt)) << key;
    // A new backend drops the frames and beeps of the key before, which would otherwise be counted
    // again. It also loses the clock, so that is set once more, and the screen layer starts
    // afresh.
    script() = terminal::ScriptedBackend();
    script().set_clock(data::day_number(kToday), 1);
    screen_engine::reset_screen_layer();
  }
}

TEST_F(ClosingPagesTest, CtrlEnterMovesOnAsEnterDoes) {
  script().key(kCtrlEnter);
  run(info::CLOSING);
  EXPECT_EQ(pages_seen(), (std::vector<std::string>{"CLOSING", "CLOSING_2"}));
}

TEST_F(ClosingPagesTest, CtrlEscOnTheLicenseShowsThePageBeforeWithItsPromptAgain) {
  script().keys({kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(run(info::CLOSING), runtime::kExitScriptEnded);
  EXPECT_EQ(pages_seen(),
            (std::vector<std::string>{"CLOSING", "CLOSING_2", "LICENSE", "CLOSING_2"}));
  EXPECT_TRUE(showing(shown(), kClosing2Prompt));
  EXPECT_TRUE(shows(shown(), 2, 65, "SEP 30,1993"));
  EXPECT_EQ(records::ACTION, 2);

  // The prompt is live again: Enter goes on to the license once more.
  records::ACTION = 0;
  script().keys({kEnter, kEnter, kCtrlEsc, kEnter});
  run(info::CLOSING);
  // Only the last screen is looked at, since the backend still holds the frames of the first run.
  EXPECT_TRUE(showing(shown(), kLicensePrompt));
}

TEST_F(ClosingPagesTest, CtrlEscOnTheFirstPageEndsAtOnceAndLeavesActionAlone) {
  // A value no other test here uses, so that any write to ACTION by the page would be noticed.
  records::ACTION = 5;
  script().key(kCtrlEsc);
  EXPECT_EQ(run(info::CLOSING), runtime::kExitNormal);
  EXPECT_EQ(records::ACTION, 5);
  EXPECT_EQ(pages_seen(), std::vector<std::string>{"CLOSING"});
}

TEST_F(ClosingPagesTest, ActionThreeEndsTheSequenceAtTheFirstPage) {
  records::ACTION = 3;
  script().key(kEnter);
  EXPECT_EQ(run(info::CLOSING), runtime::kExitNormal);
  EXPECT_EQ(pages_seen(), std::vector<std::string>{"CLOSING"});
  EXPECT_EQ(records::ACTION, 0);
}

TEST_F(ClosingPagesTest, TheEscToEnterMappingOutlivesTheFirstPage) {
  int after_closing = 0;
  // Ctrl-Esc ends the page; the Esc is left for the READ_KEY after it, which must still deliver it
  // as Enter.
  script().keys({kCtrlEsc, kEsc});
  run([&after_closing] {
    info::CLOSING();
    after_closing = screen_engine::READ_KEY();
  });
  EXPECT_EQ(after_closing, kEnter);
}

TEST_F(ClosingPagesTest, AFinishedAboutPageUnwindsTheWholeChain) {
  // To the order menu, the second item (A), its page passed, then leave the menu.
  script().keys({kEnter, kEnter, kEnter, kEnter, 'A', kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(run(info::CLOSING), runtime::kExitNormal);
  EXPECT_EQ(pages_seen(), (std::vector<std::string>{"CLOSING", "CLOSING_2", "LICENSE", "CLOSING_3",
                                                    "ORDER_MENU", "ABOUT_ORIVEL", "ORDER_MENU"}));
  // Passing the about page set ACTION to 0, which is why leaving the menu ends the run here
  // instead of showing the ordering page again, as the next test has it.
  EXPECT_EQ(records::ACTION, 0);
  EXPECT_EQ(script().keys_left(), 0u);
}

TEST_F(ClosingPagesTest, LeavingTheOrderMenuBeforeAnythingFinishedShowsTheOrderingPageAgain) {
  script().keys({kEnter, kEnter, kEnter, kEnter, kCtrlEsc});
  EXPECT_EQ(run(info::CLOSING), runtime::kExitScriptEnded);
  EXPECT_TRUE(showing(shown(), kClosing3Prompt));
  EXPECT_EQ(records::ACTION, 2);
}

TEST_F(ClosingPagesTest, AfterTheWarningIsCancelledEscBacksOutOfTheMenuAndThePages) {
  site_in_memory({.company = "Acme Widgets"});
  // Order menu, its first item, Esc on the warning; then Esc out of the menu and out of
  // the ordering page.
  script().keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEsc, kEsc, kEsc});
  EXPECT_EQ(run(info::CLOSING), runtime::kExitScriptEnded);
  EXPECT_EQ(pages_seen(),
            (std::vector<std::string>{"CLOSING", "CLOSING_2", "LICENSE", "CLOSING_3", "ORDER_MENU",
                                      "CONFIRM", "ORDER_MENU", "CLOSING_3", "LICENSE"}));
  EXPECT_FALSE(printed().has_value());
  EXPECT_EQ(records::ACTION, 2);
}

TEST_F(ClosingPagesTest, AConfirmedOrderFormEndsTheSequenceWhenTheMenuIsLeft) {
  site_in_memory({.company = "Acme Widgets"});
  // The sixth Enter confirms the warning; the pause holds Ctrl-Esc back until the form is printed,
  // so that it reaches the menu.
  script().keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter}).pause(10).key(kCtrlEsc);
  EXPECT_EQ(run(info::CLOSING), runtime::kExitNormal);
  EXPECT_TRUE(printed().has_value());
  EXPECT_EQ(records::ACTION, 0);
}

TEST_F(ClosingPagesTest, TheDateIsTodaysEachTimeThePageWaits) {
  // A second before midnight; the letter comes after midnight, the page waits again.
  script().set_clock(data::day_number(kToday), 8640000 - 99);
  script().pause(200).key('x');
  run(info::CLOSING);
  // The day is padded to two places, so the date keeps its width of 11.
  EXPECT_TRUE(shows(shown(), 2, 65, "OCT  1,1993"));
}

TEST_F(ClosingPagesTest, AboutPagesPassedSetActionToZero) {
  for (void (*page)() : {info::ABOUT_ME, info::ABOUT_ORIVEL}) {
    // Starts from something other than 0 on each round, so that the 0 below can only come from the
    // page.
    records::ACTION = 2;
    script().key(kEnter);
    EXPECT_EQ(run(page), runtime::kExitNormal);
    EXPECT_EQ(records::ACTION, 0);
  }
}

}  // namespace
}  // namespace zentory::testing
