// The site check: the notice window, the default record, and the site file in its
// possible states at the start of a working cycle.
#include "run/site_check.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

using namespace terminal;

constexpr std::uint8_t kLightGreyOnRed = 0x47, kYellowOnRed = 0x4E, kWhiteOnRed = 0x4F,
                       kRedOnLightGrey = 0x74, kShadow = 0x00, kPlain = 0x07,
                       kBlackOnLightGrey = 0x70;

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

class SiteCheckTest : public StartupTest {
 protected:
  // The first frame showing the notice window, or -1.
  int notice_frame() const { return frame_with(7, 21, "* * * NO SETUP INFORMATION FOUND * * *"); }

  void expect_default_record_only() {
    auto& site = records::SITEINFO_FILE();
    EXPECT_EQ(site.records(), 1);
    records::SIT = {};
    site.get(1);
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    expect_default_in_memory();
  }
  static void expect_default_in_memory() {
    EXPECT_EQ(records::SIT.COMPANY.str(), "PLEASE RUN SETUP PROGRAM FROM" + blanks(7));
    EXPECT_EQ(records::SIT.ADDRESS_1.str(), "THE MAIN MENU to Add Your Name" + blanks(6));
    EXPECT_EQ(records::SIT.ADDRESS_2.str(), "and Address Here." + blanks(19));
    EXPECT_TRUE(records::SIT.CITY.blank());
    EXPECT_TRUE(records::SIT.STATE.blank());
    EXPECT_EQ(records::SIT.ZIP.str(), blanks(10));
  }
};

TEST_F(SiteCheckTest, MissingSiteFileShowsTheNoticeOverABlankScreenThenCreatesTheDefault) {
  keys.key(kEnter);

  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitNormal);

  const int at = notice_frame();
  ASSERT_GE(at, 0);
  const CellScreen& f = frames()[at];
  struct Line {
    int row, col;
    std::string text;
    std::uint8_t attr;
  };
  const std::vector<Line> layout = {
      {6, 15, "\xC9" + std::string(48, '\xCD') + "\xBB", kLightGreyOnRed},
      {7, 15, "\xBA", kLightGreyOnRed},
      {7, 21, "* * * NO SETUP INFORMATION FOUND * * *", kYellowOnRed},
      {7, 64, "\xBA", kLightGreyOnRed},
      {8, 15, "\xCC" + std::string(48, '\xCD') + "\xB9", kLightGreyOnRed},
      {9, 17, "THIS IS NORMAL WHEN ZENTORY IS FIRST INSTALLED", kWhiteOnRed},
      {10, 15, "\xC7" + std::string(48, '\xC4') + "\xBA", kLightGreyOnRed},
      {11, 15, "\xBA ZenTory Stores Some Information About Your" + blanks(5) + "\xBA",
       kLightGreyOnRed},
      {12, 17, "Site and System in a File Named SITEINFO.DAT", kLightGreyOnRed},
      {13, 15, "\xBA" + blanks(48) + "\xBA", kLightGreyOnRed},
      {14, 17, "This file was not found, so a default file", kLightGreyOnRed},
      {15, 17, "is being created.  Run the SETUP procedure", kLightGreyOnRed},
      {16, 17, "from the MAIN MENU to customize for your site.", kLightGreyOnRed},
      {17, 15, "\xCC" + std::string(48, '\xCD') + "\xB9", kLightGreyOnRed},
      {18, 28, " Press a Key to Continue ", kRedOnLightGrey},
      {19, 15, "\xC8" + std::string(48, '\xCD') + "\xBC", kLightGreyOnRed},
      // The shadow, and the two corners beside it that show what lies beneath.
      {20, 16, blanks(50), kShadow},
      {20, 15, " ", kPlain},
      {6, 65, " ", kPlain},
  };
  for (const auto& line : layout) {
    EXPECT_EQ(f.text(line.row, line.col, static_cast<int>(line.text.size())), line.text)
        << "row " << line.row;
    for (int i = 0; i < static_cast<int>(line.text.size()); ++i) {
      ASSERT_EQ(f.at(line.row, line.col + i).attr, line.attr)
          << "row " << line.row << " col " << line.col + i;
    }
  }
  for (int row = 7; row <= 19; ++row) EXPECT_EQ(f.at(row, 65).attr, kShadow) << row;
  EXPECT_EQ(f.at(18, 27).attr, kLightGreyOnRed);
  // Over a blank screen.
  for (int row : {1, 5, 21, 25}) EXPECT_EQ(f.text(row), blanks(80)) << row;
  EXPECT_EQ(f.text(10, 1, 14), blanks(14));
  EXPECT_EQ(f.text(10, 66, 15), blanks(15));

  const int creating = frame_with(25, 1, blanks(27) + "Creating Default Setup File", at);
  ASSERT_GT(creating, at);
  EXPECT_EQ(frames()[creating].text(25), blanks(27) + "Creating Default Setup File" + blanks(26));
  EXPECT_EQ(frames()[creating].at(25, 1).attr, kBlackOnLightGrey);
  // The window is gone again by then.
  EXPECT_EQ(frames()[creating].text(7, 15, 50), blanks(50));

  expect_default_in_memory();
  expect_default_record_only();
  EXPECT_TRUE(file_exists("ZENTORY.DAT"));
}

