// --import on real files: columns in any order, unknown and repeated columns, missing
// columns, every value checked with its line and column, the dry run, the numbers new
// items get, and the import as one decision when the files fail.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <sstream>

#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "support/os_files.h"
#include "tools/exchange/import_mode.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

// Puts the CSV text into the test's directory and runs the real tool on it, so each test checks
// the report, the exit status and the files left behind together.
class ImportTest : public ToolsTest {
 protected:
  // in.csv is written anew by each call, so a test that compares the directory before and after
  // must leave that file out of the comparison.
  RunResult import(const std::string& csv, bool dry = false) {
    set_bytes("in.csv", csv);
    std::vector<std::string> args = {"--import", "in.csv"};
    if (dry) args.push_back("--dry-run");
    return run(args);
  }
  static bool says(const RunResult& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
  }
  // What ends the import is an error: said on standard error, not in the report.
  static bool fails_saying(const RunResult& r, const std::string& text) {
    // Both halves matter: the text has to follow the program's name on standard error, and it must
    // not appear in the report as well.
    return r.err.find("zentory: " + text) != std::string::npos &&
           r.out.find(text) == std::string::npos;
  }
};

TEST_F(ImportTest, ColumnsInAnyOrderAndMissingOnesBlank) {
  // The header cells differ from the inventory's own names in case and have blanks around
  // "Publisher", and must still be matched. The second row leaves all but the product empty.
  const RunResult r = import(
      "cost,PRODUCT NAME, Publisher ,Date Purchased\r\n"
      "495.00,WordPerfect,WordPerfect Corp,1993-03-05\r\n"
      ",Lotus 1-2-3,,\r\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(says(r, "Added 2 items to ZENTORY.DAT, item numbers 1 to 2.")) << r.out;
  const auto items = read_inventory();
  ASSERT_EQ(items.size(), 2u);
  // The expected item starts as a blank record, so every column the CSV lacks is compared with
  // what a blank record holds.
  records::InventoryRecord want;
  records::clear_record(want, records::ClearTo::kBlank);
  want.ITEM = 1;
  want.PRODUCT = "WordPerfect";
  want.PUB = "WordPerfect Corp";
  want.COST = 495;
  // The day number the record keeps for the row's 1993-03-05.
  want.ACQUIRED = 70194;
  expect_same_item(want, items[0], "first row");
  // Starts again from a fresh record, so the cost, date and publisher of the first row are not
  // expected in the second; a value carried from row to row would show here.
  want = records::InventoryRecord{};
  records::clear_record(want, records::ClearTo::kBlank);
  want.ITEM = 2;
  want.PRODUCT = "Lotus 1-2-3";
  expect_same_item(want, items[1], "second row");
}

TEST_F(ImportTest, UnknownRepeatedOrMissingRequiredColumnsRefuseTheWholeFile) {
  struct Case {
    const char* header;
    const char* said;
  };
  // In the second case "cost" repeats "Cost" because case is ignored, and the message gives the
  // name as the inventory format spells it. Product Name is the column that has to be there.
  const std::vector<Case> cases = {
      {"Product Name,Colour", "line 1, column 2: unknown column \"Colour\""},
      {"Product Name,Cost,cost", "line 1, column 3: the column \"Cost\" appears twice"},
      {"Publisher,Cost", "there is no column \"Product Name\""},
  };
  for (const Case& c : cases) {
    // The row under the header would be good by itself; a wrong header must still stop the whole
    // file before any data file is made.
    const RunResult r = import(std::string(c.header) + "\r\nWordPerfect,1\r\n");
    EXPECT_EQ(r.status, 1) << c.header;
    EXPECT_TRUE(says(r, c.said)) << r.out;
    EXPECT_TRUE(says(r, "Nothing imported.")) << r.out;
    EXPECT_FALSE(exists("ZENTORY.DAT")) << c.header;
  }
  const RunResult empty = import("");
  EXPECT_EQ(empty.status, 1);
  EXPECT_TRUE(says(empty, "not even a header row")) << empty.out;
}

TEST_F(ImportTest, BadRowsAreNamedByLineAndColumnAndLeftOut) {
  const RunResult r = import(
      "Product Name,Number of Users,Date Purchased,Publisher,Notes and Comments,Publisher Phone\r\n"
      "Good One,5,1993-03-05,Borland,\"two\r\nlines\",2125551234\r\n"    // lines 2-3
      "Too Many Users,255,,,,\r\n"                                       // line 4
      "No Such Day,1,1993-02-30,,,\r\n"                                  // line 5
      ",1,,,,\r\n"                                                       // line 6
      "Wide,1,,This publisher name is far too long for its field,,\r\n"  // line 7
      "Euro \xE2\x82\xAC,1,,,,\r\n"                                      // line 8
      "Short row,1\r\n"                                                  // line 9
      "Notes,1,,,\"1\n2\n3\n4\",\r\n"                                    // lines 10-13
      "Phone,1,,,,555-1234\r\n"                                          // line 14
      "Good Two,0,,,,\r\n");                                             // line 15
  // Status 1 tells that rows were left out, even though the good ones were added.
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> said = {
      "line 4, column 2 (Number of Users): \"255\" is not from 0 to 254",
      "line 5, column 3 (Date Purchased): \"1993-02-30\" is not a date that exists",
      "line 6, column 1 (Product Name): is empty",
      "line 7, column 4 (Publisher): is 49 characters long; the field holds 30",
      "line 8, column 1 (Product Name): holds \"\xE2\x82\xAC\" (U+20AC) as character 6, which code "
      "page 437 cannot store",
      "line 9: 2 values where the header has 6 columns",
      "line 10, column 5 (Notes and Comments): has 4 lines; the notes hold 3",
      "line 14, column 6 (Publisher Phone): \"555-1234\" is not a telephone number",
      "Added 2 items to ZENTORY.DAT, item numbers 1 to 2.",
      "8 rows were not added: see above.",
  };
  for (const std::string& s : said) EXPECT_TRUE(says(r, s)) << s << "\n---\n" << r.out;
  const auto items = read_inventory();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].PRODUCT.trimmed(), "Good One");
  // Note lines are padded with blanks. The blank right after "two" shows that the CR LF inside the
  // quotes only ended the line and was not stored.
  EXPECT_EQ(items[0].comment_line(1).substr(0, 4), "two ");
  EXPECT_EQ(items[0].comment_line(2).substr(0, 6), "lines ");
  EXPECT_EQ(items[1].PRODUCT.trimmed(), "Good Two");
}

