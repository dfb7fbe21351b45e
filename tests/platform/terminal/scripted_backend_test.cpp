#include "platform/terminal/scripted_backend.h"

#include <gtest/gtest.h>

#include "platform/terminal/keys.h"

namespace zentory::terminal {
namespace {

constexpr std::int32_t kNewYearsDay2024 = 81453;
constexpr std::int32_t kMidnight = 1;
constexpr std::int32_t kLastHundredthOfDay = 8'640'000;

class ScriptedBackendTest : public testing::Test {
 protected:
  ScriptedBackendTest() { b.set_clock(kNewYearsDay2024, kMidnight); }
  // Hundredths the clock moved since the start of the day the fixture set.
  std::int64_t elapsed() {
    return static_cast<std::int64_t>(b.today() - kNewYearsDay2024) * 8'640'000 + b.time_of_day() -
           kMidnight;
  }
  ScriptedBackend b;
};

TEST_F(ScriptedBackendTest, ReadKeyConsumesKeysInOrderAndWalksThroughPauses) {
  b.keys({kEnter, 'A'}).pause(150).key(kCtrlEsc);
  EXPECT_EQ(b.read_key(), kEnter);
  EXPECT_EQ(b.read_key(), 'A');
  EXPECT_EQ(elapsed(), 0);
  EXPECT_EQ(b.read_key(), kCtrlEsc);
  EXPECT_EQ(elapsed(), 150);
  EXPECT_TRUE(b.script_empty());
}

TEST_F(ScriptedBackendTest, TerminalBytesAreDecodedAndAHeldEscWaitsOutItsDelay) {
  b.bytes("a\x1b").pause(50).bytes("\x1b").pause(1).bytes("[A\xe2\x82\xac").key('z');
  EXPECT_EQ(b.read_key(), 'a');
  EXPECT_EQ(elapsed(), 0);
  // The Esc is held: even a zero wait lets the clock run to the end of its delay.
  EXPECT_EQ(b.peek_key(0), kEsc);
  EXPECT_EQ(elapsed(), 3);
  EXPECT_EQ(b.read_key(), kEsc);
  // An Esc followed within the delay by the rest of a sequence is that sequence; the
  // euro sign has no code page 437 form and beeps.
  EXPECT_EQ(b.read_key(), kUp);
  EXPECT_EQ(b.beeps(), 0);
  EXPECT_EQ(b.read_key(), 'z');
  EXPECT_EQ(b.beeps(), 1);
  EXPECT_EQ(elapsed(), 51);
}

TEST_F(ScriptedBackendTest, PeekShowsTheKeyWithoutConsumingItOrMovingTheClock) {
  b.key(kF9);
  EXPECT_EQ(b.peek_key(0), kF9);
  EXPECT_EQ(b.peek_key(50), kF9);
  EXPECT_EQ(elapsed(), 0);
  EXPECT_EQ(b.read_key(), kF9);
}

TEST_F(ScriptedBackendTest, TypeQueuesEachByteAsItsCharacterCode) {
  b.type("Ab\x82");
  EXPECT_EQ(b.keys_left(), 3u);
  EXPECT_EQ(b.read_key(), 'A');
  EXPECT_EQ(b.read_key(), 'b');
  EXPECT_EQ(b.read_key(), 0x82);
}

// A timed wait in front of a pause uses min(pause, timeout) and sees a key that comes
// within the timeout.
struct PauseCase {
  const char* name;
  int pause;
  int timeout;
  int expected_key;
  int expected_elapsed;
};
class PeekAcrossPause : public ScriptedBackendTest,
                        public testing::WithParamInterface<PauseCase> {};

TEST_P(PeekAcrossPause, ConsumesTheShorterOfPauseAndTimeout) {
  const PauseCase& c = GetParam();
  b.pause(c.pause).key('Z');
  EXPECT_EQ(b.peek_key(c.timeout), c.expected_key);
  EXPECT_EQ(elapsed(), c.expected_elapsed);
  EXPECT_EQ(b.read_key(), 'Z');
  EXPECT_EQ(elapsed(), c.pause);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeekAcrossPause,
                         testing::Values(PauseCase{"timeout_shorter", 100, 30, kNoKey, 30},
                                         PauseCase{"pause_shorter", 30, 100, 'Z', 30},
                                         PauseCase{"equal", 50, 50, 'Z', 50},
                                         PauseCase{"zero_timeout", 50, 0, kNoKey, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedBackendTest, RepeatedShortWaitsUseUpALongPauseBitByBit) {
  b.pause(95).key(kEsc);
  int waits = 0;
  while (b.peek_key(10) == kNoKey) ++waits;
  EXPECT_EQ(waits, 9);
  EXPECT_EQ(elapsed(), 95);
}

TEST_F(ScriptedBackendTest, ConsecutivePausesAddUpWithinOneWait) {
  b.pause(20).pause(20).key('x');
  EXPECT_EQ(b.peek_key(50), 'x');
  EXPECT_EQ(elapsed(), 40);
}

TEST_F(ScriptedBackendTest, ReadingPastTheEndOfTheScriptThrows) {
  b.key('1');
  b.read_key();
  EXPECT_THROW(b.read_key(), ScriptEnded);
}

TEST_F(ScriptedBackendTest, ATrailingPauseIsWaitedThroughBeforeTheEnd) {
  b.pause(70);
  EXPECT_THROW(b.read_key(), ScriptEnded);
  EXPECT_EQ(elapsed(), 70);
}

TEST_F(ScriptedBackendTest, TimedWaitsAfterTheEndRunOutUntilTheIdleLimit) {
  b.set_idle_limit(100);
  EXPECT_EQ(b.peek_key(50), kNoKey);  // a locator's half second still times out
  EXPECT_EQ(b.peek_key(50), kNoKey);
  EXPECT_EQ(elapsed(), 100);
  EXPECT_THROW(b.peek_key(50), ScriptEnded);
}

TEST_F(ScriptedBackendTest, AClockLoopAfterTheEndStopsAtTheDefaultLimit) {
  int polls = 0;
  EXPECT_THROW(
      for (;;) {
        b.peek_key(10);
        ++polls;
      },
      ScriptEnded);
  EXPECT_EQ(elapsed(), ScriptedBackend::kDefaultIdleLimit);
  EXPECT_EQ(polls, ScriptedBackend::kDefaultIdleLimit / 10);
}

TEST_F(ScriptedBackendTest, ZeroWaitsAfterTheEndReportNoKeyWithoutMovingTheClock) {
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(b.peek_key(0), kNoKey);
  EXPECT_EQ(elapsed(), 0);
}

TEST_F(ScriptedBackendTest, EndlessZeroWaitsAreStopped) {
  b.pause(10).key('k');  // never reached: the clock stands still
  long polls = 0;
  EXPECT_THROW(
      for (;;) {
        b.peek_key(0);
        ++polls;
      },
      ScriptEnded);
  EXPECT_EQ(polls, ScriptedBackend::kMaxIdlePolls - 1);
}

// Each round polls one short of the guard without finding a key (the pause in front
// cannot pass in a zero wait); only the key read in between lets the next round start
// from nothing again.
TEST_F(ScriptedBackendTest, AKeyResetsTheZeroWaitGuard) {
  for (int round = 0; round < 3; ++round) {
    b.pause(1).key('k');
    long found = 0;
    for (long i = 0; i < ScriptedBackend::kMaxIdlePolls - 1; ++i) {
      if (b.peek_key(0) != kNoKey) ++found;
    }
    EXPECT_EQ(found, 0);
    EXPECT_EQ(b.read_key(), 'k') << "round " << round;
  }
}

TEST_F(ScriptedBackendTest, ClockPassesMidnightIntoTheNextDay) {
  b.set_clock(kNewYearsDay2024, kLastHundredthOfDay - 10);  // 23:59:59.89
  b.pause(25).key(kEnter);
  b.read_key();
  EXPECT_EQ(b.today(), kNewYearsDay2024 + 1);
  EXPECT_EQ(b.time_of_day(), kMidnight + 14);  // 00:00:00.14
}

TEST_F(ScriptedBackendTest, SetClockKeepsTheTimeWithinTheDay) {
  b.set_clock(kNewYearsDay2024, 0);
  EXPECT_EQ(b.time_of_day(), kMidnight);
  b.set_clock(kNewYearsDay2024, kLastHundredthOfDay + 500);
  EXPECT_EQ(b.time_of_day(), kLastHundredthOfDay);
}

TEST_F(ScriptedBackendTest, PresentCapturesTheFrameAndKeepsOnlyChangedOnes) {
  CellScreen s;
  s.put_text(1, 1, "ONE", 0x1F);
  b.present(s);
  b.present(s);
  s.cursor = Cursor{5, 6, true};
  b.present(s);
  s.put_text(1, 1, "TWO", 0x1F);
  b.present(s);
  EXPECT_EQ(b.presents(), 4);
  ASSERT_EQ(b.frames().size(), 3u);
  EXPECT_EQ(b.frames()[0].text(1, 1, 3), "ONE");
  EXPECT_TRUE(b.frames()[1].cursor.visible);
  EXPECT_EQ(b.frame().text(1, 1, 3), "TWO");
  s.put_text(1, 1, "XXX", 0x1F);
  EXPECT_EQ(b.frame().text(1, 1, 3), "TWO");  // a copy, not a view of the program's screen
}

TEST_F(ScriptedBackendTest, TheFirstPresentOfABlankScreenIsAFrame) {
  b.present(CellScreen{});
  EXPECT_EQ(b.frames().size(), 1u);
}

TEST_F(ScriptedBackendTest, FramesAreCappedOldestFirst) {
  CellScreen s;
  const int total = static_cast<int>(ScriptedBackend::kMaxFramesKept) + 5;
  for (int i = 0; i < total; ++i) {
    s.put_text(1, 1, std::to_string(i), 0x07);
    b.present(s);
  }
  ASSERT_EQ(b.frames().size(), ScriptedBackend::kMaxFramesKept);
  EXPECT_EQ(b.frames().front().text(1, 1, 1), "5");
  EXPECT_EQ(b.frames().back().text(1, 1, 5), std::to_string(total - 1));
}

TEST_F(ScriptedBackendTest, BeepsAreCounted) {
  b.beep();
  b.beep();
  EXPECT_EQ(b.beeps(), 2);
}

TEST_F(ScriptedBackendTest, CtrlBreakIsAKeyLikeAnyOther) {
  b.key(kCtrlBreak);
  EXPECT_EQ(b.peek_key(0), kCtrlBreak);
  EXPECT_EQ(b.read_key(), kCtrlBreak);
}

}  // namespace
}  // namespace zentory::terminal
