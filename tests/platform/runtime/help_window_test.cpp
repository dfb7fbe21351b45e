/*
 * Runs the help window inside a whole program run on the scripted backend. A test writes a help
 * file, queues the keys, lets show() open the window over a patterned display, and then examines
 * the recorded frames, the beeps and the display left behind. Keys must be queued before the run
 * starts, because the window reads them while it is open. The fixture makes a temporary directory
 * current and empties PATH, so each test decides which help file can be found.
 */
#include "platform/runtime/help_window.h"

#include <stdlib.h>

#include <string>

#include "platform/runtime/run_control.h"
#include "run_fixture.h"
#include "temp_directory.h"

namespace zentory::runtime::testing {
namespace {

using terminal::kEnter;
using terminal::kEsc;

// Text rows 4 to 21 lie between the borders on rows 3 and 22, so 18 lines fit on a page.
constexpr int kTextRow = 4, kTextCol = 7, kTextRows = 18;
constexpr int kTopRow = 3, kBottomRow = 22, kArrowCol = 74;

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(100 + i).substr(1) + "\n";
  return text;
}

// LONG has more lines than fit on a page, for scrolling; KEYS is the topic that F1 switches to.
const std::string kHelp =
    "Description.\n"
    "@topic MAIN Main menu\n"
    "First line of MAIN.\n"
    "Second line.\n"
    "@topic LONG\n" +
    numbered_lines(40) +
    "@topic KEYS Keys\n"
    "Esc closes.\n";

class HelpWindowTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    dir_.enter();
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    if (const char* path = getenv("PATH")) saved_path_ = path;
    setenv("PATH", "", 1);  // nothing but the test's directory is searched
  }
  // The environment is shared by the whole process, so later tests would otherwise search an empty
  // PATH.
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  void write_help(const std::string& text, const char* name = "ZENTORY.HLP") {
    dir_.write(name, text);
  }

  // Runs show_help(topic) over a patterned display; `beneath_` is that display.
  static inline std::string topic_;
  // Static because run() takes a plain function: the lambda in show() can't capture, so the topic
  // goes in and the two screens come out through these members.
  static inline terminal::CellScreen beneath_, after_;
  int show(std::string topic) {
    topic_ = std::move(topic);
    return run([] {
      auto& screen = display();
      for (int row = 1; row <= terminal::kRows; ++row) {
        // Each row gets its own letter, 'b' in row 1, 'c' in row 2 and so on, so a row restored in
        // the wrong place shows up in the comparison.
        screen.put_text(row, 1, std::string(terminal::kCols, static_cast<char>('a' + row)), 0x17);
      }
      beneath_ = screen;
      show_help(topic_);
      after_ = display();
    });
  }

  // The last frame presented while the window was open.
  const terminal::CellScreen& last_window_frame() const {
    // Closing the window presents the restored display as the final frame, so the window is in the
    // one before it. With fewer than two frames the test is marked as failed and the current frame
    // is returned, which keeps the reference valid.
    const auto& frames = keys_.frames();
    EXPECT_GE(frames.size(), 2U);
    return frames.size() >= 2 ? frames[frames.size() - 2] : keys_.frame();
  }

  TempDirectory dir_;
  std::string saved_path_;
};

TEST_F(HelpWindowTest, ShowsTheTopicAndRestoresTheDisplayOnClosing) {
  write_help(kHelp);
  for (int close : {kEsc, kEnter}) {
    // A new backend drops the frames, so frame_showing() can't find the window of the previous
    // round.
    keys_ = terminal::ScriptedBackend();
    keys_.key(close);
    EXPECT_EQ(show("main"), kExitNormal);
    const auto* window = frame_showing("First line of MAIN.");
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->text(kTopRow).find(" Help - Main menu "), std::string::npos);
    EXPECT_EQ(window->text(kTextRow, kTextCol, 19), "First line of MAIN.");
    EXPECT_EQ(window->text(kTextRow + 1, kTextCol, 12), "Second line.");
    EXPECT_EQ(window->at(kTopRow, 5).ch, 0xC9);
    EXPECT_EQ(window->at(kBottomRow, 76).ch, 0xBC);
    EXPECT_EQ(window->text(2), beneath_.text(2));  // nothing outside the window
    EXPECT_EQ(window->text(23), beneath_.text(23));
    // Both are needed: after_ is the display in memory, while the backend's frame is what was last
    // presented to the user.
    EXPECT_EQ(after_, beneath_);
    EXPECT_EQ(keys_.frame(), beneath_);
    EXPECT_EQ(keys_.beeps(), 0);
  }
}

