/*
 * Tests the red box that STOP and STOP_BREAK put on the screen: its layout, how the message is
 * quoted, cut and centred, which keys quit or continue, and how the screen comes back. Each test
 * queues keys on a scripted backend, runs a small procedure that stops, and reads the recorded
 * frames. The procedures are plain functions without captures, so data reaches them and leaves
 * them through globals, statics or the shared step log. Positions are absolute rows and columns
 * counted from 1.
 */
#include <string>

#include "platform/runtime/run_control.h"
#include "run_fixture.h"

namespace zentory::runtime::testing {
namespace {

using terminal::kCtrlEnter;
using terminal::kCtrlEsc;
using terminal::kEnter;
using terminal::kEsc;

constexpr int kMessageRow = 13, kPromptRow = 15;
// The box spans columns 16 to 65. Inside its borders one blank is kept on each side, which leaves
// columns 18 to 63 for text.
constexpr int kTextCol = 18, kTextWidth = 46;
constexpr std::uint8_t kWhiteOnRed = 0x4F;

class StopPromptTest : public RunTest {
 protected:
  // The prompt as the user saw it while it waited.
  const terminal::CellScreen& prompt() const {
    const auto* frame = frame_showing("Program Stop");
    // A missing prompt is recorded as a failure, but the test goes on; the static blank screen
    // gives the caller something valid to refer to.
    EXPECT_NE(frame, nullptr);
    static const terminal::CellScreen kNone;
    return frame != nullptr ? *frame : kNone;
  }
  std::string message_line() const { return prompt().text(kMessageRow, kTextCol, kTextWidth); }
};

// Where the message is shown: `lead` blanks, then `shown`, then blanks to column 63.
std::string centred(int lead, std::string_view shown) {
  std::string line(static_cast<std::size_t>(lead), ' ');
  line += shown;
  // Pads to the full 46 columns, so a comparison also finds stray characters after the message.
  line.resize(kTextWidth, ' ');
  return line;
}

// STOP runs inside a plain function that can't receive the message as an argument, so each case
// leaves it here before starting its run.
std::string stop_message;
void stop_with_message() {
  STOP(stop_message);
}

TEST_F(StopPromptTest, BoxTitleAndKeyLine) {
  keys_.key(kEnter);
  run([] { STOP("X"); });
  const auto& screen = prompt();
  EXPECT_EQ(screen.at(10, 16).ch, 0xC9);
  EXPECT_EQ(screen.at(10, 65).ch, 0xBB);
  EXPECT_EQ(screen.at(16, 16).ch, 0xC8);
  EXPECT_EQ(screen.at(16, 65).ch, 0xBC);
  for (int row = 11; row <= 15; ++row) {
    EXPECT_EQ(screen.at(row, 16).ch, 0xBA) << row;
    EXPECT_EQ(screen.at(row, 65).ch, 0xBA) << row;
  }
  // Nothing outside the 7 x 50 box.
  for (int row : {9, 17}) EXPECT_EQ(screen.text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.at(13, 15).ch, ' ');
  EXPECT_EQ(screen.at(13, 66).ch, ' ');
  const std::string title = "Program Stop  " + std::string(version_label());
  // The title is set off from the border by a blank on each side. Only its presence in the top row
  // is checked, not its column, since its length depends on the version label.
  EXPECT_NE(screen.text(10, 16, 50).find(" " + title + " "), std::string::npos);
  // 44 characters: (46 - 44 + 1) div 2 = 1 leading blank.
  EXPECT_EQ(screen.text(kPromptRow, kTextCol, kTextWidth),
            centred(1, "Press Esc to quit program, Enter to continue"));
  // The colour fills the whole inside, columns 17 to 64, including the blank next to each border.
  for (int col = 17; col <= 64; ++col) {
    EXPECT_EQ(screen.at(kMessageRow, col).attr, kWhiteOnRed) << col;
    EXPECT_EQ(screen.at(kPromptRow, col).attr, kWhiteOnRed) << col;
  }
}

TEST_F(StopPromptTest, MessageQuotingCutAndCentring) {
  struct Case {
    std::string message;
    int lead;
    std::string shown;
  };
  const std::string forty_four(44, 'M');
  // L is the length with the quotes, and the lead is (46 - L + 1) div 2, so an odd blank goes to
  // the left. The cut comes after quoting and before centring: in the last row 46 characters are
  // kept, the trailing blanks go, and the 4 left give 43 div 2 = 21.
  const Case cases[] = {
      {"FILE NOT FOUND", 15, "'FILE NOT FOUND'"},     // L = 16: 31 div 2
      {"A", 22, "'A'"},                               // L = 3: 44 div 2
      {"AB", 21, "'AB'"},                             // L = 4: 43 div 2
      {"  padded  ", 17, "'  padded  '"},             // L = 12: blanks inside the quotes stay
      {forty_four, 0, "'" + forty_four + "'"},        // exactly 46
      {forty_four + "Z", 0, "'" + forty_four + "Z"},  // 47: the closing quote is lost
      {std::string(80, 'L'), 0, "'" + std::string(45, 'L')},  // a long message loses its end
      {"ABC" + std::string(50, ' ') + "tail", 21, "'ABC"},    // blanks left by the cut dropped
  };
  for (const auto& c : cases) {
    stop_message = c.message;
    // A backend for each case, so that its first frame is the prompt of this message and not of an
    // earlier one.
    terminal::ScriptedBackend keys;
    keys.key(kEnter);
    run_program(keys, stop_with_message);
    ASSERT_FALSE(keys.frames().empty());
    EXPECT_EQ(keys.frames().front().text(kMessageRow, kTextCol, kTextWidth),
              centred(c.lead, c.shown))
        << "message \"" << c.message << "\"";
  }
}

TEST_F(StopPromptTest, MessagesOfTheRunTimeAreNotQuoted) {
  struct Case {
    void (*stop)();
    int lead;
    std::string shown;
  };
  // An empty message counts as no message, and both get the same default text without quotes.
  const Case cases[] = {
      {[] { STOP(); }, 16, "NO REASON GIVEN"},  // L = 15: 32 div 2
      {[] { STOP(""); }, 16, "NO REASON GIVEN"},
      {[] { STOP_BREAK(); }, 18, "Ctrl-Break"},  // L = 10: 37 div 2
  };
  for (const auto& c : cases) {
    terminal::ScriptedBackend keys;
    keys.key(kEnter);
    run_program(keys, c.stop);
    ASSERT_FALSE(keys.frames().empty());
    EXPECT_EQ(keys.frames().front().text(kMessageRow, kTextCol, kTextWidth),
              centred(c.lead, c.shown));
  }
}

TEST_F(StopPromptTest, QuitAndContinueKeys) {
  struct Case {
    int key;
    bool continues;
  };
  // Quitting means that STOP never returns, so the step after it is not logged. The exit code is
  // the normal one either way.
  const Case cases[] = {
      {kEsc, false},  {kCtrlEsc, false},  {terminal::ctrl_letter('Q'), false},
      {kEnter, true}, {kCtrlEnter, true},
  };
  for (const auto& c : cases) {
    // The log outlives a single run; without this, a step from one case would be counted in the
    // next.
    steps().clear();
    terminal::ScriptedBackend keys;
    keys.key(c.key);
    EXPECT_EQ(run_program(keys,
                          [] {
                            STOP("question");
                            step("continued");
                          }),
              kExitNormal);
    EXPECT_EQ(steps().size(), c.continues ? 1U : 0U) << "key " << c.key;
    EXPECT_EQ(keys.beeps(), 0) << "key " << c.key;
  }
}

TEST_F(StopPromptTest, OtherKeysBeepAndAreIgnored) {
  // Ctrl-Break is refused like the others while the prompt is already open: it neither quits nor
  // opens a second prompt. Five keys give five beeps, and only Enter goes on.
  keys_.keys({'x', terminal::kF1, terminal::kUp, terminal::ctrl_letter('V'), terminal::kCtrlBreak,
              kEnter});
  run([] {
    STOP("question");
    step("continued");
  });
  EXPECT_THAT(steps(), ::testing::ElementsAre("continued"));
  EXPECT_EQ(keys_.beeps(), 5);
}

TEST_F(StopPromptTest, ContinuingRestoresTheScreenUnderTheBox) {
  static terminal::CellScreen before, after;
  keys_.key(kEnter);
  run([] {
    auto& screen = display();
    for (int row = 1; row <= terminal::kRows; ++row) {
      // Text and colour both differ from row to row, so losing either under the box, or restoring
      // a row in the wrong place, is noticed.
      screen.put_text(row, 1, std::string(terminal::kCols, static_cast<char>('A' + row)),
                      static_cast<std::uint8_t>(row));
    }
    // The cursor is made visible so that the last check can tell that the prompt hides it.
    screen.cursor = terminal::Cursor{5, 7, true};
    before = screen;
    STOP("over the text");
    after = display();
  });
  EXPECT_EQ(after, before);
  EXPECT_EQ(keys_.frame(), before);  // and the user sees it again
  EXPECT_FALSE(prompt().cursor.visible);
}

TEST_F(StopPromptTest, PromptIsPresentedBeforeTheKeyIsRead) {
  keys_.key(kEnter);
  // If the key were read before the box was presented, the user would be asked to answer a prompt
  // not yet on the screen.
  run([] { STOP("shown"); });
  // One frame with the prompt, then the restored screen.
  ASSERT_EQ(keys_.frames().size(), 2U);
  EXPECT_NE(keys_.frames()[0].text(10).find("Program Stop"), std::string::npos);
  EXPECT_EQ(keys_.frames()[1].text(10).find("Program Stop"), std::string::npos);
}

}  // namespace
}  // namespace zentory::runtime::testing