struct NoticeKeys {
  std::vector<int> keys;
  long beeps;
  bool action_cleared;  // Enter and Ctrl-Enter go on; Esc and Ctrl-Esc just leave
};

class NoticeKeysTest : public SiteCheckTest, public ::testing::WithParamInterface<NoticeKeys> {};

TEST_P(NoticeKeysTest, LeavesTheWindowOnlyOnItsKeys) {
  const NoticeKeys& c = GetParam();
  for (int key : c.keys) keys.key(key);
  records::ACTION = 7;

  // A key script that runs out means the window was still waiting.
  EXPECT_EQ(run(run::NOFILE_TXT), runtime::kExitNormal);

  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(keys.beeps(), c.beeps);
  EXPECT_EQ(records::ACTION, c.action_cleared ? 0 : 7);
  // Closing the window restores the blank screen beneath it.
  for (int row = 6; row <= 20; ++row) EXPECT_EQ(runtime::display().text(row), blanks(80)) << row;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NoticeKeysTest,
    ::testing::Values(NoticeKeys{{kEnter}, 0, true}, NoticeKeys{{kCtrlEnter}, 0, true},
                      NoticeKeys{{kEsc}, 0, false}, NoticeKeys{{kCtrlEsc}, 0, false},
                      NoticeKeys{{'a', 'Z', kEnter}, 2, true}, NoticeKeys{{'q', kEsc}, 1, false},
                      // Up backs out to the first marker, which is not a way out.
                      NoticeKeys{{kUp, kEnter}, 0, true}, NoticeKeys{{kDown, kCtrlEsc}, 1, false}));

TEST_F(SiteCheckTest, EmptySiteFileGetsTheDefaultRecordWithoutTheNotice) {
  make_site_file({});
  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitNormal);
  EXPECT_LT(notice_frame(), 0);
  EXPECT_EQ(frame_with(25, 28, "Creating Default Setup File"), -1);
  expect_default_in_memory();
  expect_default_record_only();
}

TEST_F(SiteCheckTest, OneRecordIsReadAndNothingIsWritten) {
  make_site_file({"Acme Widgets"});
  make_inventory(1);
  const std::string before = file_bytes("SITEINFO.DAT");

  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitNormal);

  EXPECT_LT(notice_frame(), 0);
  EXPECT_EQ(records::SIT.COMPANY.trimmed(), "Acme Widgets");
  EXPECT_EQ(records::SIT.CITY.trimmed(), "Springfield");
  EXPECT_EQ(file_bytes("SITEINFO.DAT"), before);
}

TEST_F(SiteCheckTest, SeveralRecordsAreLeftAsTheyAreAndTheFirstIsUsed) {
  for (int count : {2, 256}) {
    SCOPED_TRACE(count);
    std::vector<std::string> companies;
    for (int n = 1; n <= count; ++n) companies.push_back("Company " + std::to_string(n));
    make_site_file(companies);

    EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitNormal);

    EXPECT_EQ(records::SIT.COMPANY.trimmed(), "Company 1");
    EXPECT_EQ(records::SITEINFO_FILE().records(), count);
    records::reset_files();
  }
}

