// A scan in key order against what it stands for, set(key) and then next() while not
// eof(): the same records in the same order in every key, the file standing where those
// reads leave it when the scan is stopped, the same course when the callback changes the
// file, and the same failure when a record cannot be read.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/files/keyed_file.h"
#include "sim_fixture.h"
#include "slots.h"

namespace zentory::files::testing {
namespace {

// What one read handed over: the record number and the item in the buffer.
struct Seen {
  std::int32_t pointer;
  Item item;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class ScanTest : public SimFileTest {
 protected:
  // Enough items that every key spans several leaves, names and places repeating.
  void fill(int items) {
    for (int n = 1; n <= items; ++n) add(random_item_for(static_cast<std::int16_t>(n)));
  }

  // The reads of set(key) and next() while not eof(), `act` after each (false: stop).
  std::vector<Seen> read_by_next(
      KeyedFile& file, std::size_t key, const std::function<bool()>& act = [] { return true; }) {
    std::vector<Seen> seen;
    EXPECT_TRUE(file.set(key).ok());
    while (!file.eof()) {
      const Status s = file.next();
      if (!s.ok()) break;
      seen.push_back({file.pointer(), load_item(file)});
      if (!act()) break;
    }
    return seen;
  }

  std::vector<Seen> read_by_scan(
      KeyedFile& file, std::size_t key, Status* status,
      const std::function<bool()>& act = [] { return true; }) {
    std::vector<Seen> seen;
    *status = file.scan(key, [&] {
      seen.push_back({file.pointer(), load_item(file)});
      return act();
    });
    return seen;
  }
};

TEST_F(ScanTest, ReadsEveryKeyAsNextDoes) {
  fill(1500);
  for (const std::size_t key : {kByItem, kByName, kByPlace, kByCode}) {
    const std::vector<Seen> expected = read_by_next(*file_, key);
    ASSERT_GT(expected.size(), 1000u);
    Status status;
    EXPECT_EQ(read_by_scan(*file_, key, &status), expected) << "key " << key;
    EXPECT_TRUE(status.ok());
    EXPECT_TRUE(file_->eof()) << "key " << key;
    EXPECT_FALSE(file_->bof()) << "key " << key;
  }
}

TEST_F(ScanTest, AnEmptyFileHandsNothingOver) {
  Status status;
  EXPECT_TRUE(read_by_scan(*file_, kByName, &status).empty());
  EXPECT_TRUE(status.ok());
  EXPECT_TRUE(file_->eof());
}

// Stopped anywhere (the first record, a leaf's last, the middle, the last), the file
// stands on the record the scan stopped at: next and previous go on from there.
TEST_F(ScanTest, AStoppedScanLeavesTheFileWhereNextWould) {
  fill(1500);
  const std::vector<Seen> all = read_by_next(*file_, kByName);
  for (const std::size_t stop :
       {std::size_t{0}, std::size_t{169}, std::size_t{170}, all.size() / 2, all.size() - 1}) {
    for (const bool forward : {true, false}) {
      std::size_t handed = 0;
      Status status;
      const std::vector<Seen> seen =
          read_by_scan(*file_, kByName, &status, [&] { return handed++ < stop; });
      ASSERT_EQ(seen.size(), stop + 1);
      EXPECT_TRUE(status.ok());
      EXPECT_EQ(file_->pointer(), all[stop].pointer);
      EXPECT_EQ(load_item(*file_), all[stop].item);
      EXPECT_EQ(file_->eof(), stop + 1 == all.size()) << "stopped at " << stop;
      const Status s = forward ? file_->next() : file_->previous();
      if (forward && stop + 1 == all.size()) {
        EXPECT_FALSE(s.ok());
      } else if (!forward && stop == 0) {
        EXPECT_FALSE(s.ok());
      } else {
        ASSERT_TRUE(s.ok()) << "stopped at " << stop;
        EXPECT_EQ(file_->pointer(), all[forward ? stop + 1 : stop - 1].pointer)
            << "stopped at " << stop << (forward ? ", next" : ", previous");
      }
    }
  }
}

// A callback that changes the file (a record deleted, another added after it in the
// key's order) leaves the scan to go on as next() would from the record it stood on.
TEST_F(ScanTest, ACallbackThatChangesTheFileMeetsWhatNextWouldMeet) {
  SimFileSystem twin_fs;
  std::unique_ptr<KeyedFile> twin = make_file(&twin_fs);
  ASSERT_TRUE(twin->create().ok());
  for (int n = 1; n <= 600; ++n) {
    const Item item = random_item_for(static_cast<std::int16_t>(n));
    add(item);
    store_item(*twin, item);
    ASSERT_TRUE(twin->add().ok());
  }
  // Every fifth record read is deleted, and every seventh brings a new record.
  const auto changer = [](KeyedFile& file) {
    return [&file, count = 0]() mutable {
      ++count;
      if (count % 5 == 0) {
        EXPECT_TRUE(file.remove().ok());
      }
      if (count % 7 == 0) {
        Item extra = load_item(file);
        extra.item = static_cast<std::int16_t>(1000 + count);
        extra.name = "Zz extra " + std::to_string(count);
        store_item(file, extra);
        EXPECT_TRUE(file.add().ok());
      }
      return count < 400;
    };
  };
  Status status;
  const std::vector<Seen> scanned = read_by_scan(*file_, kByName, &status, changer(*file_));
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(scanned, read_by_next(*twin, kByName, changer(*twin)));
  EXPECT_EQ(scanned.size(), 400u);
}

// A record whose slot no longer matches its checksum ends the scan with the failure
// next() gives, after the records before it.
TEST_F(ScanTest, ARecordThatCannotBeReadEndsTheScanAsNextWould) {
  fill(300);
  const std::vector<Seen> all = read_by_next(*file_, kByName);
  const std::size_t bad = 150;
  ASSERT_TRUE(file_->close().ok());
  std::vector<std::uint8_t> data = fs_.bytes(kData);
  data[slot_at(all[bad].pointer) + 10] ^= 0x55;
  fs_.set_bytes(kData, data);

  file_ = make_file();
  ASSERT_TRUE(file_->open().ok());
  Status by_next;
  ASSERT_TRUE(file_->set(kByName).ok());
  for (std::size_t i = 0; i <= bad; ++i) by_next = file_->next();
  ASSERT_FALSE(by_next.ok());

  file_ = make_file();
  ASSERT_TRUE(file_->open().ok());
  Status status;
  const std::vector<Seen> seen = read_by_scan(*file_, kByName, &status);
  EXPECT_EQ(seen, std::vector<Seen>(all.begin(), all.begin() + bad));
  EXPECT_EQ(status.code(), by_next.code());
  EXPECT_EQ(status.fatal(), by_next.fatal());
}

}  // namespace
}  // namespace zentory::files::testing