// A value that holds a terminal's commands (a title set, a colour turned on) must not
// reach the terminal through the message that quotes it.
TEST_F(ImportTest, MessagesQuotingAValueWriteItsControlCharactersAsNumbers) {
  // The escape \x9B stands last because a hexadecimal escape takes in every hex digit that follows
  // it. The byte alone is not valid UTF-8, so it is shown as a byte and not as a U+ number.
  const std::string evil = "\033]0;PWNED\007\033[31mRED\x9B";
  const std::string shown = "\"<U+001B>]0;PWNED<U+0007><U+001B>[31mRED<byte 0x9B>\"";
  struct Case {
    const char* column;
    const char* problem;
  };
  // Each of these columns has its own check and its own message, and each message quotes the
  // refused value, so each is tried.
  const std::vector<Case> cases = {
      {"Number of Users", " is not a whole number from 0 to 254"},
      {"Delete Flag", " is not a whole number from 0 to 255"},
      {"Extension", " is not a whole number from 0 to 9999"},
      {"Cost", " is not an amount"},
      {"Date Purchased", " is not a date in the form YYYY-MM-DD"},
      {"Date of Last Upgrade", " is not a date in the form YYYY-MM-DD"},
      {"Sale or Disposal Date", " is not a date in the form YYYY-MM-DD"},
      {"Publisher Phone", " is not a telephone number"},
  };
  for (const Case& c : cases) {
    const RunResult r = import(std::string("Product Name,") + c.column + "\r\nX," + evil + "\r\n");
    EXPECT_EQ(r.status, 1) << c.column;
    EXPECT_TRUE(says(r, std::string("line 2, column 2 (") + c.column + "): " + shown + c.problem))
        << r.out;
    // Looks for the raw bytes anywhere in the report, not just in the expected line, so a second
    // unescaped copy would be found too.
    EXPECT_EQ(r.out.find_first_of("\033\007\x9B"), std::string::npos) << c.column;
  }
  // An unknown column name is quoted as well and must be written the same way.
  const RunResult header = import("Product Name,Col\033[2Jour\r\nX,1\r\n");
  EXPECT_TRUE(says(header, "line 1, column 2: unknown column \"Col<U+001B>[2Jour\"")) << header.out;
  EXPECT_EQ(header.out.find('\033'), std::string::npos);
  // All the imports above were refused, so no data file may have been made by any of them.
  EXPECT_FALSE(exists("ZENTORY.DAT"));
}

