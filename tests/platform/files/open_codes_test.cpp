// The codes open, create, build and close report: missing, read-only, locked, misnamed
// and mismatched files, and operating-system errors mapped to the error table.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace zentory::files::testing {
namespace {

// Puts files into a bad or unusual state and checks which status code the next call reports. The
// fixture leaves a closed file of two records in the simulated file system; the tests alter bytes,
// remove files, deny writing or make a call fail, then open it afresh. Setup has to close its
// file, because an open one keeps its lock and later opens would report kFileIsAlreadyLocked
// instead. The last tests work on real files in a temporary directory, where errors and locks
// between processes come from the operating system.
class OpenCodesTest : public SimFileTest {
 protected:
  void SetUp() override {
    SimFileTest::SetUp();
    add(named(1, "one", "Vault", "memo one"));
    add(named(2, "two", "Annex"));
    ASSERT_TRUE(file_->close().ok());
  }
  int open_code(FileDeclaration declaration = item_declaration(kData)) {
    auto file = make_file(&fs_, std::move(declaration));
    const int code = file->open().code();
    // Asks is_open rather than the code: a file may be open despite a nonzero code, as when it is
    // read-only or its keys need rebuilding.
    if (file->is_open()) (void)file->close();
    return code;
  }
};

TEST_F(OpenCodesTest, SoundFilesOpen) {
  EXPECT_EQ(open_code(), 0);
}

TEST_F(OpenCodesTest, MissingDataFileIsTwoAndCreateMakesIt) {
  auto file = make_file(&fs_, item_declaration("NEW.DAT"));
  EXPECT_EQ(file->open().code(), data::kFileNotFound);
  EXPECT_FALSE(file->is_open());
  ASSERT_TRUE(file->create().ok());
  EXPECT_TRUE(fs_.has("NEW.MEM"));
  EXPECT_TRUE(fs_.has("NEW.K04"));
  EXPECT_EQ(file->records(), 0);
}

// Create names a data file only once it is whole: one of no bytes has lost them.
TEST_F(OpenCodesTest, EmptyDataFileIsDamagedNotMissing) {
  fs_.set_bytes(kData, {});
  EXPECT_EQ(open_code(), data::kInvalidDataFile);
  // A refused open leaves the file as it found it. Writing a new header here would turn lost data
  // into a valid empty file.
  EXPECT_EQ(fs_.bytes(kData).size(), 0u);
}

TEST_F(OpenCodesTest, ReadOnlyDataFileOpensForReading) {
  for (const char* name : {"INV.DAT", "INV.MEM", "INV.K01", "INV.K02", "INV.K03", "INV.K04"})
    fs_.deny_writing(name);
  auto file = make_file();
  EXPECT_EQ(file->open().code(), data::kFileOpenedReadOnly);
  ASSERT_TRUE(file->is_open());
  expect_file_holds(*file, model_);
  // Gives put and remove a current record, so that their refusal comes from the denied writing and
  // not from kRecordNotAvailable.
  ASSERT_TRUE(file->get(1).ok());
  EXPECT_EQ(file->put().code(), data::kAccessDenied);
  EXPECT_EQ(file->remove().code(), data::kAccessDenied);
  EXPECT_EQ(file->add().code(), data::kAccessDenied);
  EXPECT_EQ(file->build().code(), data::kAccessDenied);
  EXPECT_TRUE(file->close().ok());
}

TEST_F(OpenCodesTest, NamesThatCannotBeDataFiles) {
  EXPECT_EQ(open_code(item_declaration("")), data::kInvalidFilename);
  // INV.MEM and INV.K02 are the memo and key files of INV.DAT, so accepting either as a data file
  // would confuse the two.
  EXPECT_EQ(open_code(item_declaration("INV.MEM")), data::kInvalidFileExtension);
  EXPECT_EQ(open_code(item_declaration("INV.K02")), data::kInvalidFileExtension);
  auto file = make_file(&fs_, item_declaration("INV.LOG"));
  EXPECT_EQ(file->create().code(), data::kInvalidFileExtension);
  EXPECT_FALSE(fs_.has("INV.LOG.MEM"));
}

TEST_F(OpenCodesTest, OpenTwiceIsFiftyOneAndCloseTwiceThirtySeven) {
  auto file = make_file();
  ASSERT_TRUE(file->open().ok());
  EXPECT_EQ(file->open().code(), data::kFileAlreadyOpen);
  EXPECT_EQ(file->create().code(), data::kFileAlreadyOpen);
  EXPECT_TRUE(file->is_open());
  EXPECT_TRUE(file->close().ok());
  EXPECT_EQ(file->close().code(), data::kFileNotOpen);
  EXPECT_EQ(file->next().code(), data::kFileNotOpen);
  EXPECT_EQ(file->get(1).code(), data::kFileNotOpen);
  EXPECT_EQ(file->add().code(), data::kFileNotOpen);
  // records and eof return no status, so a closed file answers like an empty one, and a loop that
  // reads until eof ends at once.
  EXPECT_EQ(file->records(), 0);
  EXPECT_TRUE(file->eof());
}

// The lock holds between two KeyedFile objects of one process, not just between processes. `first`
// stays open throughout, so both the open and the create run into it.
TEST_F(OpenCodesTest, SecondOpenInTheSameProcessIsLocked) {
  auto first = make_file();
  ASSERT_TRUE(first->open().ok());
  EXPECT_EQ(open_code(), data::kFileIsAlreadyLocked);
  auto second = make_file();
  EXPECT_EQ(second->create().code(), data::kFileIsAlreadyLocked);
  EXPECT_EQ(first->records(), 2) << "a refused create must not empty the open file";
}

TEST_F(OpenCodesTest, MemoFileMissingOrNotAMemoFile) {
  const auto memo = fs_.bytes("INV.MEM");
  ASSERT_EQ(fs_.remove("INV.MEM"), 0);
  EXPECT_EQ(open_code(), data::kMemoFileNotFound);
  // Wrong content and no content are both kInvalidMemoFile; the not-found code is kept for a file
  // that is absent.
  fs_.set_bytes("INV.MEM", std::vector<std::uint8_t>(600, 'x'));
  EXPECT_EQ(open_code(), data::kInvalidMemoFile);
  fs_.set_bytes("INV.MEM", {});
  EXPECT_EQ(open_code(), data::kInvalidMemoFile);
  // A memo file of another data file (same declaration) is not this one's.
  auto other = make_file(&fs_, item_declaration("OTHER.DAT"));
  ASSERT_TRUE(other->create().ok());
  ASSERT_TRUE(other->close().ok());
  fs_.set_bytes("INV.MEM", fs_.bytes("OTHER.MEM"));
  EXPECT_EQ(open_code(), data::kInvalidMemoFile);
  // The original bytes open again, so none of the refused opens changed the data file in a way
  // that parts it from its memo file.
  fs_.set_bytes("INV.MEM", memo);
  EXPECT_EQ(open_code(), 0);
}

TEST_F(OpenCodesTest, KeyFileMissingStaleOrDirtyIsFortySix) {
  // Taken while both records are live; the delete below makes this copy out of date.
  const auto stale = fs_.bytes("INV.K02");
  {
    auto file = make_file();
    ASSERT_TRUE(file->open().ok());
    ASSERT_TRUE(file->get(1).ok());
    ASSERT_TRUE(file->remove().ok());
    ASSERT_TRUE(file->close().ok());
  }
  EXPECT_EQ(open_code(), 0);
  // Read after open_code, so that it matches whatever that open and close left in the data file.
  const auto current = fs_.bytes("INV.K02");
  fs_.set_bytes("INV.K02", stale);  // from before the delete: the data file moved on
  EXPECT_EQ(open_code(), data::kKeyFileMustBeRebuilt);
  fs_.set_bytes("INV.K02", current);
  ASSERT_EQ(fs_.remove("INV.K04"), 0);
  EXPECT_EQ(open_code(), data::kKeyFileMustBeRebuilt);
  // The temporary object is gone at the end of this statement, and its lock with it, which the
  // open_code after it depends on.
  ASSERT_TRUE(make_file()->build().ok());
  EXPECT_EQ(open_code(), 0);
  // A writer that died: its key files are dirty (and its log not empty).
  auto file = make_file();
  ASSERT_TRUE(file->open().ok());
  // Numbers 10 to 399 make 390 adds; with the one record left after the delete, the file holds
  // 391.
  for (std::int16_t n = 10; n < 400; ++n) {
    store_item(*file, named(n, "name " + std::to_string(n)));
    ASSERT_TRUE(file->add().ok());
  }
  // Copied while `file` is still open, so no close has settled the key files. The lock does not
  // come along, or the open below would report kFileIsAlreadyLocked.
  auto died = fs_.copy();
  FileOptions options;
  // The options take a bare pointer, so `died` must outlive `after`; declared earlier, it is
  // destroyed later.
  options.file_system = died.get();
  KeyedFile after(item_declaration(kData), options);
  EXPECT_EQ(after.open().code(), data::kKeyFileMustBeRebuilt);
  // The count is right before the rebuild, so it does not depend on the key files being usable.
  EXPECT_EQ(after.records(), 391);
  ASSERT_TRUE(after.build().ok());
  EXPECT_EQ(after.records(), 391);
}

TEST_F(OpenCodesTest, KeyFileShortForeignOrShorterEntries) {
  const auto k01 = fs_.bytes("INV.K01");
  const auto k02 = fs_.bytes("INV.K02");
  fs_.set_bytes("INV.K02", std::vector<std::uint8_t>(k02.begin(), k02.begin() + 100));
  EXPECT_EQ(open_code(), data::kInvalidKeyFile);
  fs_.set_bytes("INV.K02", {});
  EXPECT_EQ(open_code(), data::kInvalidKeyFile);
  fs_.set_bytes("INV.K02", std::vector<std::uint8_t>(8192, 0x5A));
  EXPECT_EQ(open_code(), data::kInvalidKeyFile);
  // Key 1 (2-byte values) where key 2 (20-byte values) belongs: entries too short.
  fs_.set_bytes("INV.K02", k01);
  // A well-formed key file with entries shorter than declared has a code of its own; one with
  // longer entries, as in the next case, gets kInvalidKeyFile.
  EXPECT_EQ(open_code(), data::kDataFileDoesNotMatch);
  // And the other way round: the header is not key 1's.
  fs_.set_bytes("INV.K02", k02);
  fs_.set_bytes("INV.K01", k02);
  EXPECT_EQ(open_code(), data::kInvalidKeyFile);
  // Build mends all of it.
  ASSERT_TRUE(make_file()->build().ok());
  EXPECT_EQ(open_code(), 0);
}

TEST_F(OpenCodesTest, DeclarationMismatchIsFatal) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; one with captures
    // would not convert.
    void (*change)(FileDeclaration&);
    int code;
  };
  // A wrong number of keys counts as a record mismatch; only a difference inside a key gives
  // kInvalidKeyDeclaration.
  const std::vector<Case> cases = {
      {"record length", [](FileDeclaration& d) { d.record_length = 65; },
       data::kInvalidRecordDeclaration},
      {"field count", [](FileDeclaration& d) { d.field_count = 6; },
       data::kInvalidRecordDeclaration},
      {"no memo", [](FileDeclaration& d) { d.memo_length = 0; }, data::kInvalidRecordDeclaration},
      {"key count", [](FileDeclaration& d) { d.keys.pop_back(); }, data::kInvalidRecordDeclaration},
      {"attributes",
       [](FileDeclaration& d) { d.keys[0].attributes = kKeyDuplicates | kKeyCaseFold; },
       data::kInvalidKeyDeclaration},
      {"key field", [](FileDeclaration& d) { d.keys[2].part.offset = 24; },
       data::kInvalidKeyDeclaration},
  };
  for (const Case& c : cases) {
    // A fresh declaration for each case keeps the changes from adding up, so a code belongs to one
    // difference alone.
    FileDeclaration d = item_declaration(kData);
    c.change(d);
    auto file = make_file(&fs_, d);
    const Status s = file->open();
    EXPECT_EQ(s.code(), c.code) << c.what;
    EXPECT_TRUE(s.fatal()) << c.what;
    EXPECT_EQ(fatal_heading(s.operation()), "ERROR IN OPEN");
    EXPECT_FALSE(file->is_open());
  }
}

