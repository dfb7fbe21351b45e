// Reading and waiting for keys outside the fields: translation, timeouts, Ctrl-Break.
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;

// Checks WAIT_KEY, KEY_WAITING and READ_KEY with no field taking the input. Each test queues its
// keys and pauses first, then makes the calls inside run() and compares the results afterwards.
// Looking at a key leaves it queued, so a later READ_KEY gets the same one.
class Keyboard : public testing::ScreenTest {};

// The key comes after 30, within the limit of 50, so the wait ends at 30.
TEST_F(Keyboard, WaitKeyReturnsTheKeyThatComesInTimeWithoutReadingIt) {
  script().pause(30).key('a');
  int waited = -1, read = -1;
  std::int32_t elapsed = 0;
  run([&] {
    const std::int32_t start = runtime::CLOCK();
    waited = WAIT_KEY(50);
    elapsed = runtime::CLOCK() - start;
    read = READ_KEY();
  });
  EXPECT_EQ(waited, 'a');
  EXPECT_EQ(read, 'a');
  EXPECT_EQ(elapsed, 30);
}

TEST_F(Keyboard, WaitKeyGivesZeroWhenNoKeyComes) {
  script().pause(80).key('a');
  int waited = -1;
  std::int32_t elapsed = 0;
  run([&] {
    const std::int32_t start = runtime::CLOCK();
    waited = WAIT_KEY(50);
    elapsed = runtime::CLOCK() - start;
    // Takes the 'a' that comes 80 - 50 = 30 after the wait gave up.
    READ_KEY();
  });
  EXPECT_EQ(waited, 0);
  EXPECT_EQ(elapsed, 50);
}

TEST_F(Keyboard, KeyWaitingIsTranslatedAndNotConsumed) {
  script().key(kEsc);
  std::vector<int> seen;
  run([&] {
    MAP_KEY(kEsc, kEnter);
    seen.push_back(KEY_WAITING());
    seen.push_back(KEY_WAITING());
    seen.push_back(READ_KEY());
    seen.push_back(LAST_KEY());
    seen.push_back(KEY_WAITING());
  });
  EXPECT_EQ(seen, (std::vector<int>{kEnter, kEnter, kEnter, kEnter, 0}));
}

// The prompt uses up the Enter, and KEY_WAITING then carries on to the 'z'.
TEST_F(Keyboard, CtrlBreakWhileWaitingShowsTheStopPromptThenWaitsOn) {
  script().key(kCtrlBreak).key(kEnter).key('z');
  int waiting = -1;
  int last_key = -1;
  run([&] {
    ScreenDefinition s;
    s.rows = 0;
    Screen screen = OPEN_SCREEN(s);
    waiting = KEY_WAITING();
    last_key = LAST_KEY();
  });
  EXPECT_EQ(waiting, 'z');
  EXPECT_EQ(last_key, 0);  // the prompt's Enter is not a key of the program
}

// READ_KEY does not come back after Esc at the prompt, so `returned` stays false.
TEST_F(Keyboard, QuitFromTheCtrlBreakPromptEndsTheProgram) {
  script().key(kCtrlBreak).key(kEsc);
  bool returned = false;
  const int code = run([&] {
    READ_KEY();
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace zentory::screen_engine