TEST_F(ImportTest, AllValuesOfARowAreReportedNotJustTheFirst) {
  // The cost has three decimals and the extension is one above its limit of 9999. Both must be
  // named, so reading a row goes on after its first bad value.
  const RunResult r = import("Product Name,Cost,Extension\r\nX,12.345,10000\r\n");
  EXPECT_TRUE(says(r, "line 2, column 2 (Cost)")) << r.out;
  EXPECT_TRUE(says(r, "line 2, column 3 (Extension): \"10000\" is not from 0 to 9999")) << r.out;
}

TEST_F(ImportTest, NewItemsFollowTheHighestNumberInFileOrder) {
  std::vector<records::InventoryRecord> items;
  // The highest number stands in the middle record, so neither the last item's number nor the
  // count of items would give the right next one.
  for (const int n : {7, 40, 3}) items.push_back(sample_item(n));
  write_inventory(items);
  // The CSV's own item numbers are not used: both rows say 1, and they become 41 and 42 in the
  // order of the file.
  const RunResult r = import("Item Number,Product Name\r\n1,First\r\n1,Second\r\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(says(r, "item numbers 41 to 42")) << r.out;
  const auto after = read_inventory();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[3].ITEM, 41);
  EXPECT_EQ(after[3].PRODUCT.trimmed(), "First");
  EXPECT_EQ(after[4].ITEM, 42);
}

TEST_F(ImportTest, WhenTheNumbersRunOutNothingIsAdded) {
  // The highest number is 32766 and the last possible one 32767, so exactly one more item fits.
  write_inventory({sample_item(32766)});
  set_bytes("in.csv", "");
  const auto before = contents();
  // With two good rows and one number left, the import must refuse both and not add the first
  // alone.
  const RunResult r = import("Product Name\r\nOne\r\nTwo\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(says(r,
                   "has room for 1 more item (item numbers end at 32767), and the file has 2 "
                   "good rows. Nothing imported."))
      << r.out;
  // in.csv is rewritten by import() itself, so it is taken out of both sides before the
  // directories are compared.
  auto after = contents();
  after.erase("in.csv");
  auto expected = before;
  expected.erase("in.csv");
  EXPECT_EQ(after, expected);
  // A single row takes the last number, 32767, and after that even one row is too many.
  const RunResult one = import("Product Name\r\nOne\r\n");
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_TRUE(says(one, "item numbers 32767 to 32767")) << one.out;
  EXPECT_EQ(import("Product Name\r\nOne more\r\n").status, 1);
}

