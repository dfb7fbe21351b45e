// --check on each kind of damage a data directory can suffer (the ones the file
// manager's own tests make, and what a crash, a bad copy or a flipped byte leaves):
// the right file named, the problem in words, the exit status; then --repair and a
// second --check.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

#include "command_line/tool_modes.h"
#include "platform/files/btree/node_format.h"
#include "platform/files/btree/page_cache.h"
#include "platform/files/bytes.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools/check/check_modes.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {

using namespace zentory::command_line;
namespace {

// The state part is the last 48 bytes of the 512-byte header: 464 + 48 = 512, where record 1's
// slot begins. The tests below use these places in it: the live record count at 12, the head of
// the free list at 16, flags at 20, a change number at 21, and the checksum at 44.
constexpr std::size_t kStateOffset = 464;
// Key files are addressed in pages of this size. Tree nodes start at page 1, and a link of 0
// between leaves means there is no neighbour.
constexpr std::size_t kKeyPage = 4096;

// The damage table works on the fixture from outside, so its helpers are public here.
class CheckTest : public ToolsTest {
 public:
  using ToolsTest::bytes_of;
  using ToolsTest::change_slot;
  using ToolsTest::dir_;
  using ToolsTest::flip_byte;
  using ToolsTest::set_bytes;
  using ToolsTest::to_earlier_layout;