TEST_F(HelpWindowTest, Scrolling) {
  write_help(kHelp);
  struct Case {
    std::vector<int> keys;
    int first_line;  // shown on the first text row
  };
  using namespace terminal;
  // With 40 lines and 18 rows the last possible first line is 40 - 18 + 1 = 23. Two PgDn would
  // reach 1 + 18 + 18 = 37 and are held at 23; End and PgUp give 23 - 18 = 5, and another PgUp is
  // held at 1.
  const Case cases[] = {
      {{}, 1},
      {{kDown}, 2},
      {{kDown, kDown, kUp}, 2},
      {{kUp}, 1},  // nothing above the first line
      {{kPgDn}, 1 + kTextRows},
      {{kPgDn, kPgDn}, 23},  // the last page ends with line 40
      {{kEnd}, 23},
      {{kEnd, kDown}, 23},
      {{kEnd, kPgUp}, 23 - kTextRows},
      {{kEnd, kPgUp, kPgUp}, 1},
      {{kEnd, kHome}, 1},
  };
  for (const auto& c : cases) {
    keys_ = ScriptedBackend();
    for (int key : c.keys) keys_.key(key);
    keys_.key(kEsc);
    show("LONG");
    const auto& window = last_window_frame();
    const std::string expected = "Line " + std::to_string(100 + c.first_line).substr(1);
    EXPECT_EQ(window.text(kTextRow, kTextCol, 7), expected) << "after " << c.keys.size() << " keys";
    // The up arrow stands in the top border only while lines are hidden above, and the down arrow
    // in the bottom border only while lines are hidden below.
    EXPECT_EQ(window.at(kTopRow, kArrowCol).ch == 0x18, c.first_line > 1);
    EXPECT_EQ(window.at(kBottomRow, kArrowCol).ch == 0x19, c.first_line < 23);
    EXPECT_EQ(after_, beneath_);
  }
}

TEST_F(HelpWindowTest, F1SwitchesToTheKeyReferenceAndBack) {
  write_help(kHelp);
  // The first F1 opens KEYS, the second returns to MAIN, and Esc closes the window from there.
  keys_.keys({terminal::kF1, terminal::kF1, kEsc});
  show("MAIN");
  const auto* keys_page = frame_showing("Esc closes.");
  ASSERT_NE(keys_page, nullptr);
  EXPECT_NE(keys_page->text(kTopRow).find(" Help - Keys "), std::string::npos);
  EXPECT_EQ(last_window_frame().text(kTextRow, kTextCol, 19), "First line of MAIN.");
  EXPECT_EQ(keys_.beeps(), 0);
}

TEST_F(HelpWindowTest, OtherKeysBeep) {
  write_help("@topic MAIN\nNo key reference in this file.\n");
  // F1 is among the keys that beep here because the file has no KEYS topic to switch to. The
  // window stays open until Esc.
  keys_.keys({terminal::kF1, 'x', terminal::kIns, kEsc});
  show("MAIN");
  EXPECT_EQ(keys_.beeps(), 3);
  EXPECT_EQ(after_, beneath_);
}

TEST_F(HelpWindowTest, CtrlBreakShowsTheStopPromptOverTheWindow) {
  write_help(kHelp);
  // Enter answers the stop prompt and lets the program continue; Esc is then read by the help
  // window, which is still open.
  keys_.keys({terminal::kCtrlBreak, kEnter, kEsc});
  show("MAIN");
  const auto* stop = frame_showing("Ctrl-Break");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->text(kTextRow, kTextCol, 19), "First line of MAIN.");
  EXPECT_EQ(after_, beneath_);
}

TEST_F(HelpWindowTest, NoticesWhenThereIsNoHelp) {
  struct Case {
    const char* file_text;  // nullptr: no file
    std::string topic;
    std::string headline, detail;
  };
  const Case cases[] = {
      {nullptr, "MAIN", "Help is not available", "ZENTORY.HLP was not found"},
      {"@topic OTHER\ntext\n", "SETUP_1", "There is no help for this screen",
       "(SETUP_1 is not in ZENTORY.HLP)"},
      {"@topic OTHER\ntext\n", "", "There is no help for this screen", ""},
  };
  for (const auto& c : cases) {
    // The file of the previous row must go, or the new row could read it. Removing a file that
    // doesn't exist is not an error.
    std::filesystem::remove(dir_.path() / "ZENTORY.HLP");
    if (c.file_text != nullptr) write_help(c.file_text);
    keys_ = terminal::ScriptedBackend();
    keys_.key('x');  // any key closes a notice
    EXPECT_EQ(show(c.topic), kExitNormal);
    const auto* notice = frame_showing(c.headline);
    ASSERT_NE(notice, nullptr) << c.headline;
    // Row 13 carries the detail. An empty topic name leaves nothing to quote, so the row must then
    // be blank.
    EXPECT_EQ(notice->text(13, 18, 46).find_first_not_of(' ') == std::string::npos,
              c.detail.empty());
    if (!c.detail.empty()) {
      EXPECT_NE(notice->text(13).find(c.detail), std::string::npos);
    }
    EXPECT_EQ(after_, beneath_);
    // The notice must have read the key itself instead of closing at once.
    EXPECT_EQ(keys_.keys_left(), 0U);
  }
}

TEST_F(HelpWindowTest, UsesTheHelpFileNameAndSearchesAlongPath) {
  const TempDirectory elsewhere;
  elsewhere.write("OTHER.HLP", "@topic MAIN\nFrom the other file.\n");
  // The test's own directory has no help file, so only the second PATH entry can supply it, and
  // only if OTHER is completed to OTHER.HLP.
  setenv("PATH", ("/nonexistent:" + elsewhere.path().string()).c_str(), 1);
  keys_.key(kEsc);
  run([] {
    set_help_file("OTHER");
    show_help("MAIN");
  });
  EXPECT_NE(frame_showing("From the other file."), nullptr);
}

}  // namespace
}  // namespace zentory::runtime::testing
