// The end of a working cycle: "TERMINATED BY USER", then the end of the program or a
// new working cycle.
#include <string>

#include "platform/terminal/keys.h"
#include "records/files.h"
#include "run/opening.h"
#include "run/site_check.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

using namespace terminal;

int end_procedure_runs = 0;

class EnditTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    end_procedure_runs = 0;
    keys.set_idle_limit(100);
  }
  int opening_screen_from(int from) const {
    return frame_with(24, 19, "PRESS ANY KEY TO CONTINUE", from);
  }
};

TEST_F(EnditTest, QuitEndsTheProgramOnACleanScreen) {
  make_inventory(1);
  make_site_file({"Acme Widgets"});
  keys.key(kEsc);
  EXPECT_EQ(run([] {
              run::CHECK_FILE();
              run::ENDIT();
            }),
            runtime::kExitNormal);

  EXPECT_EQ(prompts_showing("TERMINATED BY USER"), 1);
  const int prompt = prompt_frame("TERMINATED BY USER");
  ASSERT_GE(prompt, 0);
  // CLS cleared the screen: nothing but the prompt's box.
  const CellScreen& f = frames()[static_cast<std::size_t>(prompt)];
  for (int row : {1, 9, 17, 25}) EXPECT_EQ(f.text(row), std::string(80, ' ')) << row;
}

TEST_F(EnditTest, ContinueClosesBothFilesAndStartsANewWorkingCycle) {
  make_inventory(1);
  make_site_file({"Acme Widgets"});
  keys.key(kEnter);
  EXPECT_EQ(run([] {
              run::CHECK_FILE();
              run::ENDIT();
            }),
            runtime::kExitScriptEnded);

  const int prompt = prompt_frame("TERMINATED BY USER");
  ASSERT_GE(prompt, 0);
  // The site check and the file opening run again, without any error: the files were
  // closed, so they open as they did the first time.
  EXPECT_GT(frame_with(25, 1, std::string(28, ' ') + "OPENING FILE: ZENTORY.DAT", prompt), prompt);
  EXPECT_GT(opening_screen_from(prompt), prompt);
  EXPECT_EQ(prompts_showing("Cannot Open ZENTORY.DAT - Error: FILE ALREADY OPEN"), 0);
  for (std::size_t i = static_cast<std::size_t>(prompt) + 1; i < frames().size(); ++i) {
    EXPECT_EQ(frames()[i].text(10, 16, 50).find("Program Stop"), std::string::npos) << i;
  }
}

TEST_F(EnditTest, FilesThatNeverOpenedDoNotHoldUpTheRestart) {
  // The notice window of the new cycle: the site file does not exist yet.
  keys.keys({kEnter, kEnter});
  EXPECT_EQ(run(run::ENDIT), runtime::kExitScriptEnded);

  EXPECT_GE(frame_with(7, 21, "* * * NO SETUP INFORMATION FOUND * * *"), 0);
  EXPECT_GE(opening_screen_from(0), 0);
  EXPECT_EQ(records::SITEINFO_FILE().records(), 1);
}

TEST_F(EnditTest, QuitAfterTheEndProcedureWasTakenDoesNotRunItAgain) {
  keys.key(kEsc);
  EXPECT_EQ(run([] {
              runtime::set_end_procedure([] {
                ++end_procedure_runs;
                run::ENDIT();
              });
            }),
            runtime::kExitNormal);
  EXPECT_EQ(end_procedure_runs, 1);
  EXPECT_EQ(keys.keys_left(), 0u);
}

}  // namespace
}  // namespace zentory::startup_test
