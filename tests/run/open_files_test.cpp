// Opening, creating and repairing the data files at start-up.
#include "run/open_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files/keyed_file.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/declarations.h"
#include "records/files.h"
#include "records/record_codec.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

using files::OpenMode;
using terminal::kEnter;
using terminal::kEsc;

constexpr const char* kInventoryFiles[] = {"ZENTORY.DAT", "ZENTORY.K01", "ZENTORY.K02",
                                           "ZENTORY.K03", "ZENTORY.K04", "ZENTORY.K05",
                                           "ZENTORY.MEM"};

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The number of records reached by reading key `key` from its start to its end.
int records_in_key(int key) {
  auto& file = records::ZENTORY_FILE();
  file.set(key);
  int count = 0;
  while (!file.eof()) {
    file.next();
    if (records::error_code() != 0) break;
    ++count;
  }
  return count;
}

std::optional<std::uint8_t> override_after_open;

class OpenFilesTest : public StartupTest {};

TEST_F(OpenFilesTest, MissingInventoryIsCreatedEmptyWhileTheProgressLineNamesEachFile) {
  make_site_file({"Acme Widgets"});

  EXPECT_EQ(run(run::G_OPENFILES), runtime::kExitNormal);

  // The worked example: 28 and 27 leading blanks, each line filling the row.
  const int inventory = frame_with(25, 1, blanks(28) + "OPENING FILE: ZENTORY.DAT ");
  ASSERT_GE(inventory, 0);
  EXPECT_EQ(frames()[inventory].text(25), blanks(28) + "OPENING FILE: ZENTORY.DAT" + blanks(27));
  EXPECT_EQ(frames()[inventory].at(25, 29).attr, 0x07);
  const int site = frame_with(25, 1, blanks(27) + "OPENING FILE: SITEINFO.DAT ", inventory);
  EXPECT_GT(site, inventory);
  EXPECT_EQ(prompts_showing(""), 0);
  for (const char* name : kInventoryFiles) EXPECT_TRUE(file_exists(name)) << name;
  EXPECT_EQ(records::ZENTORY_FILE().records(), 0);
  // Both lines gone: the whole screen is cleared at the end.
  for (int row = 1; row <= terminal::kRows; ++row)
    EXPECT_EQ(runtime::display().text(row), blanks(80));
}

TEST_F(OpenFilesTest, MissingKeyFileIsRebuiltOnAGreyLineAndEveryRecordIsInEveryKey) {
  make_inventory(12);
  remove_file("ZENTORY.K03");

  EXPECT_EQ(run([] {
              run::G_OPENFILES2(records::ZENTORY_FILE());
              override_after_open = runtime::colour_override();
            }),
            runtime::kExitNormal);

  const int rebuilding = frame_with(25, 1, blanks(22) + "REBUILDING KEY FILES FOR ZENTORY.DAT");
  ASSERT_GE(rebuilding, 0);
  const auto& frame = frames()[rebuilding];
  EXPECT_EQ(frame.text(25), blanks(22) + "REBUILDING KEY FILES FOR ZENTORY.DAT" + blanks(22));
  for (int col : {1, 23, 80}) EXPECT_EQ(frame.at(25, col).attr, 0x70) << col;
  // The row is cleared after the rebuild, and light grey on black stays in force.
  EXPECT_EQ(runtime::display().text(25), blanks(80));
  EXPECT_EQ(runtime::display().at(25, 1).attr, 0x07);
  EXPECT_EQ(override_after_open, std::optional<std::uint8_t>(0x07));

  EXPECT_TRUE(file_exists("ZENTORY.K03"));
  records::ZENTORY_FILE().open();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  for (int key = records::BY_ITEM; key <= records::BY_WHERESTO; ++key) {
    EXPECT_EQ(records_in_key(key), 12) << "key " << key;
  }
  records::ZENTORY_FILE().get(7);
  EXPECT_EQ(records::ZEN.ITEM, 7);
  EXPECT_EQ(records::ZEN.COMMENTS.trimmed(), "Notes of item 7");
}