TEST_F(ImportTest, DryRunReportsTheSameAndWritesNothing) {
  write_inventory({sample_item(9)});
  const auto before = contents();
  const std::string csv = "Product Name,Cost\r\nA,1.00\r\nB,oops\r\nC,3\r\n";
  const RunResult dry = import(csv, true);
  EXPECT_EQ(dry.status, 1);
  // Rows A and C are good and the highest number is 9, so the numbers foretold are 10 and 11; the
  // bad row between them uses none up.
  EXPECT_TRUE(says(dry, "Dry run: 2 items would be added, item numbers 10 to 11; nothing written."))
      << dry.out;
  EXPECT_TRUE(says(dry, "line 3, column 2 (Cost)")) << dry.out;
  auto after = contents();
  after.erase("in.csv");
  auto expected = before;
  expected.erase("in.csv");
  EXPECT_EQ(after, expected);
  // In an empty directory a dry run makes no files either.
  std::filesystem::remove(dir_ / "ZENTORY.DAT");
  // The option stands before --import here and after it elsewhere; both orders must be understood.
  const RunResult empty_dir = run({"--dry-run", "--import", "in.csv"});
  EXPECT_TRUE(says(empty_dir, "does not exist yet")) << empty_dir.out;
  EXPECT_FALSE(exists("ZENTORY.DAT"));
}

