// The whole run from the entry procedure: first start in an empty directory, a second
// start on the files it made, and the exit codes.
#include <cerrno>
#include <string>

#include "platform/terminal/keys.h"
#include "records/files.h"
#include "run/opening.h"
#include "run/zentory.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

using namespace terminal;

class RunFlowTest : public StartupTest {
 protected:
  // Frame indexes of the notice window, the opening screen and the main menu (-1 when
  // not shown), each searched for after the one before.
  struct Seen {
    int notice = -1, opening = -1, menu = -1;
  };
  Seen seen() const {
    Seen s;
    s.notice = frame_with(7, 21, "* * * NO SETUP INFORMATION FOUND * * *");
    s.opening = frame_with(24, 19, "PRESS ANY KEY TO CONTINUE", std::max(s.notice, 0));
    s.menu = frame_with(6, 37, "MAIN MENU", std::max(s.opening, 0));
    return s;
  }
};

TEST_F(RunFlowTest, FirstStartInAnEmptyDirectoryReachesTheMenuAndEndsWithZero) {
  // The notice, the opening screen, the menu: typed one after the other.
  // Ctrl-Esc at the end leaves the closing pages at once.
  keys.key(kEnter).pause(20).key('a').pause(20).key(kEsc).key(kCtrlEsc);

  EXPECT_EQ(run(run::ZENTORY), runtime::kExitNormal);

  const Seen s = seen();
  EXPECT_GE(s.notice, 0);
  EXPECT_GT(s.opening, s.notice);
  EXPECT_GT(s.menu, s.opening);
  EXPECT_EQ(keys.keys_left(), 0u);
  for (const char* name : {"SITEINFO.DAT", "ZENTORY.DAT", "ZENTORY.K01", "ZENTORY.K02",
                           "ZENTORY.K03", "ZENTORY.K04", "ZENTORY.K05", "ZENTORY.MEM"}) {
    EXPECT_TRUE(file_exists(name)) << name;
  }
  // The menu counts an empty inventory.
  EXPECT_EQ(frames()[static_cast<std::size_t>(s.menu)].text(6, 53, 5), "    0");
}

TEST_F(RunFlowTest, SecondStartFindsItsFilesAndAsksNothing) {
  keys.key(kEnter).pause(20).key('a').pause(20).key(kEsc).key(kCtrlEsc);
  ASSERT_EQ(run(run::ZENTORY), runtime::kExitNormal);
  const std::string site = file_bytes("SITEINFO.DAT");

  ScriptedBackend second;
  second.key('a').pause(20).key(kEsc).key(kCtrlEsc);
  records::reset_files();
  ASSERT_EQ(runtime::run_program(second, run::ZENTORY), runtime::kExitNormal);

  for (const auto& f : second.frames()) {
    EXPECT_NE(f.text(7, 21, 38), "* * * NO SETUP INFORMATION FOUND * * *");
    EXPECT_EQ(f.text(10, 16, 50).find("Program Stop"), std::string::npos);
  }
  EXPECT_EQ(second.keys_left(), 0u);
  EXPECT_EQ(file_bytes("SITEINFO.DAT"), site);
}

TEST_F(RunFlowTest, AFatalErrorAfterTheEndProcedureWasRegisteredStillEndsWithZero) {
  make_inventory(1);
  make_site_file({"Acme Widgets"});
  RefusingFileSystem refusing;
  refusing.refuse("SITEINFO.DAT", {files::OpenMode::kReadOnly, files::OpenMode::kReadWrite},
                  EACCES);
  use_file_system(refusing);
  // Continue from the prompt, end the fatal report, leave the closing pages.
  keys.keys({kEnter, kEnter, kCtrlEsc});

  EXPECT_EQ(run(run::ORIVEL), runtime::kExitNormal);
  EXPECT_EQ(prompts_showing("Problem With SITEINFO.DAT - Error: ACCESS DENIED"), 1);
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(RunFlowTest, QuitFromTheFirstStartUpPromptEndsWithZero) {
  make_inventory(1);
  make_site_file({"Acme Widgets"});
  remove_file("ZENTORY.MEM");
  keys.key(kEsc).key(kCtrlEsc);  // quit, then leave the closing pages

  EXPECT_EQ(run(run::ZENTORY), runtime::kExitNormal);
  EXPECT_EQ(prompts_showing("Cannot Open Memo File for ZENTORY.DATMEMO FILE NOT FOUND"), 1);
  EXPECT_LT(seen().opening, 0);
}

}  // namespace
}  // namespace zentory::startup_test