TEST_F(OpenFilesTest, MissingMemoFileStopsAfterEveryEnterAndIsNeverRecreated) {
  make_inventory(3);
  remove_file("ZENTORY.MEM");
  const std::string data_before = file_bytes("ZENTORY.DAT");
  keys.keys({kEnter, kEnter, kEsc});

  EXPECT_EQ(run([] { run::G_OPENFILES2(records::ZENTORY_FILE()); }), runtime::kExitNormal);

  // The error text follows the name directly; the message loses its end at 46.
  EXPECT_EQ(prompts_showing("Cannot Open Memo File for ZENTORY.DATMEMO FILE NOT FOUND"), 3);
  EXPECT_GE(frame_with(13, 18, "'Cannot Open Memo File for ZENTORY.DATMEMO FIL"), 0);
  EXPECT_FALSE(file_exists("ZENTORY.MEM"));
  EXPECT_EQ(file_bytes("ZENTORY.DAT"), data_before);
  EXPECT_EQ(keys.keys_left(), 0u);
}

// A start that has to make ZENTORY.DAT anew keeps the old inventory's notes and key
// files under a new number each time, says so on row 25 and waits for a key.
TEST_F(OpenFilesTest, LostInventoryHasItsNotesAndKeysSetAsideEachTimeUnderANewNumber) {
  make_inventory(3);
  make_site_file({"Acme Widgets"});
  const std::string first_notes = file_bytes("ZENTORY.MEM");
  const std::string first_key = file_bytes("ZENTORY.K02");
  remove_file("ZENTORY.DAT");
  keys.keys({'x'});

  EXPECT_EQ(run(run::G_OPENFILES), runtime::kExitNormal);

  const std::string line =
      "ZENTORY.MEM,.K01-.K05,.HST SET ASIDE: NAMES NOW END IN .1 - PRESS A KEY";
  const int notice = frame_with(25, 1, blanks(5) + line);
  ASSERT_GE(notice, 0);
  EXPECT_EQ(frames()[notice].text(25), blanks(5) + line + blanks(4));
  for (int col : {1, 8, 80}) EXPECT_EQ(frames()[notice].at(25, col).attr, 0x70) << col;
  // It stays until the key: the site file is opened only after it.
  EXPECT_GT(frame_with(25, 1, blanks(27) + "OPENING FILE: SITEINFO.DAT"), notice);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(file_bytes("ZENTORY.MEM.1"), first_notes);
  EXPECT_EQ(file_bytes("ZENTORY.K02.1"), first_key);
  EXPECT_EQ(records::ZENTORY_FILE().records(), 0);

  // A note in the new inventory, and the data file lost again: .1 stays as it is.
  auto& file = records::ZENTORY_FILE();
  file.clear();
  records::ZEN.ITEM = 1;
  records::ZEN.COMMENTS = "The second inventory's note";
  file.add();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  records::reset_files();
  const std::string second_notes = file_bytes("ZENTORY.MEM");
  remove_file("ZENTORY.DAT");
  keys.keys({kEnter});

  EXPECT_EQ(run(run::G_OPENFILES), runtime::kExitNormal);

  EXPECT_GE(
      frame_with(25, 1, blanks(5) + "ZENTORY.MEM,.K01-.K05,.HST SET ASIDE: NAMES NOW END IN .2"),
      0);
  EXPECT_EQ(file_bytes("ZENTORY.MEM.1"), first_notes);
  EXPECT_EQ(file_bytes("ZENTORY.MEM.2"), second_notes);
  EXPECT_EQ(records::ZENTORY_FILE().records(), 0);
}

// A data file of no bytes has lost its records: the start stops, as for any file it
// cannot read, and writes nothing (the notes stay where they are).
TEST_F(OpenFilesTest, EmptyInventoryFileStopsTheStartAndNothingIsWritten) {
  make_inventory(3);
  make_site_file({"Acme Widgets"});
  std::filesystem::resize_file(dir_ / "ZENTORY.DAT", 0);
  const auto before = directory();
  keys.keys({kEnter, kEsc});

  EXPECT_EQ(run(run::G_OPENFILES), runtime::kExitNormal);

  EXPECT_EQ(prompts_showing("Cannot Open ZENTORY.DAT - Error: INVALID DATA FILE"), 2);
  EXPECT_EQ(directory(), before);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(runtime::words_after_the_end(), "") << "the prompt says all there is to say";
}

