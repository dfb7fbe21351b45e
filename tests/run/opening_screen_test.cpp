// The opening screen: its layout, the running clock, and the keys that leave it.
#include <set>
#include <string>
#include <vector>

#include "big_clock_glyphs.h"
#include "data/calendar.h"
#include "data/conversions.h"
#include "platform/terminal/keys.h"
#include "run/opening.h"
#include "screen_engine/screen.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

using namespace terminal;

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

bool is_opening_screen(const CellScreen& f) {
  return f.text(24, 19, 45) == "PRESS ANY KEY TO CONTINUE      ESCAPE for DOS";
}
bool is_main_menu(const CellScreen& f) {
  return f.text(6, 37, 9) == "MAIN MENU";
}

// The scripted backend, with a record of every wait for a key.
class WaitRecorder final : public Backend {
 public:
  explicit WaitRecorder(ScriptedBackend& inner) : inner_(inner) {}
  void present(const CellScreen& screen) override { inner_.present(screen); }
  int peek_key(int timeout) override {
    (timeout > 0 ? timed_waits : polls) += 1;
    longest_wait = std::max(longest_wait, timeout);
    return inner_.peek_key(timeout);
  }
  int read_key() override { return inner_.read_key(); }
  void beep() override { inner_.beep(); }
  std::int32_t today() override { return inner_.today(); }
  std::int32_t time_of_day() override { return inner_.time_of_day(); }

  long timed_waits = 0, polls = 0;
  int longest_wait = 0;

 private:
  ScriptedBackend& inner_;
};

class OpeningScreenTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    make_inventory(2);
    make_site_file({"Acme Widgets"});
    keys.set_clock(data::day_number({1993, 3, 5}), data::time_value({9, 5, 7, 0}));
    keys.set_idle_limit(100);
  }
  int first(bool (*is)(const CellScreen&), int from = 0) const {
    for (int i = from; i < static_cast<int>(frames().size()); ++i) {
      if (is(frames()[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
  }
};

TEST_F(OpeningScreenTest, ShowsEveryElementOfItsLayout) {
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitScriptEnded);  // nobody pressed a key

  const int at = first(is_opening_screen);
  ASSERT_GE(at, 0);
  const CellScreen& f = frames()[static_cast<std::size_t>(at)];
  struct Cell {
    int row, col;
    std::string text;  // empty: only the colour is checked
    std::uint8_t attr;
  };
  const std::vector<Cell> layout = {
      // The frame, with the header divided at column 20.
      {1, 1, "\xC9\xCD", 0x07},
      {1, 20, "\xCB", 0x07},
      {1, 79, "\xCD\xBB", 0x07},
      {2, 1, "\xBA", 0x07},
      {3, 20, "\xBA", 0x07},
      {4, 80, "\xBA", 0x07},
      {5, 1, "\xCC", 0x07},
      {5, 20, "\xCA", 0x07},
      {5, 80, "\xB9", 0x07},
      {14, 1, "\xBA ", 0x07},
      {14, 79, " \xBA", 0x07},
      {23, 1, "\xCC" + std::string(78, '\xCD') + "\xB9", 0x07},
      {25, 1, "\xC8" + std::string(78, '\xCD') + "\xBC", 0x07},
      // The maker's name, a black block before each word.
      {2, 2, "\xDB", 0x40},
      {2, 5, "Orivel", 0x4E},
      {2, 10, "", 0x4E},
      {2, 11, "", 0x47},
      {2, 19, "", 0x47},
      {3, 2, "\xDB", 0x70},
      {3, 5, "Data", 0x71},
      {3, 19, "", 0x71},
      {4, 2, "\xDB", 0x10},
      {4, 5, "Systems", 0x17},
      {4, 19, "", 0x17},
      {2, 22, "", 0x1B},
      {3, 49, "and", 0x1B},
      {4, 78, "", 0x1B},
      // The panel and its titles.
      {6, 3, "", 0x17},
      {22, 78, "", 0x17},
      {6, 2, " ", 0x07},
      {22, 79, " ", 0x07},
      {7, 12, "ZenTory", 0x1E},
      {7, 20, "Software Inventory Management System Version 1.00", 0x17},
      {9, 22, "Inventory Tracking and Location Module", 0x1E},
      // The clock's red box and its shadow.
      {11, 26, " \xC9", 0x4F},
      {11, 54, "\xBB ", 0x4F},
      {12, 27, "\xBA ", 0x4F},
      {15, 27, "\xC8" + std::string(26, '\xCD') + "\xBC ", 0x4F},
      {15, 26, " ", 0x4F},
      {12, 56, " ", 0x00},
      {15, 56, " ", 0x00},
      {16, 27, blanks(30), 0x00},
      {11, 56, " ", 0x17},
      {16, 26, " ", 0x17},
      {12, 29, "", 0x4E},
      {14, 52, "", 0x4E},
      // The maker's card.
      {19, 29, "O", 0x1E},
      {19, 30, "rivel", 0x17},
      {21, 61, "", 0x19},
      {21, 77, "", 0x19},
      {22, 71, "", 0x19},
      {22, 77, "", 0x19},
      // Row 24: the time, the prompt, the date.
      {24, 3, blanks(4), 0x1B},
      {24, 7, " 9:05:07", 0x1F},
      {24, 15, blanks(3), 0x1B},
      {24, 18, " PRESS ANY KEY TO CONTINUE      ESCAPE for DOS ", 0x4E},
      {24, 65, blanks(3), 0x1B},
      {24, 68, " 3/05/93", 0x1F},
      {24, 76, blanks(3), 0x1B},
      {24, 2, " ", 0x07},
      {24, 79, " ", 0x07},
  };
  for (const auto& c : layout) {
    if (!c.text.empty()) {
      EXPECT_EQ(f.text(c.row, c.col, static_cast<int>(c.text.size())), c.text)
          << "row " << c.row << " col " << c.col;
    }
    const int width = c.text.empty() ? 1 : static_cast<int>(c.text.size());
    for (int i = 0; i < width; ++i) {
      EXPECT_EQ(f.at(c.row, c.col + i).attr, c.attr) << "row " << c.row << " col " << c.col + i;
    }
  }
  // The placeholders fill their places and no more.
  EXPECT_NE(data::trim(f.text(2, 22, 57)), "");
  EXPECT_NE(data::trim(f.text(4, 22, 57)), "");
  for (int row = 20; row <= 22; ++row) EXPECT_NE(data::trim(f.text(row, 29, 30)), "") << row;
  EXPECT_NE(data::trim(f.text(21, 61, 17)), "");
  EXPECT_NE(data::trim(f.text(22, 71, 7)), "");
  EXPECT_EQ(big_clock_digits(f, 12, 29), "090507");
}

TEST_F(OpeningScreenTest, TheClockRunsAndAlwaysShowsTheTimeOfTheTimeField) {
  keys.pause(450).key('a');
  WaitRecorder recorder(keys);

  EXPECT_EQ(runtime::run_program(recorder, run::ORIVEL), runtime::kExitScriptEnded);

  std::set<std::string> times;
  for (const auto& f : frames()) {
    if (!is_opening_screen(f)) continue;
    std::string shown = f.text(24, 7, 8);  // " 9:05:07": the big clock shows 090507
    std::string digits;
    for (char c : shown) {
      if (c != ':') digits += c == ' ' ? '0' : c;
    }
    EXPECT_EQ(big_clock_digits(f, 12, 29), digits) << shown;
    times.insert(shown);
  }
  EXPECT_GE(times.size(), 4u);
  // Each pass sleeps in a wait of at most a tenth of a second, and there are no more
  // than a couple of polls per wait: at least ten passes a second, never a spin.
  EXPECT_LE(recorder.longest_wait, 10);
  EXPECT_GE(recorder.timed_waits, 45);
  EXPECT_LE(recorder.polls, 3 * recorder.timed_waits);
  EXPECT_GE(first(is_main_menu), 0);
}

TEST_F(OpeningScreenTest, AnyKeyLeadsToTheMainMenuOverTheOpeningScreen) {
  keys.key('a');
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitScriptEnded);

  const int menu = first(is_main_menu);
  ASSERT_GE(menu, 0);
  EXPECT_EQ(prompts_showing("Normal Termination By User"), 0);
  // The opening screen stays open under the menu window: its sides show beside it.
  const CellScreen& f = frames()[static_cast<std::size_t>(menu)];
  EXPECT_EQ(f.text(1, 1, 2), "\xC9\xCD");
  EXPECT_EQ(f.text(24, 3, 5), blanks(4) + " ");
  EXPECT_EQ(f.at(24, 3).attr, 0x1B);
}

struct OpeningKeys {
  std::vector<int> keys;  // typed at once, before the first pass
  bool prompt;            // the stop prompt comes up; Enter then continues
};

class OpeningKeysTest : public OpeningScreenTest,
                        public ::testing::WithParamInterface<OpeningKeys> {};

// Only the last key typed before a pass decides.
TEST_P(OpeningKeysTest, TheLastKeyDecides) {
  for (int key : GetParam().keys) keys.key(key);
  if (GetParam().prompt) keys.pause(20).key(kEnter);

  EXPECT_EQ(run(run::ORIVEL), runtime::kExitScriptEnded);

  EXPECT_EQ(prompts_showing("Normal Termination By User"), GetParam().prompt ? 1 : 0);
  EXPECT_GE(first(is_main_menu), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, OpeningKeysTest,
                         ::testing::Values(OpeningKeys{{kEsc}, true},
                                           OpeningKeys{{'a', 'b', kEsc}, true},
                                           // Enter typed with the Esc: the menu at once.
                                           OpeningKeys{{kEsc, kEnter}, false},
                                           OpeningKeys{{kEsc, 'a'}, false},
                                           OpeningKeys{{kF1, kEsc, kDown}, false}));

// The terminal sends 'a' and a lone Esc together: the Esc is still within its delay
// when the 'a' is read, and must still count as the last key typed.
TEST_F(OpeningScreenTest, ALoneEscArrivingWithAKeyIsTheLastKey) {
  keys.bytes("a\x1b").pause(20).key(kEnter);
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitScriptEnded);

  EXPECT_EQ(prompts_showing("Normal Termination By User"), 1);
  EXPECT_GT(first(is_main_menu), prompt_frame("Normal Termination By User"));
}

TEST_F(OpeningScreenTest, EscThenEnterClosesTheOpeningScreenAndGoesOnToTheMenu) {
  keys.key(kEsc).pause(20).key(kEnter);
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitScriptEnded);

  EXPECT_EQ(prompts_showing("Normal Termination By User"), 1);
  const int prompt = prompt_frame("Normal Termination By User");
  ASSERT_GE(prompt, 0);
  EXPECT_GT(first(is_main_menu), prompt);
}

TEST_F(OpeningScreenTest, EscThenEscEndsThroughTheEndProcedure) {
  keys.key(kEsc).pause(20).key(kEsc).key(kCtrlEsc);  // Ctrl-Esc ends the closing pages
  EXPECT_EQ(run(run::ORIVEL), runtime::kExitNormal);

  EXPECT_EQ(prompts_showing("Normal Termination By User"), 1);
  EXPECT_LT(first(is_main_menu), 0);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(OpeningScreenTest, EscIsEscAgainAfterTheClosingPagesTranslatedIt) {
  keys.key(kEsc).pause(20).key(kEsc).key(kCtrlEsc);  // Ctrl-Esc ends the closing pages
  EXPECT_EQ(run([] {
              screen_engine::MAP_KEY(kEsc, kEnter);
              run::ORIVEL();
            }),
            runtime::kExitNormal);
  EXPECT_EQ(prompts_showing("Normal Termination By User"), 1);
  EXPECT_LT(first(is_main_menu), 0);
}

}  // namespace
}  // namespace zentory::startup_test