TEST_F(ImportTest, DryRunSeesWhatACrashLeftWithoutFinishingIt) {
  write_inventory({sample_item(1), sample_item(2), sample_item(3)});
  // A child process stands in for a program that dies: it ends with _exit(), which runs no
  // destructors, so the file is not closed and its lock goes with the process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::KeyedFile file(records::inventory_declaration());
    // The child reports by its exit code, 3 for the open and 4 for an add, because a gtest failure
    // recorded in it would not reach the parent.
    if (!file.open().ok()) _exit(3);
    for (int n = 4; n <= 6; ++n) {
      records::encode(sample_item(n), file.record(), file.memo());
      if (!file.add().ok()) _exit(4);
    }
    _exit(0);  // ends without closing: the adds wait in the log
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must have made all three adds, or the numbers expected below would mean nothing.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Written before the snapshot, so the dry run below must leave every file as it is, the
  // unfinished log included.
  set_bytes("in.csv", "Product Name\r\nNext\r\n");
  const auto before = contents();
  const RunResult dry = run({"--import", "in.csv", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.out;
  // Items 4 to 6 are known only through the log, so the answer 7 shows that the dry run took them
  // into account without writing them to the files.
  EXPECT_TRUE(says(dry, "item numbers 7 to 7")) << dry.out;
  EXPECT_EQ(contents(), before);
  const RunResult real = run({"--import", "in.csv"});
  EXPECT_EQ(real.status, 0) << real.out;
  // The real import finishes what was left, rebuilds the keys first and arrives at the number the
  // dry run named. Six items and the new one make seven.
  EXPECT_TRUE(says(real, "Rebuilding the key files of ZENTORY.DAT first.")) << real.out;
  EXPECT_TRUE(says(real, "item numbers 7 to 7")) << real.out;
  EXPECT_EQ(read_inventory().size(), 7u);
}

// An import into a directory whose data file is gone keeps the old notes, and says so.
TEST_F(ImportTest, ImportingWhereTheDataFileIsLostSetsTheOldNotesAside) {
  write_inventory({sample_item(1)});
  const std::string notes = bytes_of("ZENTORY.MEM");
  // Only the data file goes; the notes file stays behind and belongs to no inventory any more.
  std::filesystem::remove(dir_ / "ZENTORY.DAT");
  const RunResult r = import("Product Name\nLotus 1-2-3\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(says(r, "ZENTORY.MEM of an earlier ZENTORY.DAT set aside as ZENTORY.MEM.1.\n"))
      << r.out;
  // The old notes must survive byte for byte under the new name, while the new inventory starts
  // with its one item.
  EXPECT_EQ(bytes_of("ZENTORY.MEM.1"), notes);
  EXPECT_EQ(read_inventory().size(), 1u);
}

TEST_F(ImportTest, ReadsStandardInput) {
  // A dash in place of the file name means standard input. The lines end in LF alone, which is
  // accepted like CR LF.
  const RunResult r = run({"--import", "-"}, "Product Name\nFrom a pipe\n");
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(read_inventory().size(), 1u);
}

TEST_F(ImportTest, AMissingCsvFileIsStatusTwo) {
  const RunResult r = run({"--import", "nowhere.csv"});
  // Status 2 is for files that cannot be used; a CSV that can be read but holds something wrong
  // gives 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(fails_saying(r, "Cannot open nowhere.csv")) << r.out << r.err;
}

// A directory opens as a file but fails at the first read: said, status 2, no abort.
TEST_F(ImportTest, ACsvThatCannotBeReadIsStatusTwo) {
  std::filesystem::create_directory("folder.csv");
  // The dry run reads the file in the same way, so it must fail in the same way, and neither run
  // may leave a data file.
  for (const bool dry : {true, false}) {
    std::vector<std::string> args = {"--import", "folder.csv"};
    if (dry) args.push_back("--dry-run");
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(fails_saying(r, "Reading folder.csv failed. Nothing imported.")) << r.err;
    EXPECT_FALSE(exists("ZENTORY.DAT"));
  }
}

// The operating system's files, with writes failing from the n-th on (for `count` writes).
class FailingWrites final : public zentory::testing::OsFiles {
 public:
  // Writes are counted from 1 over all files together: with fail_from 3 and count 1 just the third
  // write fails, and the ones after it succeed again.
  FailingWrites(int fail_from, int count) : fail_from_(fail_from), count_(count) {}
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override {
    // The real file is opened first and wrapped only when that succeeds, so failures to open reach
    // the caller unchanged.
    std::unique_ptr<files::FileHandle> base;
    if (const int e = OsFiles::open(path, mode, &base); e != 0) return e;
    *out = std::make_unique<Handle>(std::move(base), this);

    return 0;
  }
  // Counting starts here, and until then every write goes through.
  void arm() { armed_ = true; }
  int writes() const { return writes_; }

 private:
  // Passes everything on to the real handle except writes, which ask the owner first. The owner is
  // a plain pointer, so the FailingWrites object must outlive every file opened through it.
  struct Handle final : files::FileHandle {
    Handle(std::unique_ptr<files::FileHandle> b, FailingWrites* o) : base(std::move(b)), owner(o) {}
    int read_at(std::uint64_t at, std::span<std::uint8_t> out, std::size_t* got) override {
      return base->read_at(at, out, got);
    }
    int write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) override {
      // The failing write puts no bytes at all on the disk, and the error is the one for a full
      // device, which the message checked below spells out.
      if (owner->fails()) return ENOSPC;
      return base->write_at(at, bytes);
    }
    int sync() override { return base->sync(); }
    int truncate(std::uint64_t n) override { return base->truncate(n); }
    int size(std::uint64_t* n) override { return base->size(n); }
    int lock_exclusive() override { return base->lock_exclusive(); }
    std::unique_ptr<files::FileHandle> base;
    FailingWrites* owner;
  };
  // Counts every write once armed, failing or not, so the same class can also just measure how
  // many there are.
  bool fails() {
    if (!armed_) return false;
    ++writes_;
    // For a counting run fail_from_ is the largest int. The first comparison is then false and the
    // sum on the right, which would overflow, is not worked out.
    return writes_ >= fail_from_ && writes_ < fail_from_ + count_;
  }
  int fail_from_, count_;
  int writes_ = 0;
  bool armed_ = false;
};

TEST_F(ImportTest, AFileErrorAnywhereTakesBackWhatWasAdded) {
  std::string csv = "Product Name,Notes and Comments\r\n";
  // Every second row has a note, so the writes fall on the notes file as well as on the records.
  for (int i = 0; i < 50; ++i)
    csv += "Row " + std::to_string(i) + "," + (i % 2 ? "note" : "") + "\r\n";
  // Each attempt starts from the same two items and the same CSV, so that the n-th write is the
  // same one as in the counting run.
  auto fresh_start = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove(entry.path());
    write_inventory({sample_item(1), sample_item(2)});
    set_bytes("in.csv", csv);
  };
  // Calls run_import() directly, since a run of the tool as in the other tests has no place to
  // pass in the failing disk.
  auto import_on = [&](FailingWrites& disk, std::string* said) {
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err};
    const int status = exchange::run_import("in.csv", false, console, &disk);
    *said = out.str() + err.str();
    if (status != 0) {
      // When the import fails, that line belongs on standard error and must not be in the report.
      EXPECT_EQ(out.str().find("Nothing imported"), std::string::npos);
    }
    return status;
  };
  // How many writes the import makes when none fails.
  fresh_start();
  FailingWrites counting(std::numeric_limits<int>::max(), 1);
  counting.arm();
  std::string said;
  ASSERT_EQ(import_on(counting, &said), 0) << said;
  const int total = counting.writes();
  ASSERT_GT(total, 10);
  // One write fails: the first, in the adds, and among the last (saving at the end).
  int taken_back = 0;
  // The positions are spread over the whole import. With 100 writes they would be 1, 25, 50, 75,
  // 97, 99 and 100.
  for (const int failing : {1, total / 4, total / 2, 3 * total / 4, total - 3, total - 1, total}) {
    fresh_start();
    const auto before = read_inventory();
    FailingWrites disk(failing, 1);
    disk.arm();
    const int status = import_on(disk, &said);
    // Read through the ordinary files and not through `disk`, so this is what a later program
    // would find.
    const auto after = read_inventory();
    // A write the manager could do without (its log already held the change) may let
    // the import succeed whole; anything else takes every added item back out.
    if (status == 0) {
      EXPECT_NE(said.find("Added 50 items"), std::string::npos) << failing << ": " << said;
      EXPECT_EQ(after.size(), before.size() + 50) << failing;
    } else {
      ++taken_back;
      EXPECT_EQ(status, 2) << failing << " of " << total << ": " << said;
      EXPECT_NE(said.find("Nothing imported"), std::string::npos) << failing << ": " << said;
      EXPECT_NE(said.find(" to ZENTORY.DAT failed: NO SPACE LEFT ON DEVICE."), std::string::npos)
          << failing << ": " << said;
      // The sizes must agree before the loop below indexes both lists, and each old item must come
      // back unchanged and in its place.
      ASSERT_EQ(after.size(), before.size()) << failing;
      for (std::size_t i = 0; i < after.size(); ++i) expect_same_item(before[i], after[i], "kept");
    }
    const RunResult check = run({"--check"});
    // Whichever way the import ended, the files must be sound and hold as many records as were
    // just read.
    EXPECT_NE(check.out.find("ZENTORY.DAT: " + std::to_string(after.size()) + " records, sound."),
              std::string::npos)
        << failing << ": " << check.out;
  }
  // Seven positions are tried, so at most two of them may be writes the import could do without.
  EXPECT_GE(taken_back, 5) << "the failures must mostly reach the taking back";
}

