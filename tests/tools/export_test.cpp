// --export and --export-licences on real files: the header, the line ends, the order
// by item number, standard output, the licence format's mapping, and values that have
// no exact form.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/files/bytes.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "sim_file_system.h"
#include "tools/exchange/csv_reader.h"
#include "tools/exchange/output_file.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

// The 23 column names in export order. Some tests below pick cells by position in this row, such
// as 3 for Publisher Phone, 10 for Date Purchased and 14 for Version, so a column added or moved
// here shifts those indexes as well.
constexpr const char* kInventoryHeader =
    "Item Number,Delete Flag,Publisher,Publisher Phone,Extension,Number of Users,Product Name,"
    "Serial Number,Registered To,Cost,Date Purchased,Date of Last Upgrade,Sale or Disposal Date,"
    "Disposition,Version,Location Where Installed,Location of Original Disks or Tapes,"
    "Location of Documentation,Notes and Comments,Expires,Term Months,Renewal Cost,Seats In Use";

// The licence sample's header row, as published.
constexpr const char* kLicenceHeader =
    "Full Name,Email,Username,Item name,serial number,Category,manufacturer,purchase date,"
    "purchase cost,purchase order,order number,Licensed To Name,Licensed to Email,"
    "expiration date,maintained,reassignable,seats,company,supplier,notes";

// Runs the tool on files in the test's own directory and checks its exit status, its two streams
// and the bytes it leaves. For an export, status 0 goes with a finished one, 1 with one that was
// written but had to name something it could not carry over, and 2 with a refusal or a failed
// write. The parameterised tests further down use a class of their own, because they need the
// damage as a parameter.
class ExportTest : public ToolsTest {};