TEST_F(OpenCodesTest, DataFileThatIsNotOursIsThirtySix) {
  auto data = fs_.bytes(kData);
  // Exclusive-or flips one bit, so the byte is sure to differ whatever it held.
  data[3] ^= 0x20;
  fs_.set_bytes(kData, data);
  EXPECT_EQ(open_code(), data::kInvalidDataFile);
}

TEST_F(OpenCodesTest, WriteFailuresGiveTheSystemsCode) {
  auto file = make_file();
  ASSERT_TRUE(file->open().ok());
  store_item(*file, named(3, "three"));
  // The second write: the first asks for room ahead and, refused, gives way to one of
  // just what the change needs.
  fs_.fail_write(2, ENOSPC);
  const Status s = file->add();
  // ENOSPC comes back as the general run-time code with the system's text in capitals, whereas
  // EACCES below has a code of its own.
  EXPECT_EQ(s.code(), data::kRunTimeMessage);
  EXPECT_EQ(s.message(), "NO SPACE LEFT ON DEVICE");
  EXPECT_FALSE(s.fatal());
  fs_.fail_sync(1, EACCES);
  EXPECT_EQ(file->add().code(), data::kAccessDenied);
  // The buffer still holds item 3, so this is the same add a third time. Had either failed attempt
  // left its number in the unique key, this one would report kCreatesDuplicateKey.
  EXPECT_TRUE(file->add().ok()) << "a failed change leaves the file usable";
}