// Where there was no inventory, an import that adds nothing leaves none: not when a
// write fails part way, nor when the rows are more than the item numbers.
TEST_F(ImportTest, AnImportThatAddsNothingMakesNoFiles) {
  std::string csv = "Product Name\r\n";
  for (int i = 0; i < 40; ++i) csv += "Row " + std::to_string(i) + "\r\n";
  // Unlike the test before, the directory starts with nothing but the CSV, so the import has to
  // create every file itself.
  const auto fresh_start = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove(entry.path());
    set_bytes("in.csv", csv);
  };
  const auto import_on = [&](FailingWrites& disk, std::string* said) {
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err};
    const int status = exchange::run_import("in.csv", false, console, &disk);
    *said = out.str() + err.str();
    return status;
  };
  fresh_start();
  FailingWrites counting(std::numeric_limits<int>::max(), 1);
  counting.arm();
  std::string said;
  ASSERT_EQ(import_on(counting, &said), 0) << said;
  const int total = counting.writes();
  for (const int failing : {1, 3, total / 3, total / 2, total - 1}) {
    fresh_start();
    FailingWrites disk(failing, 1);
    disk.arm();
    if (import_on(disk, &said) == 0) continue;  // a write the manager could do without
    EXPECT_NE(said.find("Nothing imported"), std::string::npos) << failing << said;
    // The data file and its companions made by the failed import must all be gone again, leaving
    // in.csv as the single entry.
    EXPECT_EQ(contents().size(), 1u) << failing << ": only in.csv stays\n" << said;
  }
  fresh_start();
  std::string many = "Product Name\n";
  // One row more than the 32767 numbers there are, so even an empty inventory has no room for the
  // file.
  for (int i = 0; i < 32768; ++i) many += "R\n";
  const RunResult r = import(many);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(says(r, "has room for 32767 more items")) << r.out;
  EXPECT_EQ(contents().size(), 1u);
}