// A log damaged after a writer was killed: the start stops, naming the log, and writes
// nothing; once the program has ended the shell is told to run --repair.
TEST_F(OpenFilesTest, ADamagedLogStopsTheStartAndPointsAtTheRepair) {
  make_inventory(3);
  make_site_file({"Acme Widgets"});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::KeyedFile file(records::inventory_declaration());
    if (!file.open().ok()) _exit(3);
    records::InventoryRecord item;
    records::clear_record(item, records::ClearTo::kBlank);
    item.ITEM = 9;
    item.PRODUCT = "Killed Writer";
    records::encode(item, file.record(), file.memo());
    _exit(file.add().ok() ? 0 : 4);  // no close: the change stays in the log
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  {
    std::fstream log(dir_ / "ZENTORY.LOG", std::ios::in | std::ios::out | std::ios::binary);
    log.seekg(64 + 20);  // inside the first record
    const char byte = static_cast<char>(log.get() ^ 0x40);
    log.seekp(64 + 20);
    log.put(byte);
  }
  const auto before = directory();
  keys.keys({kEnter, kEsc});

  EXPECT_EQ(run(run::G_OPENFILES), runtime::kExitNormal);

  EXPECT_EQ(prompts_showing("Cannot Open ZENTORY.DAT - Error: ZENTORY.LOG"), 2);
  EXPECT_EQ(directory(), before);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(runtime::words_after_the_end(),
            "ZENTORY.DAT cannot be opened: ZENTORY.LOG is damaged; run zentory --repair (it "
            "keeps every change it can prove)");
}

struct RefusedOpen {
  const char* refused;  // the file whose opening fails
  std::vector<OpenMode> modes;
  bool remove_first;     // the file is missing, so it is created
  bool remove_key_file;  // a key file is missing, so the keys are rebuilt
  const char* message;   // the whole message
  const char* shown;     // what row 13 shows of it
};

class RefusedOpenTest : public OpenFilesTest, public ::testing::WithParamInterface<RefusedOpen> {};

// Every failure that cannot be repaired keeps the prompt up: Enter brings it back, Esc
// ends the program.
TEST_P(RefusedOpenTest, StopPromptComesBackUntilQuit) {
  const RefusedOpen& c = GetParam();
  make_inventory(2);
  make_site_file({"Acme Widgets"});
  if (c.remove_first) remove_file(c.refused);
  if (c.remove_key_file) remove_file("ZENTORY.K01");
  RefusingFileSystem refusing;
  refusing.refuse(c.refused, c.modes, EACCES);
  use_file_system(refusing);
  keys.keys({kEnter, kEnter, kEsc});

  EXPECT_EQ(run(run::G_OPENFILES), runtime::kExitNormal);

  EXPECT_EQ(prompts_showing(c.message), 3);
  EXPECT_GE(frame_with(13, 18, c.shown), 0) << c.shown;
  EXPECT_EQ(keys.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RefusedOpenTest,
    ::testing::Values(RefusedOpen{"ZENTORY.DAT",
                                  {OpenMode::kReadOnly, OpenMode::kReadWrite},
                                  false,
                                  false,
                                  "Cannot Open ZENTORY.DAT - Error: ACCESS DENIED",
                                  "'Cannot Open ZENTORY.DAT - Error: ACCESS DENIE"},
                      RefusedOpen{"SITEINFO.DAT",
                                  {OpenMode::kReadOnly, OpenMode::kReadWrite},
                                  false,
                                  false,
                                  "Cannot Open SITEINFO.DAT - Error: ACCESS DENIED",
                                  "'Cannot Open SITEINFO.DAT - Error: ACCESS DENI"},
                      RefusedOpen{"ZENTORY.DAT",
                                  {OpenMode::kCreate, OpenMode::kCreateNew},
                                  true,
                                  false,
                                  "Cannot Create ZENTORY.DAT - Error: ACCESS DENIED",
                                  "'Cannot Create ZENTORY.DAT - Error: ACCESS DEN"},
                      RefusedOpen{"ZENTORY.K01",
                                  {OpenMode::kCreate, OpenMode::kCreateNew},
                                  false,
                                  true,
                                  "Cannot Build ZENTORY.DAT - Error: ACCESS DENIED",
                                  "'Cannot Build ZENTORY.DAT - Error: ACCESS DENI"}));

}  // namespace
}  // namespace zentory::startup_test