// ---- On the operating system's files ---------------------------------------------------

class OsFilesTest : public ::testing::Test {
 protected:
  // Must stay declared before data_, whose initializer uses it: members are initialized in the
  // order of declaration.
  TempDir dir_{fast_temp_base()};
  std::string data_ = dir_.file("INV.DAT");
};

TEST_F(OsFilesTest, SystemErrorsMapToTheTable) {
  { std::ofstream(dir_.file("plain")) << "x"; }
  // A path that runs through a regular file fails with ENOTDIR, while a directory that does not
  // exist gives ENOENT, the same error as a missing file. Hence the different codes here and for
  // missing_dir.
  KeyedFile under_a_file(item_declaration(dir_.file("plain/INV.DAT")));
  EXPECT_EQ(under_a_file.open().code(), data::kPathNotFound);
  EXPECT_EQ(under_a_file.create().code(), data::kPathNotFound);
  KeyedFile missing_dir(item_declaration(dir_.file("nowhere/INV.DAT")));
  EXPECT_EQ(missing_dir.open().code(), data::kFileNotFound);
  std::filesystem::create_directory(dir_.file("DIR.DAT"));
  KeyedFile a_directory(item_declaration(dir_.file("DIR.DAT")));
  const Status s = a_directory.open();
  EXPECT_EQ(s.code(), data::kRunTimeMessage);
  EXPECT_EQ(s.message(), "IS A DIRECTORY");
}