// A trailing comma (an empty last header cell, empty cells after the last column) is no
// column; a value there is still one too many.
TEST_F(ImportTest, EmptyCellsAfterTheLastColumnAreNoColumns) {
  const RunResult r = import("Product Name,Cost,\r\nA,1,\r\nB,2\r\nC,3,,\r\nD,4,x\r\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(says(r, "line 5: 3 values where the header has 2 columns")) << r.out;
  EXPECT_TRUE(says(r, "Added 3 items")) << r.out;
  const auto items = read_inventory();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].PRODUCT.trimmed(), "C");
  EXPECT_EQ(items[2].COST, 3);
  // Several empty header cells are dropped in the same way, so a row with the one value is
  // complete.
  EXPECT_EQ(import("Product Name,,\r\nE\r\n").status, 0);
}

// The operating system's files, with one of them refused for writing as an immutable
// file is.
class OneFileRefused final : public zentory::testing::OsFiles {
 public:
  explicit OneFileRefused(std::string name) : name_(std::move(name)) {}
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override {
    // Only opening for writing is refused, so the file can still be read. The path is compared
    // whole, which works because the tool opens its files by bare name in the current directory.
    if (path == name_ && mode != files::OpenMode::kReadOnly) return EACCES;
    return OsFiles::open(path, mode, out);
  }

 private:
  std::string name_;
};

// A companion that cannot be opened is named, not taken for the data file.
TEST_F(ImportTest, AFailureOnACompanionFileNamesThatFile) {
  // One companion holds the notes and the other is a key file; each must be named in the message
  // by its own name.
  for (const std::string name : {"ZENTORY.MEM", "ZENTORY.K03"}) {
    write_inventory({sample_item(1)});
    set_bytes("in.csv", "Product Name\r\nA\r\n");
    const auto before = contents();
    OneFileRefused disk(name);
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err};
    EXPECT_EQ(exchange::run_import("in.csv", false, console, &disk), 2) << name;
    EXPECT_NE(err.str().find("zentory: " + name + " cannot be opened: access denied"),
              std::string::npos)
        << name << ": " << err.str();
    // The refusal comes before anything is changed, so the data file and the other companions keep
    // every byte.
    EXPECT_EQ(contents(), before) << name;
  }
}

TEST_F(ImportTest, AFileThatKeepsFailingIsReportedNotHidden) {
  write_inventory({sample_item(1)});
  set_bytes("in.csv", "Product Name\r\nA\r\nB\r\nC\r\nD\r\n");
  // From the twelfth write on everything fails, including the writes that would take the added
  // items out again, which the single failures above left working.
  FailingWrites disk(12, 1000000);
  disk.arm();
  std::istringstream in;
  std::ostringstream out, err;
  Console console{in, out, err};
  EXPECT_EQ(exchange::run_import("in.csv", false, console, &disk), 2);
  // The report must not claim an addition, and the error must say that the taking back itself was
  // not complete.
  EXPECT_EQ(out.str().find("Added"), std::string::npos) << out.str();
  EXPECT_NE(err.str().find("could not all be taken out again"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace zentory::tools::testing
