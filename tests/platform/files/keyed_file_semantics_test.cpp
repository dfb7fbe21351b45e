// What the program relies on from each operation: positioning and reading in key order,
// the end tests, skip, get, add, put, delete, the uniqueness test, memo storage, blank
// key values, and rebuilding.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "sim_fixture.h"
#include "slots.h"

namespace zentory::files::testing {
namespace {

// ---- Positioning scripts --------------------------------------------------------------

// The file for the scripts: record numbers 1..6 in this order.
//   #10 "B"   #20 "A"   #30 "C"   #40 "b"   #50 ""(blank name)   #60 "Ab"
class PositionTest : public SimFileTest {
 protected:
  void SetUp() override {
    SimFileTest::SetUp();
    for (const auto& [n, name] : std::vector<std::pair<int, const char*>>{
             {10, "B"}, {20, "A"}, {30, "C"}, {40, "b"}, {50, ""}, {60, "Ab"}})
      add(named(static_cast<std::int16_t>(n), name));
  }
};

struct Step {
  std::string op;  // set, value <text>, item <n>, pointer <text> <n>, next, previous,
                   // skip <n>, eof, bof, put, delete
  int expect;      // next/previous: item read, or -code; eof/bof: 1/0; others: -code or 0
};

struct Script {
  const char* name;
  std::size_t key;
  std::vector<Step> steps;
};

class PositionScripts : public PositionTest, public ::testing::WithParamInterface<Script> {};

TEST_P(PositionScripts, Run) {
  const Script& script = GetParam();
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    const Step& step = script.steps[i];
    std::istringstream in(step.op);
    std::string op;
    in >> op;
    const Item before = load_item(*file_);
    int got = 0;
    if (op == "set") {
      got = -file_->set(script.key).code();
    } else if (op == "value" || op == "pointer" || op == "item") {
      std::string value;
      in >> value;
      if (value == "-") value.clear();
      Item probe = before;
      if (op == "item")
        probe.item = static_cast<std::int16_t>(std::stoi(value));
      else
        probe.name = value;
      store_item(*file_, probe);
      if (op == "pointer") {
        int pointer = 0;
        in >> pointer;
        got = -file_->set_at_pointer(script.key, pointer).code();
      } else {
        got = -file_->set_at_value(script.key).code();
      }
    } else if (op == "next" || op == "previous") {
      const Status s = op == "next" ? file_->next() : file_->previous();
      got = s.ok() ? load_item(*file_).item : -s.code();
      if (!s.ok()) {
        EXPECT_EQ(load_item(*file_), before) << "buffer changed at step " << i;
      }
    } else if (op == "skip") {
      int n = 0;
      in >> n;
      got = -file_->skip(n).code();
    } else if (op == "eof") {
      got = file_->eof() ? 1 : 0;
    } else if (op == "bof") {
      got = file_->bof() ? 1 : 0;
    } else if (op == "put") {
      got = -file_->put().code();
    } else if (op == "delete") {
      got = -file_->remove().code();
    } else {
      FAIL() << "unknown step " << op;
    }
    EXPECT_EQ(got, step.expect) << script.name << " step " << i << ": " << step.op;
  }
}

constexpr int kEnd = -data::kRecordNotAvailable;

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionScripts,
    ::testing::Values(
        // Equal values (letters folded) follow in record-number order; blank left out.
        Script{"forward_by_name",
               kByName,
               {{"set", 0},
                {"bof", 0},
                {"eof", 0},
                {"next", 20},
                {"bof", 1},
                {"next", 60},
                {"next", 10},
                {"next", 40},
                {"eof", 0},
                {"next", 30},
                {"eof", 1},
                {"next", kEnd},
                {"next", kEnd},
                {"previous", 40}}},
        Script{"backward_by_name",
               kByName,
               {{"set", 0},
                {"previous", 30},
                {"previous", 40},
                {"previous", 10},
                {"previous", 60},
                {"bof", 0},
                {"previous", 20},
                {"bof", 1},
                {"previous", kEnd},
                {"next", 60}}},
        // At a value: next reads the first entry not less, previous the last not greater.
        Script{"at_value_present",
               kByName,
               {{"value b", 0},
                {"eof", 0},
                {"bof", 0},
                {"next", 10},
                {"value B", 0},
                {"previous", 40},
                {"previous", 10},
                {"previous", 60}}},
        Script{"at_value_between",
               kByName,
               {{"value Ac", 0}, {"next", 10}, {"value Ac", 0}, {"previous", 60}}},
        Script{"at_value_beyond",
               kByName,
               {{"value Z", 0}, {"eof", 1}, {"bof", 0}, {"next", kEnd}, {"previous", 30}}},
        Script{"at_value_before_all",
               kByName,
               {{"value -", 0}, {"bof", 1}, {"previous", kEnd}, {"next", 20}}},
        // At a record pointer: either read returns exactly that record.
        Script{"at_pointer",
               kByName,
               {{"pointer B 4", 0},
                {"next", 40},
                {"next", 30},
                {"pointer B 4", 0},
                {"previous", 40},
                {"previous", 10},
                {"pointer B 1", 0},
                {"previous", 10},
                {"previous", 60}}},
        Script{"at_pointer_of_missing_record",
               kByName,
               {{"pointer B 2", 0}, {"next", 40}, {"pointer B 2", 0}, {"previous", 10}}},
        // Skip moves as reads would, without reading; back over the first record and the
        // next read returns it again.
        Script{"skip_forward_and_back",
               kByName,
               {{"set", 0},
                {"skip 2", 0},
                {"next", 10},
                {"skip -1", 0},
                {"next", 10},
                {"skip -3", 0},
                {"bof", 1},
                {"next", 20},
                {"skip -1", 0},
                {"next", 20}}},
        // The position may reach either end (the read back returns the last entry);
        // moving on from there is 33.
        Script{"skip_past_the_ends",
               kByName,
               {{"set", 0},
                {"skip 5", 0},
                {"eof", 1},
                {"skip 1", 0},
                {"skip 1", kEnd},
                {"previous", 30},
                {"set", 0},
                {"skip 7", kEnd},
                {"previous", 30},
                {"skip -9", kEnd},
                {"bof", 1},
                {"next", 20}}},
        Script{"skip_from_a_set_position",
               kByName,
               {{"value C", 0},
                {"skip 0", 0},
                {"next", 30},
                {"value B", 0},
                {"skip 1", 0},
                {"next", 40},
                {"value C", 0},
                {"skip -1", 0},
                {"next", kEnd}}},
        // Numeric key: the locate screens' "highest item number" and item positioning.
        Script{"by_item",
               kByItem,
               {{"item 32767", 0},
                {"previous", 60},
                {"item 25", 0},
                {"next", 30},
                {"item 0", 0},
                {"next", 10},
                {"item -5", 0},
                {"previous", kEnd}}},
        // put and delete need a record read since the key was last set.
        Script{"put_and_delete_need_a_read",
               kByName,
               {{"set", 0},
                {"put", kEnd},
                {"delete", kEnd},
                {"next", 20},
                {"put", 0},
                {"delete", 0},
                {"delete", kEnd},
                {"put", kEnd},
                {"set", 0},
                {"next", 60}}},
        // A deleted record's neighbours are still found from where it was.
        Script{"read_on_after_delete",
               kByName,
               {{"set", 0},
                {"next", 20},
                {"next", 60},
                {"delete", 0},
                {"next", 10},
                {"previous", 20},
                {"previous", kEnd}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionTest, EndTestsFollowTheLastReadInTheOtherDirectionToo) {
  ASSERT_TRUE(file_->set(kByName).ok());
  ASSERT_TRUE(file_->previous().ok());  // C, the last
  EXPECT_TRUE(file_->eof());
  EXPECT_FALSE(file_->bof());
  ASSERT_TRUE(file_->set(kByName).ok());
  ASSERT_TRUE(file_->next().ok());  // A, the first
  EXPECT_TRUE(file_->bof());
  EXPECT_FALSE(file_->eof());
}

TEST_F(PositionTest, EndTestsAndPointerLeaveTheBufferAlone) {
  ASSERT_TRUE(file_->get(3).ok());
  const Item before = load_item(*file_);
  ASSERT_TRUE(file_->set(kByName).ok());
  (void)file_->eof();
  (void)file_->bof();
  (void)file_->pointer();
  (void)file_->records();
  EXPECT_EQ(load_item(*file_), before);
}

TEST_F(PositionTest, ChangingAKeyFieldMovesTheRecordInThatSamePut) {
  ASSERT_TRUE(file_->get(2).ok());  // "A"
  Item item = load_item(*file_);
  item.name = "Zebra";
  store_item(*file_, item);
  ASSERT_TRUE(file_->put().ok());
  model_[2] = item;
  expect_file_holds(*file_, model_);
}

TEST_F(PositionTest, AReadCacheChangesNothingButSpeed) {
  ASSERT_TRUE(file_->cache_key(kByName, 0.25).ok());
  expect_file_holds(*file_, model_);
  ASSERT_TRUE(file_->cache_key(kByName, 0).ok());
  expect_file_holds(*file_, model_);
  EXPECT_EQ(file_->cache_key(9, 0.25).code(), data::kInvalidKeyDeclaration);
}

// ---- The empty file ----------------------------------------------------------------------

TEST_F(SimFileTest, EmptyFileEndsAtOnce) {
  EXPECT_EQ(file_->records(), 0);
  for (std::size_t key : {kByItem, kByName, kByPlace, kByCode}) {
    ASSERT_TRUE(file_->set(key).ok());
    EXPECT_TRUE(file_->eof());
    EXPECT_TRUE(file_->bof());
    EXPECT_EQ(file_->next().code(), data::kRecordNotAvailable);
    EXPECT_EQ(file_->previous().code(), data::kRecordNotAvailable);
    EXPECT_EQ(file_->skip(1).code(), 0);  // to the end, which it already was
    EXPECT_EQ(file_->skip(1).code(), data::kRecordNotAvailable);
  }
  EXPECT_EQ(file_->get(1).code(), data::kRecordNotFound);
}

// ---- get --------------------------------------------------------------------------------

TEST_F(SimFileTest, GetFindsLiveRecordsOnly) {
  add(named(1, "one"));
  add(named(2, "two"));
  ASSERT_TRUE(file_->get(2).ok());
  ASSERT_TRUE(file_->remove().ok());
  store_item(*file_, named(7, "in the buffer"));
  for (const std::int32_t pointer : {0, -1, 2, 3, 1000000}) {
    ASSERT_TRUE(file_->get(1).ok());
    EXPECT_EQ(file_->pointer(), 1);
    store_item(*file_, named(7, "in the buffer"));
    EXPECT_EQ(file_->get(pointer).code(), data::kRecordNotFound) << pointer;
    EXPECT_EQ(file_->pointer(), 0) << "no record is current after a failed get";
    EXPECT_EQ(load_item(*file_).name, "in the buffer") << "the buffer stays as it was";
    EXPECT_EQ(file_->put().code(), data::kRecordNotAvailable);
  }
  ASSERT_TRUE(file_->get(1).ok());
  EXPECT_EQ(load_item(*file_), model_[1]);
}

// ---- add, put, delete ----------------------------------------------------------------------

TEST_F(SimFileTest, DuplicateItemNumberOnAddChangesNoByte) {
  add(named(5, "first", "Vault", "a memo"));
  const auto before = all_bytes();
  store_item(*file_, named(5, "second", "Annex", "another memo"));
  EXPECT_EQ(file_->add().code(), data::kCreatesDuplicateKey);
  EXPECT_EQ(all_bytes(), before);
  EXPECT_EQ(file_->records(), 1);
  expect_file_holds(*file_, model_);
}

TEST_F(SimFileTest, DuplicateItemNumberOnPutChangesNoByte) {
  add(named(5, "five"));
  add(named(6, "six", "Annex", "memo of six"));
  ASSERT_TRUE(file_->get(2).ok());
  Item changed = load_item(*file_);
  changed.item = 5;
  changed.memo = "a new memo";
  store_item(*file_, changed);
  const auto before = all_bytes();
  EXPECT_EQ(file_->put().code(), data::kCreatesDuplicateKey);
  EXPECT_EQ(all_bytes(), before);
  // Keeping its own item number is no repeat.
  changed.item = 6;
  store_item(*file_, changed);
  EXPECT_TRUE(file_->put().ok());
  model_[2] = changed;
  expect_file_holds(*file_, model_);
}

TEST_F(SimFileTest, AddMakesTheNewRecordCurrent) {
  const std::int32_t n = add(named(1, "one"));
  EXPECT_EQ(file_->pointer(), n);
  Item item = named(1, "one, changed");
  store_item(*file_, item);
  EXPECT_TRUE(file_->put().ok());
  model_[n] = item;
  expect_file_holds(*file_, model_);
}

TEST_F(SimFileTest, CaseOnlyDifferencesAreEqualValuesInRecordOrder) {
  add(named(1, "wordperfect"));
  add(named(2, "WORDPERFECT"));
  add(named(3, "WordPerfect"));
  add(named(4, "Word"));
  ASSERT_TRUE(file_->set(kByName).ok());
  std::vector<int> order;
  while (!file_->eof() && file_->next().ok()) order.push_back(load_item(*file_).item);
  EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(SimFileTest, BlankValuesAreLeftOutOfKeysThatDoNotKeepThem) {
  Item item = named(1, "", "");
  item.code = 0;
  add(item);
  add(named(2, "named", ""));
  expect_file_holds(*file_, model_);  // the model's key order leaves out blank names and places
  ASSERT_TRUE(file_->set(kByPlace).ok());
  EXPECT_TRUE(file_->eof());
  ASSERT_TRUE(file_->set(kByCode).ok());
  ASSERT_TRUE(file_->next().ok());  // code 0 is kept: the key has the keep-blank bit
  EXPECT_EQ(load_item(*file_).item, 1);
  // Filling the field in enters the record; blanking it takes it out again.
  ASSERT_TRUE(file_->get(1).ok());
  item.place = "Vault";
  store_item(*file_, item);
  ASSERT_TRUE(file_->put().ok());
  model_[1] = item;
  expect_file_holds(*file_, model_);
  item.place = "";
  store_item(*file_, item);
  ASSERT_TRUE(file_->put().ok());
  model_[1] = item;
  expect_file_holds(*file_, model_);
}

TEST_F(SimFileTest, UnchangedPutWritesOnlyTheRecord) {
  add(named(1, "one", "Vault", "memo"));
  ASSERT_TRUE(file_->get(1).ok());
  ASSERT_TRUE(file_->put().ok());
  expect_file_holds(*file_, model_);
}

// ---- Memo ---------------------------------------------------------------------------------

std::uint32_t memo_reference(const SimFileSystem& fs, std::int32_t record_number) {
  // The record header of slot n: status byte, then the memo reference (little-endian).
  const auto data = fs.bytes("INV.DAT");
  const std::size_t at = slot_at(record_number) + 1;
  return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
         (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// The memo file's block count (its state part, at 464) and the data file's slot count
// (its state part: generation, then the slot count at 472).
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint32_t memo_blocks(const SimFileSystem& fs) {
  return u32_at(fs.bytes("INV.MEM"), 464);
}
std::uint32_t data_slots(const SimFileSystem& fs) {
  return u32_at(fs.bytes("INV.DAT"), 472);
}

TEST_F(SimFileTest, BlankMemoIsNotStoredAndReadsBackAsSpaces) {
  const std::int32_t n = add(named(1, "one", "Vault", std::string(300, ' ')));
  ASSERT_TRUE(file_->close().ok());  // everything written out
  EXPECT_EQ(memo_reference(fs_, n), 0u);
  EXPECT_EQ(memo_blocks(fs_), 0u);
  ASSERT_TRUE(file_->open().ok());
  ASSERT_TRUE(file_->get(n).ok());
  const auto memo = file_->memo();
  EXPECT_TRUE(std::all_of(memo.begin(), memo.end(), [](std::uint8_t c) { return c == ' '; }));
}

TEST_F(SimFileTest, MemoBlocksAndSlotsOfDeletedRecordsAreReused) {
  const std::int32_t first = add(named(1, "one", "Vault", std::string(299, 'm')));
  add(named(2, "two", "Vault", "short"));
  ASSERT_TRUE(file_->close().ok());  // everything written out
  EXPECT_NE(memo_reference(fs_, first), 0u);
  EXPECT_EQ(memo_blocks(fs_), 4u);  // two memos of 300 bytes, two blocks each
  EXPECT_EQ(data_slots(fs_), 2u);
  ASSERT_TRUE(file_->open().ok());
  ASSERT_TRUE(file_->get(first).ok());
  ASSERT_TRUE(file_->remove().ok());
  model_.erase(first);
  const std::int32_t again = add(named(3, "three", "Annex", std::string(250, 'q')));
  EXPECT_EQ(again, first);
  ASSERT_TRUE(file_->close().ok());
  EXPECT_EQ(data_slots(fs_), 2u);
  EXPECT_EQ(memo_blocks(fs_), 4u);  // two memos of 300 bytes, two blocks each
  ASSERT_TRUE(file_->open().ok());
  // A memo that shrinks, grows and is blanked keeps its chain in order.
  ASSERT_TRUE(file_->get(again).ok());
  for (const char* memo : {"x", "", "a memo again", ""}) {
    Item item = load_item(*file_);
    item.memo = memo;
    store_item(*file_, item);
    ASSERT_TRUE(file_->put().ok());
    model_[again] = item;
    expect_file_holds(*file_, model_);
    ASSERT_TRUE(file_->get(again).ok());
  }
  ASSERT_TRUE(file_->close().ok());
  EXPECT_EQ(memo_blocks(fs_), 4u);  // two memos of 300 bytes, two blocks each
}

// ---- Files without keys or memo (the site file) ------------------------------------------

TEST_F(SimFileTest, OneRecordFileWithoutKeysOrMemo) {
  FileDeclaration site{"SITE.DAT", 6, 145, 0, {}, false, {}};
  auto file = make_file(&fs_, site);
  ASSERT_TRUE(file->create().ok());
  EXPECT_FALSE(fs_.has("SITE.MEM"));
  EXPECT_EQ(file->records(), 0);
  std::fill(file->record().begin(), file->record().end(), 'S');
  ASSERT_TRUE(file->add().ok());
  EXPECT_EQ(file->pointer(), 1);
  EXPECT_EQ(file->next().code(), data::kRecordNotAvailable);
  ASSERT_TRUE(file->close().ok());
  ASSERT_TRUE(file->open().ok());
  ASSERT_TRUE(file->get(1).ok());
  EXPECT_EQ(file->record()[144], 'S');
  file->record()[0] = 'T';
  ASSERT_TRUE(file->put().ok());
  ASSERT_TRUE(file->close().ok());
  ASSERT_TRUE(file->build().ok());
  ASSERT_TRUE(file->get(1).ok());
  EXPECT_EQ(file->record()[0], 'T');
  EXPECT_EQ(file->records(), 1);
}

// ---- Build ----------------------------------------------------------------------------------

TEST_F(SimFileTest, BuildMendsMissingKeysAndKeepsWorking) {
  for (std::int16_t n = 1; n <= 300; ++n) add(random_item_for(n));
  ASSERT_TRUE(file_->close().ok());
  ASSERT_EQ(fs_.remove(companion(".K03")), 0);
  auto file = make_file();
  EXPECT_EQ(file->open().code(), data::kKeyFileMustBeRebuilt);
  EXPECT_TRUE(file->is_open());
  EXPECT_EQ(file->records(), 300);
  EXPECT_EQ(file->set(kByName).code(), data::kKeyFileMustBeRebuilt);
  ASSERT_TRUE(file->build().ok());
  expect_file_holds(*file, model_);
  file_ = std::move(file);
  add(named(301, "after the build"));
  expect_file_holds(*file_, model_);
}

TEST_F(SimFileTest, BuildOfAClosedFileOpensIt) {
  add(named(1, "one"));
  ASSERT_TRUE(file_->close().ok());
  ASSERT_TRUE(file_->build().ok());
  EXPECT_TRUE(file_->is_open());
  expect_file_holds(*file_, model_);
}

TEST_F(SimFileTest, BuildWithRepeatedUniqueValuesCompletesAndListsThem) {
  add(named(1, "one"));
  add(named(2, "two"));
  add(named(3, "three"));
  add(named(4, "four"));
  ASSERT_TRUE(file_->close().ok());
  // Give records 2 and 4 the item number of record 1, behind the manager's back.
  auto data = fs_.bytes(kData);
  for (const std::int32_t slot : {2, 4}) {
    const std::size_t at = slot_at(slot) + 5;
    data[at] = 1;
    data[at + 1] = 0;
    seal_slot(&data, slot);
  }
  fs_.set_bytes(kData, data);
  model_[2].item = 1;
  model_[4].item = 1;
  EXPECT_EQ(file_->build().code(), data::kCreatesDuplicateKey);
  const auto report = fs_.bytes(companion(".BLD"));
  EXPECT_EQ(std::string(report.begin(), report.end()),
            "The Following record numbers are duplicates for:\nINV.K01\n1\n2\n4\n");
  // Complete all the same: every record is in every key.
  expect_file_holds(*file_, model_);
  // A new record may not repeat the value, nor a record that takes it on; one that
  // already had it keeps it when its other fields change.
  store_item(*file_, named(1, "five"));
  EXPECT_EQ(file_->add().code(), data::kCreatesDuplicateKey);
  ASSERT_TRUE(file_->get(3).ok());
  Item third = load_item(*file_);
  third.item = 1;
  store_item(*file_, third);
  EXPECT_EQ(file_->put().code(), data::kCreatesDuplicateKey);
  ASSERT_TRUE(file_->get(2).ok());
  Item second = load_item(*file_);
  second.name = "two, renamed";
  store_item(*file_, second);
  EXPECT_TRUE(file_->put().ok());
  model_[2] = second;
  expect_file_holds(*file_, model_);
}

// Records added one after another repeat a few names: each name's run of entries grows
// at its end, and the pages it fills stay well filled instead of being split in half
// (half-filled leaves make a key file near twice the size of its entries). In both orders
// the key reads back whole and in order.
TEST_F(SimFileTest, EntriesAddedAtTheEndOfTheirRunsFillTheirPages) {
  const std::vector<std::string> names = {"Able", "Baker", "Charlie", "Dog", "Easy", "Fox"};
  constexpr std::int16_t kRecords = 3000;
  for (std::int16_t n = 1; n <= kRecords; ++n)
    add(named(n, names[static_cast<std::size_t>(n * 7 % 6)]));
  ASSERT_TRUE(file_->close().ok());
  const std::size_t leaf_entries = (4096 - 16) / 24;  // a NAME entry: 20 bytes and the number
  const std::size_t leaves = fs_.bytes("INV.K02").size() / 4096 - 2;  // header and branch
  EXPECT_LE(leaves, (kRecords / leaf_entries) * 5 / 4 + names.size());
  file_ = make_file();
  ASSERT_TRUE(file_->open().ok());
  expect_file_holds(*file_, model_);
}

}  // namespace
}  // namespace zentory::files::testing