TEST_F(ExportTest, HeaderCrlfAndItemOrderWhateverTheRecordOrder) {
  // Record numbers 1..4 hold items 30, 2, 17, 5.
  std::vector<records::InventoryRecord> items;
  // Written in this order, so that item order and record order differ and an export that merely
  // walked the records would fail.
  for (const int n : {30, 2, 17, 5}) items.push_back(sample_item(n));
  write_inventory(items);
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Exported 4 items to out.csv.\n");
  const std::string csv = bytes_of("out.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), kInventoryHeader);
  // Every line break outside quotes is CRLF: no bare LF ends a record.
  const auto rows = csv_rows(csv);
  // An assertion, not an expectation, because the lines after it index into the rows.
  ASSERT_EQ(rows.size(), 5u);
  std::vector<std::string> numbers;
  for (std::size_t i = 1; i < rows.size(); ++i) numbers.push_back(rows[i][0]);
  // The order is numeric. Sorted as text, the same four would come out as 17, 2, 30, 5.
  EXPECT_EQ(numbers, (std::vector<std::string>{"2", "5", "17", "30"}));
  // The last record is ended like the others, not just separated from the one before.
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

TEST_F(ExportTest, FieldsTakeTheirExchangeForms) {
  // Each value set here exercises one conversion: a comma and quotation marks that need CSV
  // quoting, zeros that mean different things in different columns, a day number, and a note with
  // an empty line in the middle.
  records::InventoryRecord item = sample_item(1);
  item.PUB = "Lotus, Inc.";
  item.PUB_PHONE = 6175551234;
  // A zero extension comes out as an empty cell, while the zero number of users on the next line
  // comes out as "0". The two columns must not share one rule for zero.
  item.PUB_EXT = 0;
  item.NUM_USERS = 0;
  item.COST = 1234.5;
  // A day number that must come out as 1993-03-05, which puts day 0 at 28 December 1800. The zero
  // in UPGRADED is no date and comes out empty.
  item.ACQUIRED = 70194;
  item.UPGRADED = 0;
  item.WHEREINS = "  Lab \"B\"";
  // The notes are three lines of 70 characters, padded with blanks to 210. Text goes in at 0 and
  // at 140, the first and third lines, and each replacement is as long as what it replaces, so the
  // length stays 210. The blank second line must survive as an empty one, while the padding at the
  // line ends is dropped.
  std::string memo(210, ' ');
  memo.replace(0, 8, "Line one");
  memo.replace(140, 10, "Line three");
  item.COMMENTS = memo;
  write_inventory({item});
  ASSERT_EQ(run({"--export", "out.csv"}).status, 0);
  const auto rows = csv_rows(bytes_of("out.csv"));
  ASSERT_EQ(rows.size(), 2u);
  const auto& header = rows[0];
  // Finds the cell by its column name in the header row that was read back, so these checks do not
  // depend on column positions.
  auto value = [&](const std::string& column) {
    const auto at = std::find(header.begin(), header.end(), column);
    EXPECT_NE(at, header.end()) << column;
    return rows[1][static_cast<std::size_t>(at - header.begin())];
  };
  EXPECT_EQ(value("Publisher"), "Lotus, Inc.");
  EXPECT_EQ(value("Publisher Phone"), "6175551234");
  EXPECT_EQ(value("Extension"), "");
  EXPECT_EQ(value("Number of Users"), "0");
  EXPECT_EQ(value("Cost"), "1234.50");
  EXPECT_EQ(value("Date Purchased"), "1993-03-05");
  EXPECT_EQ(value("Date of Last Upgrade"), "");
  EXPECT_EQ(value("Location Where Installed"), "  Lab \"B\"");  // leading blanks kept
  EXPECT_EQ(value("Notes and Comments"), "Line one\n\nLine three");
  // Two blanks, "Lab", a blank and three characters for the quoted B make 9: the field's padding
  // is gone and the quotation marks are no longer doubled.
  EXPECT_EQ(value("Location Where Installed").size(), 9u);
}

// With "-" the rows are the whole of standard output. The "Exported" line that a named file gets
// must not be mixed into them, or a program reading the pipe would take it for a row.
TEST_F(ExportTest, DashWritesToStandardOutputAndTheSameBytes) {
  write_inventory({sample_item(1), sample_item(2)});
  const RunResult to_stdout = run({"--export", "-"});
  ASSERT_EQ(to_stdout.status, 0);
  ASSERT_EQ(run({"--export", "file.csv"}).status, 0);
  EXPECT_EQ(to_stdout.out, bytes_of("file.csv"));
  EXPECT_EQ(to_stdout.err, "");
}

TEST_F(ExportTest, AnEmptyInventoryIsTheHeaderAlone) {
  write_inventory({});
  ASSERT_EQ(run({"--export", "out.csv"}).status, 0);
  EXPECT_EQ(bytes_of("out.csv"), std::string(kInventoryHeader) + "\r\n");
}

TEST_F(ExportTest, RefusesToWriteOverTheDataFilesAndLeavesThemAlone) {
  write_inventory({sample_item(1)});
  // What a start set aside is the earlier inventory's notes: as much a data file.
  set_bytes("ZENTORY.MEM.1", bytes_of("ZENTORY.MEM"));
  set_bytes("ZENTORY.K02.3", bytes_of("ZENTORY.K02"));
  const auto before = contents();
  // The "./" spellings show that the refusal does not rest on comparing the argument with a bare
  // file name, and the numbered names that set-aside copies count too.
  for (const char* target : {"ZENTORY.DAT", "ZENTORY.K03", "./ZENTORY.MEM", "SITEINFO.DAT",
                             "ZENTORY.MEM.1", "./ZENTORY.K02.3"}) {
    const RunResult r = run({"--export", target});
    EXPECT_EQ(r.status, 2) << target;
    EXPECT_NE(r.err.find("data files"), std::string::npos) << r.err;
  }
  EXPECT_EQ(contents(), before);
}

TEST_F(ExportTest, WithoutAnInventoryNothingIsWritten) {
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ZENTORY.DAT is not found"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("out.csv"));
}

// A file exported over keeps its permissions, and a symbolic link stays a link to the
// file that now holds the export.
TEST_F(ExportTest, AFileWrittenAgainKeepsItsModeAndALinkStaysALink) {
  namespace fs = std::filesystem;
  write_inventory({sample_item(1)});
  // The reference copy comes from standard output, before either target has been touched.
  const std::string want = run({"--export", "-"}).out;
  set_bytes("private.csv", "old");
  // Owner-only access is narrower than what a new file commonly gets, so a replacement that did
  // not take over the old mode would show up here.
  fs::permissions(dir_ / "private.csv", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(dir_ / "shared");
  set_bytes("shared/target.csv", "old");
  // The link's text is relative, so it is resolved from the directory that holds the link.
  fs::create_symlink("shared/target.csv", dir_ / "link.csv");

  ASSERT_EQ(run({"--export", "private.csv"}).status, 0);
  EXPECT_EQ(bytes_of("private.csv"), want);
  EXPECT_EQ(fs::status(dir_ / "private.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(run({"--export", "link.csv"}).status, 0);
  // Renaming the finished export onto the link's own name would put a regular file in its place
  // and leave the target with its old contents.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(bytes_of("shared/target.csv"), want);
}

TEST_F(ExportTest, AFailedWriteLeavesTheOldFileAsItWas) {
  write_inventory({sample_item(1)});
  // The directory created next has the scratch file's name, and that name carries this test's own
  // process number. The block works because run() does the export within this process; if it
  // started another one, the name would no longer match.
  set_bytes("out.csv", "old contents");
  // The file is written beside itself first: block that name.
  std::filesystem::create_directory(dir_ / ("out.csv.part-" + std::to_string(::getpid())));
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write out.csv"), std::string::npos) << r.err;
  EXPECT_EQ(bytes_of("out.csv"), "old contents");
  // The second failure has its own message: the target itself is a directory.
  const RunResult into_directory = run({"--export", "."});
  EXPECT_EQ(into_directory.status, 2);
  EXPECT_NE(into_directory.err.find("is a directory"), std::string::npos) << into_directory.err;
}

// An export the system killed before its rename leaves its scratch file under its process
// number: the next export clears it, but never one of a process still running (another
// export under way), nor anything but a regular file.
TEST_F(ExportTest, AKilledExportsScratchIsClearedByTheNext) {
  write_inventory({sample_item(1)});
  // Gets a process number that has just gone out of use. The child ends at once through _exit, so
  // it does not run the test program's own exit handlers.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still holds its process number and could pass for a
  // running process. The scratch file may count as abandoned only after this.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string stale = "out.csv.part-" + std::to_string(gone);
  // The parent is a process other than this one that is still running, so its number stands for an
  // export under way.
  const std::string running = "out.csv.part-" + std::to_string(::getppid());
  // The same ended process but another target: exporting to out.csv must clear only the scratch
  // files that belong to out.csv.
  const std::string other_name = "other.csv.part-" + std::to_string(gone);
  set_bytes(stale, "a killed export's rows");
  set_bytes(running, "an export under way");
  set_bytes(other_name, "another file's");
  // The added million keeps this name apart from the stale file's, so both can exist at once. It
  // has the scratch form but is a directory, and must be left.
  std::filesystem::create_directory(dir_ / ("out.csv.part-" + std::to_string(gone + 1000000)));
  ASSERT_EQ(run({"--export", "out.csv"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / stale));
  EXPECT_EQ(bytes_of(running), "an export under way");
  EXPECT_EQ(bytes_of(other_name), "another file's");
  EXPECT_TRUE(
      std::filesystem::is_directory(dir_ / ("out.csv.part-" + std::to_string(gone + 1000000))));
}

// The export written over an earlier one, on a disk whose power goes off: at any moment
// of the write the file holds the old export or the new one, whole, and once "Exported"
// could be said no power cut brings the old one back.
TEST_F(ExportTest, APowerCutLeavesTheOldExportOrTheNewOneAndNeverUndoesAReportedOne) {
  const std::string old_csv = std::string(kInventoryHeader) + "\r\n1,,old\r\n";
  const std::string new_csv = std::string(kInventoryHeader) + "\r\n2,,new\r\n";
  const auto as_text = [](const std::vector<std::uint8_t>& b) {
    return std::string(b.begin(), b.end());
  };
  // A fixed seed makes a failure repeatable. The generator lives outside the loops, so successive
  // rounds draw different values and the 40 rounds at one cut are not 40 copies of the same
  // outcome.
  std::mt19937_64 rng(7);
  // Moves the cut through the steps of the write, from call 1 to call 8, for 320 runs in all. Each
  // run starts from a new disk holding the old export.
  for (int cut_at = 1; cut_at <= 8; ++cut_at) {
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE("power off at call " + std::to_string(cut_at) + ", round " +
                   std::to_string(round));
      files::testing::SimFileSystem disk;
      disk.set_bytes("out.csv", {old_csv.begin(), old_csv.end()});
      disk.cut_power_at(cut_at);
      std::ostringstream out;
      std::string problem;
      // Calls the writer itself instead of the command, because here the simulated disk can be
      // passed in place of the real file system.
      const bool written = exchange::write_output("out.csv", new_csv, out, &problem, disk);
      const auto after = disk.after_power_cut(rng);
      ASSERT_TRUE(after->has("out.csv"));
      const std::string found = as_text(after->bytes("out.csv"));
      // A true result is what lets the command say "Exported", so from then on only the new rows
      // are acceptable. Without it either version will do, but not a mixture, a shortened file or,
      // by the assertion above, no file.
      if (written)
        EXPECT_EQ(found, new_csv);
      else
        EXPECT_TRUE(found == old_csv || found == new_csv) << found;
    }
  }
}

// A device cannot go through the scratch file and rename used for a regular file: the rename would
// put a regular file where the device was.
TEST_F(ExportTest, ADeviceIsWrittenDirectly) {
  write_inventory({sample_item(1)});
  const RunResult r = run({"--export", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ExportTest, ValuesWithoutAnExactFormAreWrittenEmptyAndNamed) {
  records::InventoryRecord item = sample_item(3);
  // Neither value can be written exactly: this day number is out of the range the export accepts,
  // and the telephone number below is not a number. Each leaves an empty cell and a message, and
  // the rest of the row is still exported, hence status 1 and not 2.
  item.ACQUIRED = 200000;
  item.PUB_PHONE = std::nan("");
  write_inventory({item});
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 1);
  // The message gives both numbers because they differ: item 3 is the only item in the file and so
  // sits in record 1.
  EXPECT_NE(r.err.find("item 3 (record 1), Date Purchased: holds day 200000"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("item 3 (record 1), Publisher Phone: holds nan"), std::string::npos)
      << r.err;
  const auto rows = csv_rows(bytes_of("out.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][10], "");
  EXPECT_EQ(rows[1][3], "");
}

TEST_F(ExportTest, LicenceHeaderIsTheSampleByteForByteAndTheMappingHolds) {
  write_site("Acme Widgets, Ltd.");
  records::InventoryRecord item = sample_item(1);
  item.PRODUCT = "WordPerfect";
  item.VERSION = "5.1";
  item.SERIAL = "WP51-0042";
  item.PUB = "WordPerfect Corp";
  item.PUB_PHONE = 8015551234;
  item.PUB_EXT = 12;
  item.ACQUIRED = 70194;
  item.COST = 495;
  item.REG_TO = "Accounting";
  // The licence format turns zero users into 1 seat, where the inventory format writes "0". The
  // second item's 25 goes through unchanged.
  item.NUM_USERS = 0;
  item.WHEREINS = "Front Desk";
  item.WHERESTO = "Vault";
  // An empty location adds no line to the notes, so the expected text below goes straight from the
  // disks to the telephone.
  item.WHEREDOCS = "";
  std::string memo(210, ' ');
  memo.replace(0, 12, "Site licence");
  item.COMMENTS = memo;
  records::InventoryRecord second = sample_item(2);
  second.VERSION = "";
  second.NUM_USERS = 25;
  write_inventory({item, second});

  const RunResult r = run({"--export-licences", "lic.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = bytes_of("lic.csv");
  // The comparison takes in the line end, so an extra column after "notes" would fail too.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2), std::string(kLicenceHeader) + "\r\n");
  const auto rows = csv_rows(csv);
  ASSERT_EQ(rows.size(), 3u);
  // One entry for each of the 20 columns, in header order. Product and version share a cell, and
  // what has no column of its own (the locations and the telephone) is appended to the notes, one
  // line each. 8015551234 with extension 12 becomes "(801)555-1234 ext. 12".
  const std::vector<std::string> want = {
      "",
      "",
      "",
      "WordPerfect 5.1",
      "WP51-0042",
      "Software",
      "WordPerfect Corp",
      "1993-03-05",
      "495.00",
      "",
      "",
      "Accounting",
      "",
      "",
      "",
      "",
      "1",
      "Acme Widgets, Ltd.",
      "",
      "Site licence\nInstalled at: Front Desk\nDisks or tapes at: Vault\n"
      "Publisher's telephone: (801)555-1234 ext. 12"};
  EXPECT_EQ(rows[1], want);
  EXPECT_EQ(rows[2][3], "Quattro Pro") << "no version: the product alone";
  EXPECT_EQ(rows[2][16], "25");
}

// A missing site file costs only the company name. It is mentioned on the error stream, but the
// status stays 0, unlike the missing notes file in the salvage cases.
TEST_F(ExportTest, LicencesWithoutASiteFileLeaveTheCompanyEmpty) {
  write_inventory({sample_item(1)});
  const RunResult r = run({"--export-licences", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("SITEINFO.DAT is not found"), std::string::npos) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][17], "");
}

// ---------------------------------------------------------------------------------------
// Damaged headers: every record that still reads back is exported, the rest named.

// Where the headers are damaged, and what must then be told and left out. The data
// file's header is 512 bytes (its fixed part, then its state from 464); so is the notes
// file's; notes block n starts at 512 + (n - 1) * 256.
class SalvageTest;
// One way of damaging a sound inventory and what the export must then do. The function is a plain
// pointer, so the lambdas given for it cannot capture anything and get at the files through the
// test they are passed. Items are written in order from 1, so a number in the lists is both an
// item and a record number; lost must be in ascending order.
struct Damage {
  const char* name;
  void (*apply)(SalvageTest& t);
  const char* told;                     // on the error stream
  std::vector<std::size_t> lost;        // items left out
  std::vector<std::size_t> notes_lost;  // items exported without their notes
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as Damage.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

// The using declarations make the fixture's members public here, because the lambdas in the Damage
// table lie outside the class and could not call them otherwise.
class SalvageTest : public ToolsTest, public ::testing::WithParamInterface<Damage> {
 public:
  using ToolsTest::dir_;
  using ToolsTest::flip_byte;
  using ToolsTest::set_bytes;
  using ToolsTest::to_earlier_layout;

  // Puts another inventory's notes file (items 1..6 again, other notes, its own
  // identity) in place of this one's.
  void take_notes_of_another_inventory() {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directory(dir_ / "other");
    // write_inventory writes to the current directory, so the second inventory is made by moving
    // there and back. The return has to come before the directory is removed.
    std::filesystem::current_path(dir_ / "other");
    std::vector<records::InventoryRecord> items;
    for (int n = 1; n <= 6; ++n) {
      items.push_back(sample_item(n));
      std::string notes = items.back().COMMENTS.str();
      // The marker goes over the first seven characters of the notes of all six items, including
      // items 2 and 3, which have none in the real inventory. Whichever foreign block were read by
      // mistake, the word would show in the output.
      items.back().COMMENTS = notes.replace(0, 7, "FOREIGN");
    }
    write_inventory(items);
    std::filesystem::current_path(here);
    std::filesystem::copy_file(dir_ / "other" / "ZENTORY.MEM", dir_ / "ZENTORY.MEM",
                               std::filesystem::copy_options::overwrite_existing);
    // Leaves only the damaged inventory behind, so the test's snapshot does not take in the second
    // one.
    std::filesystem::remove_all(dir_ / "other");
  }
};

TEST_P(SalvageTest, ExportsWhatStillReadsBackAndNamesTheRest) {
  // Items 1..6; sample_item gives notes to items 1, 4, 5, 6 (blocks 1 to 4 in that order).
  // What the export must hold is that of the same items with the lost notes blank.
  std::vector<records::InventoryRecord> items;
  for (int n = 1; n <= 6; ++n) items.push_back(sample_item(n));
  // First comes an undamaged inventory with these notes blanked, to get the expected rows from the
  // export itself. The lists count from 1 and the vector from 0.
  for (const std::size_t n : GetParam().notes_lost)
    items[n - 1].COMMENTS.assign(std::string(records::kMemoLength, ' '));
  write_inventory(items);
  write_site();
  const std::string sound = run({"--export", "-"}).out;
  const std::string sound_licences = run({"--export-licences", "-"}).out;
  // Clears the reference inventory, so the one that gets damaged is built from nothing, this time
  // with its notes.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    std::filesystem::remove(entry.path());
  items.clear();
  for (int n = 1; n <= 6; ++n) items.push_back(sample_item(n));
  write_inventory(items);
  write_site();
  GetParam().apply(*this);
  // Taken after the damage, since the point is that the exports change nothing further.
  const auto before = contents();

  for (const bool licences : {false, true}) {
    const RunResult r = run({licences ? "--export-licences" : "--export", "-"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().told), std::string::npos) << r.err;
    auto want = csv_rows(licences ? sound_licences : sound);
    // Row 0 is the header, so item n is in row n: for a lost item 3, row 3 goes. Working from the
    // last number to the first keeps the earlier positions valid while rows are erased.
    for (auto it = GetParam().lost.rbegin(); it != GetParam().lost.rend(); ++it) {
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(*it));
      EXPECT_NE(r.err.find("record " + std::to_string(*it) + " left out"), std::string::npos)
          << r.err;
    }
    EXPECT_EQ(r.err.find("FOREIGN"), std::string::npos);
    EXPECT_EQ(r.out.find("FOREIGN"), std::string::npos) << "another inventory's notes";
    EXPECT_EQ(csv_rows(r.out), want);
  }
  EXPECT_EQ(contents(), before) << "an export writes nothing to the data files";
}

// In the data file, offsets 0, 12 and 100 fall in the fixed part that the header's checksum
// covers, and 472 falls in the state that begins at 464. The expected message shows which part was
// found damaged. Empty lists mean that the export still has every item and note although the
// status is 1.
INSTANTIATE_TEST_SUITE_P(
    Headers, SalvageTest,
    ::testing::Values(
        Damage{"DataHeader",
               [](SalvageTest& t) { t.flip_byte("ZENTORY.DAT", 12); },
               "ZENTORY.DAT is not a ZenTory data file, or its header is damaged",
               {},
               {}},
        Damage{"DataMagic",
               [](SalvageTest& t) { t.flip_byte("ZENTORY.DAT", 0); },
               "ZENTORY.DAT is not a ZenTory data file, or its header is damaged",
               {},
               {}},
        Damage{"DataCounts",
               [](SalvageTest& t) { t.flip_byte("ZENTORY.DAT", 472); },
               "ZENTORY.DAT: its record counts are damaged",
               {},
               {}},
        Damage{"NotesHeader",
               [](SalvageTest& t) { t.flip_byte("ZENTORY.MEM", 14); },
               "ZENTORY.MEM is not the notes file of ZENTORY.DAT, or its header is damaged",
               {},
               {}},
        Damage{"NotesCounts",
               [](SalvageTest& t) { t.flip_byte("ZENTORY.MEM", 464); },
               "ZENTORY.MEM is not the notes file of ZENTORY.DAT, or its header is damaged",
               {},
               {}},
        Damage{"BothHeadersAndANotesBlock",
               [](SalvageTest& t) {
                 t.flip_byte("ZENTORY.DAT", 100);
                 t.flip_byte("ZENTORY.MEM", 100);
                 // 512 + 256 is the start of block 2, and the flipped byte lies 40 bytes into it.
                 // Item 4 has the second notes in the file, so it alone loses them.
                 t.flip_byte("ZENTORY.MEM", 512 + 256 + 40);  // block 2: item 4's notes
               },
               "record 4: its notes cannot be read (ZENTORY.MEM block 2: damaged)",
               {},
               {4}},
        Damage{"DataHeaderAndARecord",
               [](SalvageTest& t) {
                 t.flip_byte("ZENTORY.DAT", 100);
                 // Well past the slot's first byte, which holds the status, so the record is
                 // rejected by its checksum and not for its status.
                 t.flip_byte("ZENTORY.DAT", slot_offset(3) + 5 + 80, 0x04);
               },
               "record 3 left out: its bytes are damaged (the record's checksum fails)",
               {3},
               {}},
        // The layout before slot checksums is read as such, its header damaged or not.
        Damage{"EarlierLayoutDataHeader",
               [](SalvageTest& t) {
                 t.to_earlier_layout("ZENTORY.DAT");
                 t.flip_byte("ZENTORY.DAT", 12);
               },
               "ZENTORY.DAT is not a ZenTory data file, or its header is damaged",
               {},
               {}},
        // A notes block damaged with the headers sound: the item is read from its slot.
        Damage{"ANotesBlock",
               [](SalvageTest& t) { t.flip_byte("ZENTORY.MEM", 512 + 256 + 40); },
               "record 4: its notes cannot be read (ZENTORY.MEM block 2: damaged)",
               {},
               {4}},
        Damage{"NotesFileMissing",
               [](SalvageTest& t) { std::filesystem::remove(t.dir_ / "ZENTORY.MEM"); },
               "ZENTORY.MEM is missing: the items' notes are left out",
               {},
               {1, 4, 5, 6}},
        Damage{"AnotherInventorysNotes",
               [](SalvageTest& t) { t.take_notes_of_another_inventory(); },
               "ZENTORY.MEM names another data file than ZENTORY.DAT (it is another "
               "inventory's notes file, or its header is damaged there): the items' notes "
               "are left out",
               {},
               {1, 4, 5, 6}},
        Damage{"AnotherInventorysNotesAndAKeyFile",
               [](SalvageTest& t) {
                 t.take_notes_of_another_inventory();
                 // An empty key file cannot be opened, which sends the export to the slots. The
                 // foreign notes have to be recognised on that path as well.
                 t.set_bytes("ZENTORY.K01", "");
               },
               "ZENTORY.MEM names another data file than ZENTORY.DAT",
               {},
               {1, 4, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// A key file that cannot be opened sends the export to the slots; a log a clean close left
// empty holds no changes, so nothing is named and the export is whole. One that a crash
// left holding changes is still named when the slots are read.
TEST_F(ExportTest, ADamagedKeyFileAloneLeavesTheExportWhole) {
  write_inventory({sample_item(1), sample_item(2)});
  write_site();
  const std::string sound = run({"--export", "-"}).out;
  const std::string keys = bytes_of("ZENTORY.K01");
  set_bytes("ZENTORY.K01", "");
  const RunResult clean = run({"--export", "-"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.out, sound);

  // The key file is put back first, because the child has to open the whole inventory to add an
  // item.
  set_bytes("ZENTORY.K01", keys);
  // The add is done in a child process so that it can end as a crash would: _exit runs no
  // destructors, so the file is not closed. Exit codes 3 and 4 tell a failed open from a failed
  // add.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::KeyedFile file(records::inventory_declaration());
    if (!file.open().ok()) _exit(3);
    // The item is encoded straight into the file's own record and notes buffers, which add() then
    // stores.
    records::encode(sample_item(3), file.record(), file.memo());
    _exit(file.add().ok() ? 0 : 4);  // ends without closing: the add waits in the log
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::filesystem::remove(dir_ / "ZENTORY.MEM");  // to the slots, the data header sound
  const RunResult crashed = run({"--export", "-"});
  // The missing notes file is enough by itself for status 1, so the message about the log is the
  // check that matters here.
  EXPECT_EQ(crashed.status, 1) << crashed.err;
  EXPECT_NE(crashed.err.find("ZENTORY.LOG holds changes ZenTory had not finished writing"),
            std::string::npos)
      << crashed.err;
}

// What --repair cannot mend, it sends to --export, which saves the items.
TEST_F(ExportTest, RepairSendsADamagedHeaderToTheExportThatSavesTheItems) {
  write_inventory({sample_item(1), sample_item(2)});
  write_site();
  flip_byte("ZENTORY.DAT", 40);
  const RunResult repair = run({"--repair"});
  EXPECT_EQ(repair.status, 1);
  EXPECT_NE(repair.out.find("Nothing repaired"), std::string::npos) << repair.out;
  EXPECT_NE(repair.out.find("zentory --export saves every item that can still be read"),
            std::string::npos)
      << repair.out;
  const RunResult exported = run({"--export", "saved.csv"});
  // Both items are saved, but the status is still 1, because the damaged header had to be named.
  EXPECT_EQ(exported.status, 1);
  EXPECT_EQ(exported.out, "Exported 2 items to saved.csv.\n");
}

TEST_F(ExportTest, ARecordSlotWithADamagedStatusIsNamedAndLeftOut) {
  std::vector<records::InventoryRecord> items;
  for (int n = 1; n <= 3; ++n) items.push_back(sample_item(n));
  write_inventory(items);
  // Damaging the header's first byte makes the export read the slots one by one, where each status
  // byte is judged by itself.
  flip_byte("ZENTORY.DAT", 0);
  change_slot(2, [](std::uint8_t* s) { s[0] ^= 0x40; });  // record 2's status byte
  const RunResult r = run({"--export", "-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("record 2 left out: its status byte is damaged"), std::string::npos)
      << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[2][0], "3");
}

TEST_F(ExportTest, AFileOfAnotherLayoutIsStillRefused) {
  write_inventory({sample_item(1)});
  std::string bytes = bytes_of("ZENTORY.DAT");
  // The checksum has to be made good again, or the file would count as damaged and be salvaged
  // like those above. With a valid checksum the header is believed, the record length does not
  // fit, and the export refuses with status 2 and writes no rows.
  bytes[14] = static_cast<char>(bytes[14] + 1);  // the record length, its checksum made good
  const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint32_t crc = files::crc_of({header, 448});
  // Stores the checksum with its lowest byte first, right after the 448 bytes it covers:
  // 0x11223344 would become 44 33 22 11.
  for (int i = 0; i < 4; ++i) bytes[448 + i] = static_cast<char>(crc >> (8 * i));
  set_bytes("ZENTORY.DAT", bytes);
  const RunResult r = run({"--export", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("was made for another record layout"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------------------------------
// Spreadsheet-safe cells

TEST_F(ExportTest, SpreadsheetSafeGuardsFormulaCellsAndTheDefaultKeepsThemExact) {
  write_site("=Site");
  records::InventoryRecord item = sample_item(1);
  item.PUB = "=HYPERLINK(\"http://x\")";
  item.PRODUCT = "+SUM(A1)";
  // A plain negative number is guarded as well, since only the first character of the cell
  // decides.
  item.SERIAL = "-12";
  item.REG_TO = "@admin";
  // An equals sign that is not the first character needs no guard.
  item.VERSION = "a=b";
  item.COMMENTS = std::string("=1+1") + std::string(206, ' ');
  write_inventory({item});

  const auto exact = csv_rows(run({"--export", "-"}).out);
  const auto safe = csv_rows(run({"--export", "-", "--spreadsheet-safe"}).out);
  ASSERT_EQ(exact.size(), 2u);
  ASSERT_EQ(safe.size(), 2u);
  EXPECT_EQ(safe[0], exact[0]) << "the header row stays as it is";
  // Goes through the whole row, so it also catches a guard put on a cell that does not need one.
  // Expected is the exact value with an apostrophe in front if it starts with =, +, - or @, and
  // otherwise unchanged.
  for (std::size_t c = 0; c < exact[1].size(); ++c) {
    const std::string& value = exact[1][c];
    const bool formula = !value.empty() && std::string("=+-@").find(value[0]) != std::string::npos;
    EXPECT_EQ(safe[1][c], formula ? "'" + value : value) << exact[0][c];
  }
  EXPECT_EQ(exact[1][2], "=HYPERLINK(\"http://x\")");
  EXPECT_EQ(exact[1][14], "a=b");

  const auto licences = csv_rows(run({"--spreadsheet-safe", "--export-licences", "-"}).out);
  ASSERT_EQ(licences.size(), 2u);
  // The guard goes on the finished cell: product and version are joined first, and the result gets
  // a single apostrophe.
  EXPECT_EQ(licences[1][3], "'+SUM(A1) a=b");
  EXPECT_EQ(licences[1][6], "'=HYPERLINK(\"http://x\")");
  EXPECT_EQ(licences[1][17], "'=Site");
}

}  // namespace
}  // namespace zentory::tools::testing