TEST_F(OsFilesTest, SecondProcessIsRefusedAndWritesNothing) {
  KeyedFile file(item_declaration(data_));
  ASSERT_TRUE(file.create().ok());
  Item item;
  item.item = 1;
  item.name = "held";
  store_item(file, item);
  ASSERT_TRUE(file.add().ok());
  auto snapshot = [&] {
    std::vector<std::pair<std::string, std::uintmax_t>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      out.emplace_back(e.path().filename().string(), std::filesystem::file_size(e.path()));
    // A directory is listed in no fixed order, so two snapshots compare equal only when sorted.
    // They hold names and sizes, not contents.
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto before = snapshot();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyedFile second(item_declaration(data_));
    const int open = second.open().code();
    const int create = second.create().code();
    const int build = second.build().code();
    // The child reports through its exit status, since a failed expectation in it would not reach
    // the parent. _exit also skips destructors and exit handlers, so the child's inherited copy of
    // `file` is not closed there.
    _exit(open == data::kFileIsAlreadyLocked && create == data::kFileIsAlreadyLocked &&
                  build == data::kFileIsAlreadyLocked
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal fails the test too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(file.close().ok());
  // Once closed, another process may open it.
  const pid_t next = fork();
  ASSERT_GE(next, 0);
  if (next == 0) {
    KeyedFile second(item_declaration(data_));
    _exit(second.open().ok() && second.records() == 1 ? 0 : 1);
  }
  ASSERT_EQ(waitpid(next, &status, 0), next);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(OsFilesTest, FilesSurviveCloseAndReopen) {
  Model model;
  {
    KeyedFile file(item_declaration(data_));
    ASSERT_TRUE(file.create().ok());
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (std::int16_t n = 1; n <= 500; ++n) {
      const Item item = random_item(rng, n);
      store_item(file, item);
      ASSERT_TRUE(file.add().ok());
      // add makes the new record current, so pointer gives the record number under which the model
      // must keep the item.
      model[file.pointer()] = item;
    }
    ASSERT_TRUE(file.close().ok());
  }
  // A new object, made after the first has closed and gone out of scope, so what it finds has to
  // come from the files.
  KeyedFile file(item_declaration(data_));
  ASSERT_TRUE(file.open().ok());
  expect_file_holds(file, model);
}

}  // namespace
}  // namespace zentory::files::testing