TEST_F(SiteCheckTest, SiteFileThatCannotBeOpenedIsReportedOnceThenIsFatal) {
  make_site_file({"Acme Widgets"});
  RefusingFileSystem refusing;
  refusing.refuse("SITEINFO.DAT", {files::OpenMode::kReadOnly, files::OpenMode::kReadWrite},
                  EACCES);
  use_file_system(refusing);
  keys.keys({kEnter, kEnter});  // continue, then the key that ends the fatal report

  // No end procedure here: the fatal error ends the program with 255.
  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitFatal);

  EXPECT_EQ(prompts_showing("Problem With SITEINFO.DAT - Error: ACCESS DENIED"), 1);
  EXPECT_GE(frame_with(13, 18, "'Problem With SITEINFO.DAT - Error: ACCESS DEN"), 0);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// A site file of no bytes is a damaged one, not a first installation: no notice, no
// default record over it; the report once, then the run-time's fatal error.
TEST_F(SiteCheckTest, EmptySiteFileIsReportedAsDamagedAndNothingIsWritten) {
  make_site_file({"Acme Widgets"});
  std::filesystem::resize_file(dir_ / "SITEINFO.DAT", 0);
  const auto before = directory();
  keys.keys({kEnter, kEnter});  // continue, then the key that ends the fatal report

  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitFatal);

  EXPECT_EQ(notice_frame(), -1);
  EXPECT_EQ(prompts_showing("Problem With SITEINFO.DAT - Error: INVALID DATA FILE"), 1);
  EXPECT_EQ(directory(), before);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// A lost site file whose log still held changes: the log is kept, and the user told.
TEST_F(SiteCheckTest, LostSiteFileHasItsUnfinishedLogSetAside) {
  make_site_file({"Acme Widgets"});
  remove_file("SITEINFO.DAT");
  {
    std::ofstream log(dir_ / "SITEINFO.LOG", std::ios::binary | std::ios::app);
    log << std::string(100, 'x');
  }
  const std::string log = file_bytes("SITEINFO.LOG");
  keys.keys({kEnter, 'x'});  // the notice, then the set-aside line

  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitNormal);

  const std::string line = "SITEINFO.LOG SET ASIDE AS SITEINFO.LOG.1 - PRESS A KEY";
  const int shown = frame_with(25, 1, blanks((80 - static_cast<int>(line.size()) + 1) / 2) + line);
  ASSERT_GE(shown, 0);
  EXPECT_EQ(frames()[shown].at(25, 1).attr, kBlackOnLightGrey);
  EXPECT_EQ(file_bytes("SITEINFO.LOG.1"), log);
  expect_default_record_only();
  EXPECT_EQ(keys.keys_left(), 0u);
}

TEST_F(SiteCheckTest, SiteFileThatCannotBeCreatedIsReportedOnce) {
  RefusingFileSystem refusing;
  refusing.refuse("SITEINFO.DAT", {files::OpenMode::kCreate, files::OpenMode::kCreateNew}, EACCES);
  use_file_system(refusing);
  keys.keys({kEnter, kEnter, kEnter});  // the notice, continue, the fatal report

  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitFatal);

  EXPECT_EQ(prompts_showing("Cannot Create SITEINFO.DAT - Error: ACCESS DENIED"), 1);
  EXPECT_FALSE(file_exists("SITEINFO.DAT"));
}

// The default record must not pass for written when it never reached the file: the
// failure is reported right after the notice, and again when the empty file is found.
TEST_F(SiteCheckTest, DefaultRecordThatCannotBeWrittenIsReported) {
  RefusingFileSystem refusing;
  // The new file's log holds its header; the add's change record finds no room, so the
  // rewrite that follows has no record to rewrite.
  refusing.refuse_growth("SITEINFO.LOG", 64, ENOSPC);
  use_file_system(refusing);
  keys.keys({kEnter, kEnter, kEnter});  // the notice, then continue twice

  EXPECT_EQ(run(run::CHECK_FILE), runtime::kExitNormal);

  EXPECT_TRUE(file_exists("SITEINFO.DAT"));
  EXPECT_EQ(prompts_showing("Problem With SITEINFO.DAT - Error: RECORD NOT AVAILABLE"), 2);
  EXPECT_EQ(keys.keys_left(), 0u);
}

}  // namespace
}  // namespace zentory::startup_test
