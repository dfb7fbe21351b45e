// The stop prompt reads its keys past the screen layer's key translation table and
// leaves the screen layer's last key as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"
#include "screen_engine/screen.h"

namespace zentory::runtime::testing {
namespace {

using terminal::kEnter;
using terminal::kEsc;

// Shared with the procedures, which are plain functions and can't capture; SetUp empties it
// because it outlives each test.
std::vector<std::string> steps;

class StopPromptKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { steps.clear(); }
  terminal::ScriptedBackend keys_;
};

TEST_F(StopPromptKeysTest, EscMappedToEnterStillQuits) {
  keys_.key(kEsc);
  EXPECT_EQ(run_program(keys_,
                        [] {
                          // As the closing pages set it up.
                          screen_engine::MAP_KEY(kEsc, kEnter);
                          STOP("mapped");
                          steps.push_back("continued");
                        }),
            kExitNormal);
  EXPECT_TRUE(steps.empty());
}

TEST_F(StopPromptKeysTest, EnterMappedToEscStillContinues) {
  keys_.key(kEnter);
  run_program(keys_, [] {
    // The opposite mapping: a prompt that followed it would quit, and the log would stay empty.
    screen_engine::MAP_KEY(kEnter, kEsc);
    STOP("mapped");
    steps.push_back("continued");
  });
  EXPECT_THAT(steps, ::testing::ElementsAre("continued"));
}

TEST_F(StopPromptKeysTest, ContinuingLeavesTheLastKeyAsItWas) {
  keys_.keys({'a', kEnter});
  run_program(keys_, [] {
    // Takes the 'a', which becomes the last key. The Enter that answers STOP must not replace it.
    screen_engine::READ_KEY();
    STOP("between keys");
    steps.push_back(std::to_string(screen_engine::LAST_KEY()));
  });
  EXPECT_THAT(steps, ::testing::ElementsAre(std::to_string('a')));
}

TEST_F(StopPromptKeysTest, CtrlBreakWhileReadingShowsThePromptAndReadingGoesOn) {
  // Ctrl-Break arrives inside READ_KEY and opens the prompt, Enter closes it, and the same
  // READ_KEY call then returns 'z'. Neither of the first two keys reaches the caller.
  keys_.keys({terminal::kCtrlBreak, kEnter, 'z'});
  run_program(keys_, [] { steps.push_back(std::to_string(screen_engine::READ_KEY())); });
  EXPECT_THAT(steps, ::testing::ElementsAre(std::to_string('z')));
  bool prompt_seen = false;
  for (const auto& frame : keys_.frames()) {
    // The text must appear without quotes, which tells the run time's own message from one passed
    // to STOP.
    if (frame.text(13).find("Ctrl-Break") != std::string::npos &&
        frame.text(13).find("'Ctrl-Break'") == std::string::npos) {
      prompt_seen = true;
    }
  }
  EXPECT_TRUE(prompt_seen);
}

}  // namespace
}  // namespace zentory::runtime::testing