  // Items are added in order, so item n lies in record n. The cases count on that when they damage
  // a slot by number and expect both numbers in the report.
  void SetUp() override {
    ToolsTest::SetUp();
    std::vector<records::InventoryRecord> items;
    // Twenty is enough for the counts the tests expect: 20 records, 20 history entries, and more
    // missing entries than the check names singly.
    for (int n = 1; n <= 20; ++n) items.push_back(sample_item(n));
    write_inventory(items);
    write_site();
  }
  // Rewrites the data file's state (counts) with `change` applied, its checksum right.
  void change_state(const std::string& name, const std::function<void(std::uint8_t*)>& change) {
    // Works on a copy of the whole file and writes it back at the end, so no KeyedFile may hold
    // the file open meanwhile; its own writes would be mixed with these.
    std::string bytes = bytes_of(name);
    auto* state = reinterpret_cast<std::uint8_t*>(bytes.data()) + kStateOffset;
    change(state);
    // The checksum covers the 44 bytes before it. With it made right again, the check has to find
    // the wrong value itself; a bare flipped byte would stop it at the checksum, as in
    // counts_checksum_damaged.
    files::store_u32(state + 44, files::crc_of({state, 44}));
    set_bytes(name, bytes);
  }
  // Opens the file the way a program does, hands it to `act` and closes it. A failed ASSERT in
  // here or in `act` leaves just that function: the test is marked as failed, but its caller goes
  // on.
  void with_file(const files::FileDeclaration& d,
                 const std::function<void(files::KeyedFile&)>& act) {
    files::KeyedFile file(d);
    files::Status s = file.open();
    // Status 46 from open() is answered with build(), whose own status then decides whether the
    // file can be used.
    if (s.code() == 46) s = file.build();
    ASSERT_TRUE(s.ok()) << s.code();
    act(file);
    // Closed before returning, because callers read or rewrite the file's bytes directly
    // afterwards.
    ASSERT_TRUE(file.close().ok());
  }
  // Deletes through the file manager, so the counts, the free list and the keys all follow. `n` is
  // the record number, not a key value.
  void delete_record(int n) {
    with_file(records::inventory_declaration(), [n](files::KeyedFile& f) {
      ASSERT_TRUE(f.get(n).ok());
      ASSERT_TRUE(f.remove().ok());
    });
  }
};

// One row of the damage table. `name` also becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores. `line` is searched for as a substring, so it can
// stop before details that vary.
struct DamageCase {
  const char* name;
  std::function<void(CheckTest&)> damage;
  int status;        // of --check
  const char* line;  // a part of the line that names the problem
  int after_repair;  // status of --check after --repair
};

// Every damage, applied to 20 items and a site record.
std::vector<DamageCase> damage_cases() {
  using T = CheckTest;
  // The last number of a row tells what a rebuild can do. It is 0 where the records still hold
  // what is needed (keys, counts, the free list, the layout) and stays 1 or 2 where data itself is
  // gone or contradictory. Status 2 in this table stands for a main file that is not there. The
  // functions run inside the test body, in the fixture's directory, not when the table is built.
  return {
      {"sound", [](T&) {}, 0, "All files are sound.", 0},
      {"data_file_missing", [](T& t) { std::filesystem::remove(t.dir_ / "ZENTORY.DAT"); }, 2,
       "ZENTORY.DAT: is not found in this directory", 2},
      {"data_file_empty", [](T& t) { t.set_bytes("ZENTORY.DAT", ""); }, 1,
       "ZENTORY.DAT: is empty (0 bytes): its records are lost, and neither ZenTory nor --repair "
       "can bring them back",
       1},
      {"data_file_not_ours", [](T& t) { t.flip_byte("ZENTORY.DAT", 3, 0x20); }, 1,
       "ZENTORY.DAT: is not a ZenTory data file, or its header is damaged", 1},
      {"data_file_of_another_layout",
       [](T&) {
         // The same file name with a record length of 300: the result is a well-formed file whose
         // header disagrees with the program's declaration, which is a different finding from a
         // damaged header.
         files::FileDeclaration other = records::inventory_declaration();
         other.record_length = 300;
         files::KeyedFile f(other);
         ASSERT_TRUE(f.create().ok());
         ASSERT_TRUE(f.close().ok());
       },
       1, "ZENTORY.DAT: was made for another record layout", 1},
      {"counts_checksum_damaged", [](T& t) { t.flip_byte("ZENTORY.DAT", kStateOffset + 9); }, 1,
       "ZENTORY.DAT: its record counts are damaged, or the file has been cut short", 1},
      {"data_file_cut_short",
       [](T& t) {
         // Ends the file 40 bytes into slot 12 while the state still counts 20 records. The
         // state's own checksum is right here; it is the file's length that does not fit.
         t.set_bytes("ZENTORY.DAT", t.bytes_of("ZENTORY.DAT").substr(0, slot_offset(12) + 40));
       },
       1, "ZENTORY.DAT: its record counts are damaged, or the file has been cut short", 1},
      {"live_count_wrong",
       [](T& t) {
         // 15 against the 20 live slots. The true number can be counted from the slots, so the
         // repair mends it.
         t.change_state("ZENTORY.DAT", [](std::uint8_t* s) { files::store_u32(s + 12, 15); });
       },
       1, "ZENTORY.DAT: its header counts 15 records, but it holds 20", 0},
      {"free_list_lost",
       [](T& t) {
         // The deletion comes first: it puts slot 4 on the free list, and setting the head to 0
         // then empties the list while the slot stays deleted. Without a deleted slot an empty
         // list would be right.
         t.delete_record(4);
         t.change_state("ZENTORY.DAT", [](std::uint8_t* s) { files::store_u32(s + 16, 0); });
       },
       1, "ZENTORY.DAT: 1 deleted record slot is missing from its list of free slots", 0},
      {"free_list_into_a_live_record",
       [](T& t) {
         // Makes the free list start at record 7, which is live. Followed blindly, the list would
         // hand out a slot that is in use.
         t.change_state("ZENTORY.DAT", [](std::uint8_t* s) { files::store_u32(s + 16, 7); });
       },
       1, "its list of free record slots is damaged (it reaches record 7", 0},
      // A byte flipped inside a record (its serial number): the slot's checksum finds it.
      {"record_byte_flipped",
       [](T& t) {
         // Record 6's serial number is SN-47514 (6 * 7919). The search starts at slot 6, so an
         // earlier record cannot match.
         const std::string bytes = t.bytes_of("ZENTORY.DAT");
         const std::size_t at = bytes.find("SN-" + std::to_string(6 * 7919), slot_offset(6));
         // Proves that the match lies within slot 6. A search that finds nothing fails here too,
         // as npos is the largest size_t.
         ASSERT_LT(at, slot_offset(7));
         // Offset 4 is the second digit: '7' (0x37) with its lowest bit flipped is '6', giving
         // SN-46514. The text stays plausible, so nothing but the checksum can tell.
         t.flip_byte("ZENTORY.DAT", at + 4, 0x01);
       },
       1,
       "ZENTORY.DAT: record 6: its bytes are damaged (the record's checksum fails): ZenTory "
       "refuses to read it",
       1},
      {"record_checksum_flipped",
       [](T& t) { t.flip_byte("ZENTORY.DAT", slot_offset(12) + kSlotLength - 1, 0x80); }, 1,
       "ZENTORY.DAT: record 12: its bytes are damaged", 1},
      // Damage written with a checksum that matches it: the fields are judged as well.
      {"status_byte_damaged", [](T& t) { t.change_slot(3, [](std::uint8_t* s) { s[0] ^= 1; }); }, 1,
       "ZENTORY.DAT: record 3: its status byte is damaged", 1},
      {"cost_damaged",
       [](T& t) { t.change_slot(2, [](std::uint8_t* s) { s[5 + 119 + 2] ^= 0xAA; }); }, 1,
       "ZENTORY.DAT: record 2 (item 2): its cost is damaged", 1},
      {"key_value_changed_behind_the_keys",
       [](T& t) {
         // The slot starts with 5 bytes of its own, and the product name lies 44 bytes into the
         // record. The data file is sound in itself afterwards, but K03 still lists record 5 under
         // its old name; the rebuild takes the new name from the record.
         t.change_slot(5, [](std::uint8_t* s) { std::memcpy(s + 5 + 44, "Zzzzzz", 6); });
       },
       1, "ZENTORY.K03: record 5 (item 5): is missing from the order by product name", 0},
      {"earlier_layout", [](T& t) { t.to_earlier_layout("ZENTORY.DAT"); }, 1,
       "ZENTORY.DAT: is in the earlier layout, without a checksum per record", 0},
      {"site_file_of_the_earlier_layout", [](T& t) { t.to_earlier_layout("SITEINFO.DAT"); }, 1,
       "SITEINFO.DAT: is in the earlier layout", 0},
      {"notes_file_missing", [](T& t) { std::filesystem::remove(t.dir_ / "ZENTORY.MEM"); }, 1,
       "ZENTORY.MEM: is missing: no item's notes can be read without it", 1},
      {"notes_file_garbage", [](T& t) { t.set_bytes("ZENTORY.MEM", std::string(600, 'x')); }, 1,
       "ZENTORY.MEM: is not the notes file of ZENTORY.DAT", 1},
      {"notes_file_empty", [](T& t) { t.set_bytes("ZENTORY.MEM", ""); }, 1,
       "ZENTORY.MEM: is not the notes file of ZENTORY.DAT", 1},
      {"notes_file_of_other_data",
       [](T& t) {
         // Creates a second, complete set of files under another name, so that OTHER.MEM is a
         // sound notes file which belongs to different data. The check has to compare identities,
         // not just the format.
         files::FileDeclaration other = records::inventory_declaration();
         other.name = "OTHER.DAT";
         files::KeyedFile f(other);
         ASSERT_TRUE(f.create().ok());
         ASSERT_TRUE(f.close().ok());
         t.set_bytes("ZENTORY.MEM", t.bytes_of("OTHER.MEM"));
       },
       1, "ZENTORY.MEM: is not the notes file of ZENTORY.DAT", 1},
      {"notes_block_damaged", [](T& t) { t.flip_byte("ZENTORY.MEM", 512 + 40); }, 1,
       "ZENTORY.DAT: record 1 (item 1): its notes cannot be read", 1},
      {"key_file_missing", [](T& t) { std::filesystem::remove(t.dir_ / "ZENTORY.K04"); }, 1,
       "ZENTORY.K04: is missing: it is the key file of the order by installation location", 0},
      {"key_file_stale",
       [](T& t) {
         // The old key file is saved before the deletion and put back after it. It is whole and
         // well formed, but describes the data as it was while record 6 existed.
         const std::string old = t.bytes_of("ZENTORY.K02");
         t.delete_record(6);
         t.set_bytes("ZENTORY.K02", old);
       },
       1, "ZENTORY.K02: (the key file of the order by publisher) is out of date", 0},
      {"key_file_cut_short",
       [](T& t) { t.set_bytes("ZENTORY.K02", t.bytes_of("ZENTORY.K02").substr(0, 100)); }, 1,
       "ZENTORY.K02: (the key file of the order by publisher) is not this order's key file", 0},
      {"key_file_empty", [](T& t) { t.set_bytes("ZENTORY.K02", ""); }, 1,
       "ZENTORY.K02: (the key file of the order by publisher) is not this order's key file", 0},
      {"key_file_garbage", [](T& t) { t.set_bytes("ZENTORY.K02", std::string(8192, 'Z')); }, 1,
       "ZENTORY.K02: (the key file of the order by publisher) is not this order's key file", 0},
      {"key_file_with_shorter_entries",
       [](T& t) { t.set_bytes("ZENTORY.K02", t.bytes_of("ZENTORY.K01")); }, 1,
       "ZENTORY.K02: (the key file of the order by publisher) was made for another key", 0},
      {"key_file_of_another_key",
       [](T& t) { t.set_bytes("ZENTORY.K01", t.bytes_of("ZENTORY.K02")); }, 1,
       "ZENTORY.K01: (the key file of the order by item number) is not this order's key file", 0},
      {"key_header_checksum", [](T& t) { t.flip_byte("ZENTORY.K05", 44); }, 1,
       "ZENTORY.K05: (the key file of the order by storage location) is out of date", 0},
      {"key_page_damaged", [](T& t) { t.flip_byte("ZENTORY.K03", kKeyPage + 100); }, 1,
       "ZENTORY.K03: (the key file of the order by product name) is damaged", 0},
      {"keys_marked_behind",
       [](T& t) { t.change_state("ZENTORY.DAT", [](std::uint8_t* s) { s[20] = 1; }); }, 1,
       "ZENTORY.DAT: its key files may lack changes", 0},
      {"duplicate_item_numbers",
       [](T& t) {
         // The item number is the first field of the record, low byte first, so these two bytes
         // make it 3. Rebuilding the keys cannot decide which of the two records should keep the
         // number, hence status 1 after the repair.
         t.change_slot(9, [](std::uint8_t* s) {
           s[5] = 3;  // item 9 becomes item 3
           s[6] = 0;
         });
       },
       1, "ZENTORY.DAT: record 9 (item 3): has the same item number as record 3", 1},
      {"site_file_missing", [](T& t) { std::filesystem::remove(t.dir_ / "SITEINFO.DAT"); }, 2,
       "SITEINFO.DAT: is not found in this directory (ZenTory makes it, with the default record",
       2},
      {"site_file_without_a_record",
       [](T&) {
         // Creating the file anew over the fixture's one leaves a valid site file with no records,
         // which the check tells apart from a missing file (status 2).
         files::KeyedFile f(records::site_declaration());
         ASSERT_TRUE(f.create().ok());
         ASSERT_TRUE(f.close().ok());
       },
       1, "SITEINFO.DAT: holds no record; ZenTory adds the default one at its next start", 1},
      {"site_file_with_two_records",
       [](T& t) {
         // Adds a second record next to the fixture's one. The file is sound as a keyed file; what
         // it breaks is the rule that there is one site record.
         t.with_file(records::site_declaration(),
                     [](files::KeyedFile& f) { ASSERT_TRUE(f.add().ok()); });
       },
       1, "SITEINFO.DAT: holds 2 records where it should hold one", 1},
      {"site_file_first_record_deleted",
       [](T& t) {
         // The second record is added before the first is removed, since an add after the removal
         // could be given the freed slot. One live record remains, so its count looks right, but
         // it is record 2 and the site record is expected at 1.
         t.with_file(records::site_declaration(), [](files::KeyedFile& f) {
           ASSERT_TRUE(f.add().ok());
           ASSERT_TRUE(f.get(1).ok());
           ASSERT_TRUE(f.remove().ok());
         });
       },
       1, "SITEINFO.DAT: record 1: its first record is deleted", 1},
      {"site_file_not_ours", [](T& t) { t.set_bytes("SITEINFO.DAT", std::string(700, '\x01')); }, 1,
       "SITEINFO.DAT: is not a ZenTory data file", 1},
  };
}

// The parameter is mixed in here and not in CheckTest, so that the plain TEST_F tests below can
// share the fixture without needing one.
class DamageCases : public CheckTest, public ::testing::WithParamInterface<DamageCase> {};

// Takes each row through damage, check, repair and second check. The repair's own exit status is
// judged just for rows that should end sound; for the others the second check decides.
TEST_P(DamageCases, CheckNamesItAndRepairMendsWhatRebuildingCan) {
  const DamageCase& c = GetParam();
  c.damage(*this);
  // Taken after the damage, so the comparison below covers what the check does and nothing else.
  const auto damaged = contents();
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, c.status) << check.out;
  EXPECT_NE(check.out.find(c.line), std::string::npos) << check.out;
  // Checking must leave the files as they are even where opening them normally would change them,
  // as with the earlier layout or keys marked behind.
  EXPECT_EQ(contents(), damaged) << "the check wrote to the files";

