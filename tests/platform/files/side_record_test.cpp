// Side records: kept beside their records in the side file, changed, entered in the
// history and deleted with them; files of a version without one; a side file that is not
// the data file's; slots left by a program that keeps none; damage.
//
// (Every crash, power-cut, batch and randomised test also holds side records to their
// records: the test items carry them, see test_items.h.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/keyed_file.h"
#include "recovery.h"
#include "sim_fixture.h"

namespace zentory::files::testing {
namespace {

constexpr const char* kSide = "INV.TRM";
constexpr std::size_t kSlot = 12 + 8;  // checksum, record number, owner; the side record

std::vector<std::uint8_t> slot_bytes(const SimFileSystem& fs, std::int32_t record) {
  const std::vector<std::uint8_t> all = fs.bytes(kSide);
  const std::size_t at = 512 + static_cast<std::size_t>(record - 1) * kSlot;
  if (all.size() < at + kSlot) return std::vector<std::uint8_t>(kSlot, 0);
  return {all.begin() + static_cast<std::ptrdiff_t>(at),
          all.begin() + static_cast<std::ptrdiff_t>(at + kSlot)};
}

bool all_zero(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

class SideRecordTest : public SimFileTest {
 protected:
  Item with_side(std::int16_t number, const std::string& name, const std::string& side) {
    Item item = named(number, name);
    item.side = side;
    return item;
  }
  void reopen(bool mend = false) {
    if (file_->is_open()) {
      ASSERT_TRUE(file_->close().ok());
    }
    file_ = make_file(nullptr, item_declaration(kData), mend);
    const Status s = open_recovering(*file_);
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where() << " " << s.message();
  }
  void expect_holds() {
    std::string why;
    EXPECT_TRUE(holds_exactly(*file_, model_, &why)) << why;
  }
};

// A side record goes with its record through add, put and delete, in the history too;
// a put that changes only the side record is a change; a delete empties the slot, and
// the record that takes the slot next starts with none.
TEST_F(SideRecordTest, GoesWithItsRecord) {
  const std::int32_t first = add(with_side(1, "Suite", "2027-01"));
  add(with_side(2, "Plain", ""));
  EXPECT_TRUE(all_zero(slot_bytes(fs_, 2)));
  reopen();
  expect_holds();

  ASSERT_TRUE(file_->get(first).ok());
  Item changed = load_item(*file_);
  changed.side = "2028-01";
  store_item(*file_, changed);
  ASSERT_TRUE(file_->put().ok());
  model_[first] = changed;
  ASSERT_TRUE(file_->get(first).ok());
  ASSERT_TRUE(file_->remove().ok());
  model_.erase(first);
  EXPECT_TRUE(all_zero(slot_bytes(fs_, first)));

  // The free slot is taken again by a record without a side record.
  EXPECT_EQ(add(with_side(3, "Reuses", "")), first);
  reopen();
  expect_holds();

  std::vector<std::pair<std::string, std::string>> sides;  // old, new
  HistoryReading reading;
  ASSERT_TRUE(file_
                  ->read_history(
                      [&](const HistoryEntry& e) {
                        sides.push_back({std::string(e.old_side.begin(), e.old_side.end()),
                                         std::string(e.new_side.begin(), e.new_side.end())});
                        return true;
                      },
                      &reading)
                  .ok());
  ASSERT_EQ(sides.size(), 5u);
  auto text = [](const std::string& side) { return side.substr(0, side.find('\0')); };
  EXPECT_EQ(text(sides[0].second), "2027-01");
  EXPECT_EQ(sides[1].second, "");  // none: no side bytes in the entry
  EXPECT_EQ(text(sides[2].first), "2027-01");
  EXPECT_EQ(text(sides[2].second), "2028-01");
  EXPECT_EQ(text(sides[3].first), "2028-01");  // the delete keeps what it took away
  EXPECT_EQ(sides[4].second, "");
}

// Files of a version that kept no side records: a writing open begins an empty side
// file and every record has none; an open for reading only makes none.
TEST_F(SideRecordTest, FilesWithoutASideFileOpenAsBefore) {
  add(named(1, "Old"));
  ASSERT_TRUE(file_->close().ok());
  ASSERT_EQ(fs_.remove(kSide), 0);
  {
    const std::unique_ptr<SimFileSystem> view = fs_.copy();
    view->deny_writing(kData);
    auto reader = make_file(view.get());
    EXPECT_EQ(reader->open().code(), data::kFileOpenedReadOnly);
    EXPECT_FALSE(view->has(kSide));
    ASSERT_TRUE(reader->get(1).ok());
    EXPECT_EQ(load_item(*reader), model_[1]);
    (void)reader->close();
  }
  reopen();
  EXPECT_TRUE(fs_.has(kSide));
  expect_holds();
  // And the next change keeps its side record.
  ASSERT_TRUE(file_->get(1).ok());
  Item item = load_item(*file_);
  item.side = "new";
  store_item(*file_, item);
  ASSERT_TRUE(file_->put().ok());
  model_[1] = item;
  reopen();
  expect_holds();
}

// A folder that takes no new file keeps no side file for that session: the records stay
// usable, and a change that would write a side record is refused, nothing written.
TEST_F(SideRecordTest, WithoutASideFileASideRecordIsRefused) {
  add(named(1, "Old"));
  ASSERT_TRUE(file_->close().ok());
  ASSERT_EQ(fs_.remove(kSide), 0);
  fs_.deny_writing(std::string(kSide) + ".TMP");  // its scratch name cannot be made
  reopen();
  EXPECT_FALSE(fs_.has(kSide));
  const auto before = all_bytes();
  store_item(*file_, with_side(2, "Termed", "terms"));
  EXPECT_EQ(file_->add().code(), data::kAccessDenied);
  EXPECT_EQ(all_bytes(), before);
  add(named(3, "Plain"));
  expect_holds();
}

// A slot that holds another record's side record (left by a program that keeps none,
// which deleted a record and gave its slot to another) is nobody's: the record reads
// with none, and its next change writes the slot clean.
TEST_F(SideRecordTest, ASlotOfAnotherOwnerIsNoOnes) {
  const std::int32_t n = add(with_side(5, "Five", "terms5"));
  ASSERT_TRUE(file_->close().ok());
  const std::vector<std::uint8_t> fives_slot = slot_bytes(fs_, n);
  ASSERT_FALSE(all_zero(fives_slot));
  reopen();
  ASSERT_TRUE(file_->get(n).ok());
  store_item(*file_, named(9, "Nine"));
  ASSERT_TRUE(file_->put().ok());
  model_[n] = named(9, "Nine");
  ASSERT_TRUE(file_->close().ok());
  EXPECT_TRUE(all_zero(slot_bytes(fs_, n)));
  // Item 5's slot under item 9's record, as the other program would have left it.
  std::vector<std::uint8_t> side = fs_.bytes(kSide);
  std::copy(fives_slot.begin(), fives_slot.end(),
            side.begin() + static_cast<std::ptrdiff_t>(512 + (n - 1) * kSlot));
  fs_.set_bytes(kSide, side);

  reopen();
  expect_holds();  // item 9 reads with no side record, and the check finds nothing wrong
  ASSERT_TRUE(file_->get(n).ok());
  Item nine = load_item(*file_);
  nine.note = "changed";
  store_item(*file_, nine);
  ASSERT_TRUE(file_->put().ok());
  model_[n] = nine;
  ASSERT_TRUE(file_->flush().ok());
  EXPECT_TRUE(all_zero(slot_bytes(fs_, n)));
}

// A side record goes only to the records that have one, so the side file's slots are
// sparse: a power cut that loses the file's growth (the room taken ahead of the write,
// never synced before the log is) leaves a log whose side record lies far past the
// file's end. The replay writes it all the same, where it belongs.
TEST_F(SideRecordTest, AReplayWritesASideRecordFarPastTheFilesEnd) {
  for (std::int16_t n = 1; n <= 30; ++n) add(named(n, "Plain"));
  ASSERT_TRUE(file_->close().ok());
  reopen();
  const std::vector<std::uint8_t> empty_side = fs_.bytes(kSide);
  ASSERT_EQ(empty_side.size(), 512u);
  add(with_side(31, "Termed", "2029-12"));
  // The process dies with the change in its log; the side file lost all it was given.
  const std::unique_ptr<SimFileSystem> died = fs_.copy();
  died->set_bytes(kSide, empty_side);
  file_.reset();
  auto recovered = make_file(died.get());
  const Status s = open_recovering(*recovered);
  ASSERT_TRUE(s.ok()) << s.code() << " " << s.where();
  std::string why;
  EXPECT_TRUE(holds_exactly(*recovered, model_, &why)) << why;
}

// A side file that is not the data file's stops the open, naming it, with nothing
// written; the mending open sets it aside and begins an empty one. A damaged slot
// refuses the read of its record, and the check names it; a repair empties it.
TEST_F(SideRecordTest, AStrangersSideFileAndDamage) {
  const std::int32_t n = add(with_side(1, "One", "terms"));
  ASSERT_TRUE(file_->close().ok());
  const std::vector<std::uint8_t> ours = fs_.bytes(kSide);

  std::vector<std::uint8_t> stranger = ours;
  stranger[16] ^= 0xFF;  // another data file's identity
  fs_.set_bytes(kSide, stranger);
  const auto before = all_bytes();
  file_ = make_file();
  const Status refused = file_->open();
  EXPECT_EQ(refused.code(), data::kRunTimeMessage);
  EXPECT_EQ(refused.message(), "INV.TRM");
  EXPECT_EQ(all_bytes(), before);
  reopen(true);
  EXPECT_EQ(file_->log_recovery().side_set_aside_as, "INV.TRM.1");
  EXPECT_EQ(fs_.bytes("INV.TRM.1"), stranger);
  model_[n].side.clear();  // its side record is in the file set aside (the history has it)
  std::string why;
  EXPECT_TRUE(holds_exactly(*file_, model_, &why, /*with_history=*/false)) << why;
  ASSERT_TRUE(file_->close().ok());

  fs_.set_bytes(kSide, ours);
  std::vector<std::uint8_t> damaged = ours;
  damaged[512 + 14] ^= 0x01;  // a byte of record 1's side record
  fs_.set_bytes(kSide, damaged);
  file_ = make_file();
  ASSERT_TRUE(open_recovering(*file_).ok());
  const Status read = file_->get(n);
  EXPECT_TRUE(read.fatal());
  EXPECT_EQ(read.code(), data::kInvalidDataFile);
  EXPECT_NE(read.where().find("INV.TRM record 1"), std::string::npos) << read.where();
  (void)file_->close();
  file_ = make_file();
  ASSERT_TRUE(open_recovering(*file_).ok());
  std::vector<std::string> problems;
  (void)file_->check(&problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems.front(), "INV.TRM record 1: side record damaged");
  // A rebuild leaves it for the check to name; only a mending one empties it.
  ASSERT_TRUE(file_->build().ok());
  (void)file_->check(&problems);
  EXPECT_EQ(problems.size(), 1u);
  ASSERT_TRUE(file_->close().ok());
  file_ = make_file(nullptr, item_declaration(kData), /*mend_damaged_log=*/true);
  ASSERT_TRUE(file_->build().ok());
  EXPECT_EQ(file_->log_recovery().sides_emptied, std::vector<std::uint32_t>{1});
  EXPECT_TRUE(holds_exactly(*file_, model_, &why, /*with_history=*/false)) << why;
}

}  // namespace
}  // namespace zentory::files::testing