  const RunResult repair = run({"--repair"});
  const RunResult again = run({"--check"});
  // Prints the repair's report as well, since a wrong status here is mostly explained by what the
  // repair said it did.
  EXPECT_EQ(again.status, c.after_repair) << repair.out << "\n---\n" << again.out;
  if (c.after_repair == 0) {
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_NE(again.out.find("All files are sound."), std::string::npos);
  }
}

// The generator gives each test its row's name in place of an index, so a failure names the
// damage.
INSTANTIATE_TEST_SUITE_P(Damage, DamageCases, ::testing::ValuesIn(damage_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty data file: --repair writes nothing and says what it cannot mend.
TEST_F(CheckTest, RepairLeavesAnEmptyDataFileAloneAndSaysWhy) {
  set_bytes("ZENTORY.DAT", "");
  const auto before = contents();
  const RunResult r = run({"--repair"});
  EXPECT_EQ(r.status, 1);
  // The whole output is compared, so that a line claiming a repair, or advice that is missing,
  // fails the test as well.
  EXPECT_EQ(r.out,
            "ZENTORY.DAT: is empty (0 bytes): its records are lost, and neither ZenTory nor "
            "--repair can bring them back. Put it back from a backup; or remove it, and the "
            "next start makes a new, empty one, setting the old notes and key files aside "
            "(ZENTORY.MEM.1 and so on)\n"
            "Nothing repaired: rebuilding the key files does not mend these.\n"
            "What rebuilding cannot mend needs the files from a backup; zentory --export saves "
            "every item that can still be read.\n");
  // The notes and key files are still there beside the empty data file; the repair must not
  // rebuild them to match zero records.
  EXPECT_EQ(contents(), before);
}

// Key files written anew take the data file's permissions: a private inventory's keys
// (its names and locations) do not turn readable by all with a rebuild.
TEST_F(CheckTest, RebuiltKeyFilesKeepTheInventorysPermissions) {
  namespace fs = std::filesystem;
  // Mode 0640: the group may read and others may not, so a key file made with the common default
  // of 0644 would show up.
  const fs::perms owner_and_group =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(dir_ / "ZENTORY.DAT", owner_and_group);
  // Gives the repair something to do; on a sound directory it ends with "Nothing to repair" and
  // writes no key file.
  fs::remove(dir_ / "ZENTORY.K02");
  const RunResult r = run({"--repair"});
  ASSERT_EQ(r.status, 0) << r.out;
  // K02 is made from nothing, while K01 and K05 were there before the rebuild. Both kinds must end
  // with the data file's permissions.
  for (const char* key : {"ZENTORY.K01", "ZENTORY.K02", "ZENTORY.K05"})
    EXPECT_EQ(fs::status(dir_ / key).permissions(), owner_and_group) << key;
}

// The operating system's files, with one kind of call failing (EIO) on the paths that end
// in `suffix`: a disk that gives way in the middle of a rebuild.
class FailingFileSystem final : public files::FileSystem {
 public:
  enum class Call { kCreate, kRename, kSyncDirectory };
  // `suffix` picks the path that fails for kCreate and kRename; kSyncDirectory does not look at
  // it.
  FailingFileSystem(Call call, std::string suffix) : call_(call), suffix_(std::move(suffix)) {}
  // Fails just the opens that create a file, so a file of the same name can still be opened for
  // reading and the failure falls at the moment the scratch file is made.
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override {
    if (call_ == Call::kCreate && is_create(mode) && matches(path)) return EIO;
    return base_.open(path, mode, out);
  }
  // Matches the old name, because a rebuild writes a .TMP file and renames it into place: the
  // scratch name tells which key is being moved.
  int rename(const std::string& from, const std::string& to) override {
    if (call_ == Call::kRename && matches(from)) return EIO;
    return base_.rename(from, to);
  }
  int remove(const std::string& path) override { return base_.remove(path); }
  int exists(const std::string& path) override { return base_.exists(path); }
  // Fails for whatever directory is asked for. By then the new files may already stand under their
  // final names, so this is the failure a look at the files cannot reveal.
  int sync_directory(const std::string& path) override {
    if (call_ == Call::kSyncDirectory) return EIO;
    return base_.sync_directory(path);
  }
  int copy_access(const std::string& from, files::FileHandle& to, files::OpenMode made) override {
    return base_.copy_access(from, to, made);
  }
  int identity(const std::string& path, files::FileIdentity* out) override {
    return base_.identity(path, out);
  }

 private:
  // Compares the end of the path, so the cases need not know the temporary directory the test runs
  // in.
  bool matches(const std::string& path) const { return path.ends_with(suffix_); }
  // Both creating modes count, so the failure does not depend on which of them the rebuild uses
  // for its scratch files.
  static bool is_create(files::OpenMode mode) {
    return mode == files::OpenMode::kCreate || mode == files::OpenMode::kCreateNew;
  }
  files::FileSystem& base_ = files::os_file_system();
  Call call_;
  std::string suffix_;
};

// A rebuild that fails part way is a repair that failed, whatever the second check finds
// (a failed directory sync leaves files that read back whole, but may not be on the disk).
TEST_F(CheckTest, ARebuildThatFailsPartWayIsNotCalledSound) {
  using Call = FailingFileSystem::Call;
  // Three moments of a rebuild: before the first key is written, in the middle of moving keys into
  // place, and after the files are written but before the directory is known to be on the disk.
  const struct {
    const char* name;
    Call call;
    const char* suffix;
  } cases[] = {
      {"the first key's scratch file cannot be made", Call::kCreate, "ZENTORY.K01.TMP"},
      {"the third key cannot be renamed into place", Call::kRename, "ZENTORY.K03.TMP"},
      {"the directory cannot be synced", Call::kSyncDirectory, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Done in each round, because the real repair at the end of the round before has put K02 back
    // and there would be nothing left to rebuild.
    std::filesystem::remove(dir_ / "ZENTORY.K02");
    FailingFileSystem failing(c.call, c.suffix);
    // Calls the repair directly with a console of its own, as this is how the failing file system
    // is handed in; the other tests go through run().
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err};
    EXPECT_EQ(check::run_repair(console, failing), 2) << out.str();
    EXPECT_NE(out.str().find("ZENTORY.DAT: the key files could not be rebuilt: "),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("all files are sound"), std::string::npos) << out.str();
    // Either ending is right: the second check may find the keys still wrong, or may find nothing
    // wrong although the rebuild reported a failure. In both cases the exit status is 2.
    EXPECT_TRUE(out.str().find("Checked again; still wrong:") != std::string::npos ||
                out.str().find("the repair did not finish") != std::string::npos)
        << out.str();
    // What is left, a real --repair mends.
    EXPECT_EQ(run({"--repair"}).status, 0);
    // Shows that a half-finished rebuild, with its possible leftover scratch files, does not stand
    // in the way of the next one.
    EXPECT_EQ(run({"--check"}).status, 0);
  }
}

// A site record whose bytes are damaged stops the next start (an error reading it): the
// check names the record, and does not promise a default record in its place.
TEST_F(CheckTest, ADamagedSiteRecordIsNotPromisedADefault) {
  flip_byte("SITEINFO.DAT", 512);  // record 1's status byte
  const RunResult r = run({"--check"});
  EXPECT_EQ(r.status, 1);
  // The flipped byte is the status byte, so a check that believed it before testing the checksum
  // could take the record for deleted or absent. The two searches below rule out those answers.
  EXPECT_NE(r.out.find("SITEINFO.DAT: record 1: its bytes are damaged"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("adds the default one"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("its first record is deleted"), std::string::npos) << r.out;
}

// Files a create set aside are named for what they were, and are no problem of the
// files in use.
TEST_F(CheckTest, SetAsideFilesAreNamedAsSuch) {
  // With the data file gone, its companions are left behind, and the create below has to move them
  // out of the way before it makes new ones.
  std::filesystem::remove(dir_ / "ZENTORY.DAT");
  {
    // The inner block ends the KeyedFile's life before the check runs, so the check meets files
    // that nobody holds.
    files::KeyedFile file(records::inventory_declaration());
    ASSERT_TRUE(file.create().ok());
    // set_aside() reports what the create moved. If it were empty the test would go on to check a
    // directory without the files it is about.
    ASSERT_FALSE(file.set_aside().empty());
    ASSERT_TRUE(file.close().ok());
  }
  const RunResult r = run({"--check"});
  EXPECT_EQ(r.status, 0) << r.out;
  // Compared in full: seven files carry the suffix .1 and are listed before the files in use, and
  // the closing line still calls the directory sound, with status 0.
  EXPECT_EQ(r.out,
            "ZENTORY.HST.1: set aside, a history of an earlier ZENTORY.DAT (moved aside when "
            "that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.K01.1: set aside, a key file of an earlier ZENTORY.DAT (moved aside when "
            "that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.K02.1: set aside, a key file of an earlier ZENTORY.DAT (moved aside when "
            "that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.K03.1: set aside, a key file of an earlier ZENTORY.DAT (moved aside when "
            "that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.K04.1: set aside, a key file of an earlier ZENTORY.DAT (moved aside when "
            "that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.K05.1: set aside, a key file of an earlier ZENTORY.DAT (moved aside when "
            "that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.MEM.1: set aside, the notes file of an earlier ZENTORY.DAT (moved aside "
            "when that file was made anew; ZenTory does not use it)\n"
            "ZENTORY.DAT: 0 records, sound.\n"
            "ZENTORY.HST: 0 entries, from the inventory's first change.\n"
            "SITEINFO.DAT: 1 record, sound.\n"
            "All files are sound.\n");
}

TEST_F(CheckTest, ASoundDirectoryIsSummedUpFileByFile) {
  const RunResult r = run({"--check"});
  EXPECT_EQ(r.status, 0);
  // The history has 20 entries because the fixture added 20 items, one entry for each.
  EXPECT_EQ(r.out,
            "ZENTORY.DAT: 20 records, sound.\n"
            "ZENTORY.HST: 20 entries, from the inventory's first change.\n"
            "SITEINFO.DAT: 1 record, sound.\n"
            "All files are sound.\n");
  EXPECT_EQ(run({"--repair"}).out, "Nothing to repair: all files are sound.\n");
}

// A report that cannot be written (standard output on a full disk) is a failure.
TEST_F(CheckTest, AReportThatCannotBeWrittenFails) {
  for (const char* mode : {"--check", "--repair"}) {
    std::istringstream in;
    std::ostringstream out, err;
    // A stream with badbit set refuses all output, as a full disk would in the end. It is set
    // before the call, so even the first line is lost.
    out.setstate(std::ios::badbit);
    Console console{in, out, err};
    const std::vector<std::string_view> arguments{mode};
    // The complaint has to go to the error stream, the one channel still working, and the exit
    // status must not be that of a sound directory.
    EXPECT_EQ(run_tool_mode(arguments, console), kExitCannotOpen) << mode;
    EXPECT_EQ(err.str(), "zentory: cannot write to standard output\n") << mode;
  }
}

TEST_F(CheckTest, ManyMissingEntriesAreCountedAfterTheFirstFew) {
  // Gives all 20 records a storage location that K05 does not know. change_slot makes the slots'
  // checksums right again, so the records themselves pass and just the order is wrong.
  for (int n = 1; n <= 20; ++n)
    change_slot(n, [](std::uint8_t* s) { s[5 + 248] = '~'; });  // storage location
  const RunResult r = run({"--check"});
  EXPECT_EQ(r.status, 1);
  // 20 records are missing from the order; the first 10 get a line each and the rest are summed
  // up: 20 - 10 = 10 more.
  EXPECT_NE(
      r.out.find("ZENTORY.K05: 10 more records are missing from the order by storage location"),
      std::string::npos)
      << r.out;
  // The same damage seen from the other side: the old entries still stand in K05 under locations
  // their records no longer have.
  EXPECT_NE(r.out.find("stands in the order by storage location under a storage location it does "
                       "not have"),
            std::string::npos);
}

TEST_F(CheckTest, EntriesOutOfOrderAcrossPagesAreNamed) {
  std::vector<records::InventoryRecord> items;
  // At 34 bytes an entry, a 4096-byte page has room for at most 120, so 400 items need several
  // leaves and there is a border between two of them to disturb.
  for (int n = 1; n <= 400; ++n) items.push_back(sample_item(n));
  write_inventory(items);
  // Swap the last entry of the first leaf of the product order with the first entry of
  // the next leaf; each page stays in order and keeps a right checksum.
  std::string k03 = bytes_of("ZENTORY.K03");
  // This pointer and those derived from it point into the string's buffer, so k03 must not change
  // its size before it is written back.
  auto* base = reinterpret_cast<std::uint8_t*>(k03.data());
  const files::btree::NodeShape shape{30 + 4};
  std::uint8_t* first = nullptr;
  // Looks for the leaf without a predecessor, the start of the order. Leaves need not lie in the
  // file in key order, so the first leaf page met would not do.
  for (std::size_t page = 1; page * kKeyPage < k03.size(); ++page) {
    std::uint8_t* p = base + page * kKeyPage;
    if (files::btree::node_kind(p) == files::btree::kNodeLeaf &&
        files::btree::leaf_previous(p) == 0)
      first = p;
  }
  ASSERT_NE(first, nullptr);
  // With a link of 0 this is merely the address of page 0; nothing is read through it before the
  // next line has ruled that out.
  std::uint8_t* second = base + files::btree::node_link(first) * kKeyPage;
  ASSERT_NE(files::btree::node_link(first), 0u) << "the order needs two leaves";
  std::uint8_t* last_of_first =
      files::btree::leaf_entry(first, shape, files::btree::node_count(first) - 1);
  std::uint8_t* first_of_second = files::btree::leaf_entry(second, shape, 0);
  // Swaps a(n) and b(1), giving ... a(n-1), b(1) | a(n), b(2) ... Both pages stay ascending, and
  // the one step down is from b(1) to a(n) across the border, hence "1 place" in the report.
  std::swap_ranges(last_of_first, last_of_first + shape.entry_length, first_of_second);
  // Without new checksums the check would call the pages damaged and not get as far as comparing
  // their entries.
  for (std::uint8_t* p : {first, second})
    files::store_u32(p + files::btree::kPageChecksumOffset,
                     files::btree::page_checksum(p, kKeyPage));
  set_bytes("ZENTORY.K03", k03);

  const RunResult r = run({"--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ZENTORY.K03: the order by product name is out of order in 1 place"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(run({"--repair"}).status, 0);
  EXPECT_EQ(run({"--check"}).status, 0);
}

TEST_F(CheckTest, ExportSavesWhatCanStillBeRead) {
  flip_byte("ZENTORY.MEM", 512 + 40);  // the notes of record 1
  const RunResult r = run({"--export", "saved.csv"});
  // Status 1 although all 20 items are exported: item 1 goes out without its notes, and a caller
  // must be able to notice that something was lost.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ZENTORY.DAT record 1: its notes cannot be read"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Exported 20 items"), std::string::npos) << r.out;
}

// A flipped byte inside a record is refused when read, not shown altered.
TEST_F(CheckTest, ARecordWhoseChecksumFailsIsRefusedWhenRead) {
  const std::string serial = "SN-" + std::to_string(6 * 7919);
  const std::size_t at = bytes_of("ZENTORY.DAT").find(serial, slot_offset(6));
  ASSERT_LT(at, slot_offset(7));
  // Offset 3 is the first digit: SN-47514 would read SN-57514, the value that must not turn up in
  // the export.
  flip_byte("ZENTORY.DAT", at + 3, 0x01);
  // With "-" the CSV goes to standard output, so r.out holds the rows and the complaint about
  // record 6 is found in r.err.
  const RunResult r = run({"--export", "-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ZENTORY.DAT record 6 cannot be read (its data is damaged); left out."), std::string::npos) << r.err;
  EXPECT_EQ(csv_rows(r.out).size(), 20u) << "the header row and the 19 sound items";
  // Builds the altered number with the same bit flipped as above. Counting rows would not be
  // enough, since a damaged row could have been kept in place of a sound one.
  EXPECT_EQ(r.out.find(serial.substr(0, 3) + char(serial[3] ^ 1) + serial.substr(4)),
            std::string::npos)
      << "the altered serial number is not shown";
}

TEST_F(CheckTest, AFileOfTheEarlierLayoutIsReadAndOpeningItBringsItUpToDate) {
  // Read while the files are still in the current layout; these are the values that the conversion
  // must preserve.
  const auto items = read_inventory();
  to_earlier_layout("ZENTORY.DAT");
  to_earlier_layout("SITEINFO.DAT");
  const auto earlier = bytes_of("ZENTORY.DAT");
  const RunResult check = run({"--check"});
  EXPECT_NE(check.out.find("ZENTORY.DAT: 20 records"), std::string::npos) << check.out;
  // The check reads the earlier layout as it is. Converting is left to an open for writing or to
  // the repair.
  EXPECT_EQ(bytes_of("ZENTORY.DAT"), earlier);
  const auto read = read_inventory();  // opened for writing, as the program does
  ASSERT_EQ(read.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    expect_same_item(items[i], read[i], "item " + std::to_string(i + 1));
  // The layout number is a 16-bit value at offset 8 of the header, and 2 is the current one. The
  // string returned by bytes_of lives until the call is done, long enough for the load.
  EXPECT_EQ(
      files::load_u16(reinterpret_cast<const std::uint8_t*>(bytes_of("ZENTORY.DAT").data()) + 8),
      2);
  // read_inventory() opened just the inventory, so the site file is still in the earlier layout
  // and is what the repair has left to do.
  const RunResult repair = run({"--repair"});
  EXPECT_NE(repair.out.find("SITEINFO.DAT: brought up to the current layout"), std::string::npos)
      << repair.out;
  const RunResult again = run({"--check"});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("All files are sound."), std::string::npos) << again.out;
}

// The writer is a real child process that ends without closing its file, since a KeyedFile in this
// process could not be abandoned in the same way.
TEST_F(CheckTest, AWriterThatDiedLeavesALogThatRepairFinishes) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::KeyedFile file(records::inventory_declaration());
    // The child reports by exit code (3 for the open, 4 for an add). A failed ASSERT would instead
    // return into the test runner and go on running tests in a second process.
    if (!file.open().ok()) _exit(3);
    for (int n = 21; n <= 25; ++n) {
      records::encode(sample_item(n), file.record(), file.memo());
      if (!file.add().ok()) _exit(4);
    }
    // _exit also skips destructors and exit handlers, so nothing in the child can tidy the files
    // up or flush the parent's buffered output a second time.
    _exit(0);  // no close: the log holds the adds, the keys are behind
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only if the child exited by itself, hence the order of the two
  // tests; a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto left = contents();
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1);
  // The five logged adds are already counted, 20 + 5 = 25, although the check writes nothing, as
  // the comparison after it shows.
  EXPECT_NE(check.out.find("ZENTORY.DAT: 25 records"), std::string::npos) << check.out;
  EXPECT_EQ(contents(), left);
  const RunResult repair = run({"--repair"});
  EXPECT_EQ(repair.status, 0) << repair.out;
  // One key file behind is enough for the whole set to be rebuilt, and from 25 records: the log's
  // adds are part of the data before the keys are made.
  EXPECT_NE(
      repair.out.find("ZENTORY.K01 to ZENTORY.K05: rebuilt from the 25 records of ZENTORY.DAT."),
      std::string::npos)
      << repair.out;
  EXPECT_EQ(run({"--check"}).status, 0);
  EXPECT_EQ(read_inventory().size(), 25u);
}

// A damaged history entry is named by the check; the repair sets the history aside whole
// and keeps every sound entry in the new one. A history of another inventory stops a
// start, and the repair begins a new one.
TEST_F(CheckTest, RepairKeepsTheSoundEntriesOfADamagedHistory) {
  std::string history = bytes_of("ZENTORY.HST");
  // The entries start after a 512-byte header, and the first two bytes of an entry give its
  // length, low byte first. The casts matter where char is signed: a byte of 0x90 would otherwise
  // turn negative and spoil the sum.
  const std::uint32_t first =
      static_cast<unsigned char>(history[512]) | (static_cast<unsigned char>(history[513]) << 8);
  // An entry takes 16 bytes plus its length. With a length of 100 the second entry would start at
  // 512 + 16 + 100 = 628 and the flipped byte would be 658, past that entry's own first 16 bytes.
  history[512 + 16 + first + 30] ^= 0x01;  // inside the second entry
  set_bytes("ZENTORY.HST", history);
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("ZENTORY.HST: is damaged at entry 2 (bytes "), std::string::npos)
      << check.out;
  // One entry of 20 is lost and the 18 behind it are still read, so the damage does not end the
  // reading: 20 - 1 = 19.
  EXPECT_NE(check.out.find("ZENTORY.HST: 19 entries"), std::string::npos) << check.out;
  const RunResult repair = run({"--repair"});
  EXPECT_EQ(repair.status, 0) << repair.out;
  EXPECT_NE(repair.out.find("ZENTORY.HST: set aside as ZENTORY.HST.1; its sound entries are "
                            "kept in a new one. Left out: entry 2 (bytes "),
            std::string::npos)
      << repair.out;
  // The old history is kept byte for byte, damage included, so nothing is thrown away by the
  // repair.
  EXPECT_EQ(bytes_of("ZENTORY.HST.1"), history);
  const RunResult after = run({"--check"});
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_NE(after.out.find("ZENTORY.HST: 19 entries"), std::string::npos) << after.out;

  // Starts from the new, sound history, so the changed identity is the one thing wrong with it.
  std::string stranger = bytes_of("ZENTORY.HST");
  stranger[20] ^= 0x01;  // its data file's identity
  set_bytes("ZENTORY.HST", stranger);
  EXPECT_NE(run({"--check"}).out.find("ZENTORY.HST: is not this inventory's history"),
            std::string::npos);
  // The name ending in .1 is taken by the first repair, so this one goes to .2 and does not
  // overwrite it.
  const RunResult begun = run({"--repair"});
  EXPECT_NE(begun.out.find("ZENTORY.HST: not this inventory's history, or its header was "
                           "damaged; set aside as ZENTORY.HST.2, and a new history begun."),
            std::string::npos)
      << begun.out;
  EXPECT_EQ(run({"--check"}).status, 0);
}

// Licence terms: the check counts the items that have them and names a damaged entry
// (whose item a read then refuses, while the salvaging export keeps the item without
// them, and the repair empties them); a terms file of another inventory stops a start,
// and the repair sets it aside.
TEST_F(CheckTest, LicenceTermsAreCheckedSalvagedAndSetAside) {
  std::vector<records::InventoryRecord> items;
  for (int n = 1; n <= 20; ++n) {
    items.push_back(sample_item(n));
    // Items 4, 8, 12, 16 and 20 get terms, which makes the 5 that the check reports; the others
    // keep a record without terms.
    if (n % 4 == 0) items.back().TERMS = {.EXPIRES = 82000 + n, .TERM_MONTHS = 12};
  }
  write_inventory(items);
  const RunResult sound = run({"--check"});
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_NE(sound.out.find("ZENTORY.TRM: licence terms for 5 items.\n"), std::string::npos)
      << sound.out;

  // Kept in its sound form, because both halves of the test start from it.
  const std::string ours = bytes_of("ZENTORY.TRM");
  std::string damaged = ours;
  // The terms file has an entry of 28 bytes for each record after a 512-byte header, so record 4
  // starts at 512 + 3 * 28 = 596 and the flipped byte is 609.
  damaged[512 + 3 * 28 + 13] ^= 0x01;  // record 4's terms
  set_bytes("ZENTORY.TRM", damaged);
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("ZENTORY.TRM: record 4"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("its licence terms are damaged"), std::string::npos) << check.out;
  // Exported before the repair, while the damaged entry is still there: the item is kept, its
  // terms are left out, and the status is 1.
  const RunResult exported = run({"--export", "saved.csv"});
  EXPECT_EQ(exported.status, 1) << exported.out << exported.err;
  EXPECT_NE(exported.err.find("ZENTORY.DAT record 4: its licence terms cannot be read "
                              "(ZENTORY.TRM record 4 is damaged); exported without them."),
            std::string::npos)
      << exported.err;
  EXPECT_NE(exported.out.find("Exported 20 items"), std::string::npos) << exported.out;
  const RunResult emptied = run({"--repair"});
  EXPECT_NE(emptied.out.find("ZENTORY.TRM: the damaged licence terms of record 4 are emptied: "
                             "that item has no terms now."),
            std::string::npos)
      << emptied.out;
  const RunResult mended = run({"--check"});
  EXPECT_EQ(mended.status, 0) << mended.out;
  // Emptying record 4's terms leaves 8, 12, 16 and 20. The item itself remains, and the file
  // counts as sound again.
  EXPECT_NE(mended.out.find("ZENTORY.TRM: licence terms for 4 items.\n"), std::string::npos)
      << mended.out;

  // Made from the first copy and not from the mended file, so the terms set aside below still
  // include those of record 4.
  std::string stranger = ours;
  stranger[20] ^= 0x01;  // its data file's identity
  set_bytes("ZENTORY.TRM", stranger);
  EXPECT_NE(run({"--check"}).out.find("ZENTORY.TRM: is not this inventory's licence terms file"),
            std::string::npos);
  const RunResult repair = run({"--repair"});
  EXPECT_NE(repair.out.find("ZENTORY.TRM: not this inventory's licence terms, or its header was "
                            "damaged; set aside as ZENTORY.TRM.1, and an empty one begun."),
            std::string::npos)
      << repair.out;
  EXPECT_EQ(bytes_of("ZENTORY.TRM.1"), stranger);
  const RunResult after = run({"--check"});
  EXPECT_EQ(after.status, 0) << after.out;
  // The new terms file is empty, and then the check prints no line for it; the old one is listed
  // as set aside and does not affect the status.
  EXPECT_EQ(after.out.find("ZENTORY.TRM: licence terms"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find("ZENTORY.TRM.1: set aside, the licence terms of an earlier"),
            std::string::npos)
      << after.out;
}

// A change killed while it was being written, whose log record is then damaged: the new
// notes blocks it wrote are in the notes file, whose counts and free list do not know
// them yet. The repair keeps what it wrote and leaves files the check calls sound.
TEST_F(CheckTest, RepairAfterAHalfWrittenChangeLeavesSoundFiles) {
  // Both files are saved before the change, because their state parts are put back later to
  // imitate a writer that died before updating them.
  const std::string data_before = bytes_of("ZENTORY.DAT");
  const std::string notes_before = bytes_of("ZENTORY.MEM");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::KeyedFile file(records::inventory_declaration());
    if (!file.open().ok() || !file.get(3).ok()) _exit(3);
    records::InventoryRecord item = sample_item(3);
    // Notes of 200 characters make the change write new blocks into the notes file, which the
    // restored counts and free list will then know nothing of.
    item.COMMENTS = std::string(200, 'n');
    records::encode(item, file.record(), file.memo());
    if (!file.put().ok()) _exit(4);
    _exit(0);  // no close: the change is in the files and the log
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // As the writer left them had it died before the state parts: the records and notes
  // blocks written, both files' counts from before, the data file marked as writing the
  // change; then the change's log record damaged.
  std::string notes = bytes_of("ZENTORY.MEM");
  // The notes file keeps its state in the same 48 bytes before offset 512. Just that part goes
  // back to its old value; the blocks written by the change stay.
  notes.replace(464, 48, notes_before.substr(464, 48));
  set_bytes("ZENTORY.MEM", notes);
  std::string data = bytes_of("ZENTORY.DAT");
  data.replace(kStateOffset, 48, data_before.substr(kStateOffset, 48));
  set_bytes("ZENTORY.DAT", data);
  // Comes after the old state is back in place, as it builds on those values, and goes through
  // change_state so that the checksum is right: the marks must be read as a change in progress,
  // not as a damaged state.
  change_state("ZENTORY.DAT", [](std::uint8_t* state) {
    state[20] |= 1 | 8;  // keys behind, a change being written
    state[21] = 1;       // the one after the state's own number
  });
  // Without this the log could be used to finish the change, and the case the repair has to deal
  // with would not arise.
  flip_byte("ZENTORY.LOG", 64 + 9, 0x40);
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("was being written when the program stopped"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("chain of notes blocks is broken"), std::string::npos) << check.out;
  const RunResult repair = run({"--repair"});
  EXPECT_EQ(repair.status, 0) << repair.out;
  const RunResult again = run({"--check"});
  EXPECT_EQ(again.status, 0) << repair.out << "\n---\n" << again.out;
  EXPECT_NE(again.out.find("All files are sound."), std::string::npos) << again.out;
  // Whatever becomes of the half-written change to item 3, no record may be lost over it.
  EXPECT_EQ(read_inventory().size(), 20u);
}

TEST_F(CheckTest, NothingRunsWhileAnotherZenToryHasTheFilesOpen) {
  // Declared outside the block so that the results are judged after the other instance has let go;
  // a failed expectation then does not depend on its hold.
  RunResult check, repair, exported, imported;
  std::map<std::string, std::size_t> before;
  {
    const OtherInstance other;
    // Without the hold the four runs would simply succeed, so the test stops here if it could not
    // be taken.
    ASSERT_TRUE(other.holding());
    // Gives the repair real work, so an unchanged directory shows that it held back and not that
    // there was nothing to do.
    std::filesystem::remove(dir_ / "ZENTORY.K02");
    before = contents();
    check = run({"--check"});
    repair = run({"--repair"});
    exported = run({"--export", "out.csv"});
    imported = run({"--import", "-"}, "Product Name\nX\n");
  }
  EXPECT_EQ(check.status, 2);
  EXPECT_NE(check.out.find("ZENTORY.DAT: is in use by another ZenTory"), std::string::npos)
      << check.out;
  EXPECT_EQ(repair.status, 2);
  EXPECT_NE(repair.out.find("Nothing repaired."), std::string::npos) << repair.out;
  EXPECT_EQ(exported.status, 2);
  EXPECT_EQ(imported.status, 2);
  EXPECT_NE(imported.err.find("in use by another ZenTory"), std::string::npos) << imported.err;
  // K02 is still missing, no out.csv has appeared and the import has added nothing: the refusal
  // comes before the first write in all four modes.
  EXPECT_EQ(contents(), before);
}

}  // namespace
}  // namespace zentory::tools::testing
