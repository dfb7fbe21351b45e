// The history a keyed file keeps of its changes: what each change enters, that entries
// go with their changes in every way a change can end (committed, abandoned in a batch,
// refused), how a damaged history is read, and how a file without one begins it.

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

HistoryStamp fixed_stamp() {
  return {1798632309, 3600, "pat"};
}

struct Seen {
  std::uint64_t number;
  HistoryAction action;
  std::uint32_t record_number;
  std::vector<std::uint8_t> old_record, new_record;
  std::string old_memo, new_memo;
  std::int64_t time;
  std::int32_t utc_offset;
  std::string user;
};

class HistoryTest : public SimFileTest {
 protected:
  void SetUp() override {
    file_ = stamped();
    ASSERT_TRUE(file_->create().ok());
  }
  std::unique_ptr<KeyedFile> stamped(bool mend = false) {
    FileOptions options;
    options.file_system = &fs_;
    options.history_stamp = fixed_stamp;
    options.mend_damaged_log = mend;
    return std::make_unique<KeyedFile>(item_declaration(kData), options);
  }
  std::vector<Seen> history(KeyedFile& file, HistoryReading* reading = nullptr) {
    std::vector<Seen> seen;
    HistoryReading local;
    const Status s = file.read_history(
        [&](const HistoryEntry& e) {
          seen.push_back({e.number,
                          e.action,
                          e.record_number,
                          {e.old_record.begin(), e.old_record.end()},
                          {e.new_record.begin(), e.new_record.end()},
                          {e.old_memo.begin(), e.old_memo.end()},
                          {e.new_memo.begin(), e.new_memo.end()},
                          e.time,
                          e.utc_offset,
                          std::string(e.user)});
          return true;
        },
        reading != nullptr ? reading : &local);
    EXPECT_TRUE(s.ok()) << s.code();
    return seen;
  }
  std::vector<std::uint8_t> record_bytes(const Item& item) {
    store_item(*file_, item);
    return {file_->record().begin(), file_->record().end()};
  }
  void reopen() {
    ASSERT_TRUE(file_->close().ok());
    file_ = stamped();
    ASSERT_TRUE(open_recovering(*file_).ok());
  }
};

// Each change enters what it did, whole: an add the record it made, a change both, a
// delete the record it took away (notes included), a restore as a restore.
TEST_F(HistoryTest, EachChangeEntersTheRecordBeforeAndAfter) {
  const Item first = named(1, "Editor", "Shelf", "Licence key in the drawer");
  const std::int32_t record = add(first);
  Item changed = first;
  changed.name = "Editor Pro";
  changed.memo = "";
  ASSERT_TRUE(file_->get(record).ok());
  store_item(*file_, changed);
  ASSERT_TRUE(file_->put().ok());
  // A change that changes nothing says nothing.
  ASSERT_TRUE(file_->get(record).ok());
  ASSERT_TRUE(file_->put().ok());
  ASSERT_TRUE(file_->get(record).ok());
  ASSERT_TRUE(file_->remove().ok());
  store_item(*file_, changed);
  ASSERT_TRUE(file_->restore().ok());
  reopen();

  const std::vector<Seen> seen = history(*file_);
  ASSERT_EQ(seen.size(), 4u);
  const HistoryAction actions[] = {HistoryAction::kAdd, HistoryAction::kChange,
                                   HistoryAction::kDelete, HistoryAction::kRestore};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].number, i + 1);
    EXPECT_EQ(seen[i].action, actions[i]) << i;
    EXPECT_EQ(seen[i].user, "pat");
    EXPECT_EQ(seen[i].time, 1798632309);
    EXPECT_EQ(seen[i].utc_offset, 3600);
  }
  EXPECT_EQ(seen[0].record_number, static_cast<std::uint32_t>(record));
  EXPECT_TRUE(seen[0].old_record.empty());
  EXPECT_EQ(seen[0].new_record, record_bytes(first));
  EXPECT_EQ(seen[0].new_memo, "Licence key in the drawer");
  EXPECT_EQ(seen[1].old_record, record_bytes(first));
  EXPECT_EQ(seen[1].old_memo, "Licence key in the drawer");
  EXPECT_EQ(seen[1].new_record, record_bytes(changed));
  EXPECT_EQ(seen[1].new_memo, "");
  EXPECT_EQ(seen[2].old_record, record_bytes(changed));
  EXPECT_TRUE(seen[2].new_record.empty());
  EXPECT_EQ(seen[3].new_record, record_bytes(changed));
  std::string why;
  EXPECT_TRUE(history_agrees(*file_, &why)) << why;
}

// A refused change enters nothing; a batch abandoned is taken back with its entries,
// whether the log still holds it or not; one committed keeps them.
TEST_F(HistoryTest, EntriesGoAndStayWithTheirChanges) {
  add(named(1, "One"));
  store_item(*file_, named(1, "Again"));
  EXPECT_EQ(file_->add().code(), data::kCreatesDuplicateKey);
  ASSERT_EQ(history(*file_).size(), 1u);

  for (const bool log_lost : {false, true}) {
    ASSERT_TRUE(file_->begin_batch().ok());
    for (std::int16_t n = 10; n < 20; ++n) {
      store_item(*file_, named(n, "Batch"));
      ASSERT_TRUE(file_->add().ok());
    }
    ASSERT_TRUE(file_->flush().ok());
    file_.reset();  // abandoned
    if (log_lost) {
      ASSERT_EQ(fs_.remove("INV.LOG"), 0);
    }
    file_ = stamped();
    ASSERT_TRUE(open_recovering(*file_).ok()) << log_lost;
    EXPECT_TRUE(file_->batch_taken_back());
    EXPECT_EQ(history(*file_).size(), 1u) << log_lost;
    std::string why;
    EXPECT_TRUE(holds_exactly(*file_, model_, &why)) << log_lost << ": " << why;
  }
  ASSERT_TRUE(file_->begin_batch().ok());
  store_item(*file_, named(30, "Kept"));
  ASSERT_TRUE(file_->add().ok());
  model_[file_->pointer()] = named(30, "Kept");
  ASSERT_TRUE(file_->commit_batch().ok());
  // The next entry takes the next number: what the abandoned batches wrote is gone.
  add(named(31, "After"));
  reopen();
  const std::vector<Seen> seen = history(*file_);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back().number, 3u);
  std::string why;
  EXPECT_TRUE(holds_exactly(*file_, model_, &why)) << why;
}

// A damaged entry is skipped and named, and the reading goes on with the next sound one;
// the file still opens and takes new entries after the last.
TEST_F(HistoryTest, ADamagedEntryIsNamedAndTheRestIsRead) {
  for (std::int16_t n = 1; n <= 5; ++n) add(named(n, "Item", "Shelf", "notes"));
  ASSERT_TRUE(file_->close().ok());
  std::vector<std::uint8_t> bytes = fs_.bytes("INV.HST");
  // The second entry: past the header and the first entry.
  const std::uint32_t first_length = load_u32(bytes.data() + 512) + 16;
  bytes[512 + first_length + 40] ^= 0x20;
  fs_.set_bytes("INV.HST", bytes);

  file_ = stamped();
  ASSERT_TRUE(open_recovering(*file_).ok());
  add(named(6, "Later"));
  HistoryReading reading;
  const std::vector<Seen> seen = history(*file_, &reading);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].number, 1u);
  EXPECT_EQ(seen[1].number, 3u);
  EXPECT_EQ(seen.back().number, 6u);
  ASSERT_EQ(reading.damaged.size(), 1u);
  EXPECT_EQ(reading.damaged[0].rfind("entry 2 (bytes " + std::to_string(512 + first_length), 0), 0u)
      << reading.damaged[0];
}

// A file made without a history (or by a version that kept none) begins one with its
// next change, and says where; a history that is not this file's is never written over.
TEST_F(HistoryTest, AFileWithoutAHistoryBeginsOneAndAStrangersIsRefused) {
  add(named(1, "Before"));
  add(named(2, "Before too"));
  ASSERT_TRUE(file_->close().ok());
  ASSERT_EQ(fs_.remove("INV.HST"), 0);
  file_ = stamped();
  ASSERT_TRUE(open_recovering(*file_).ok());
  add(named(3, "After"));
  HistoryReading reading;
  const std::vector<Seen> seen = history(*file_, &reading);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].action, HistoryAction::kAdd);
  EXPECT_TRUE(reading.kept);
  EXPECT_EQ(reading.began_with_records, 2u);
  EXPECT_GT(reading.began_after_change, 0u);
  ASSERT_TRUE(file_->close().ok());

  // Another inventory's history in its place.
  SimFileSystem other;
  {
    FileOptions options;
    options.file_system = &other;
    KeyedFile stranger(item_declaration(kData), options);
    ASSERT_TRUE(stranger.create().ok());
    ASSERT_TRUE(stranger.close().ok());
  }
  const std::vector<std::uint8_t> strangers = other.bytes("INV.HST");
  fs_.set_bytes("INV.HST", strangers);
  const auto before = all_bytes();
  file_ = stamped();
  const Status refused = file_->open();
  EXPECT_EQ(refused.code(), data::kRunTimeMessage);
  EXPECT_EQ(refused.message(), "INV.HST");
  EXPECT_EQ(all_bytes(), before) << "a refusing open writes nothing";
  file_ = stamped(true);
  ASSERT_TRUE(open_recovering(*file_).ok());
  EXPECT_EQ(file_->log_recovery().history_set_aside_as, "INV.HST.1");
  EXPECT_EQ(fs_.bytes("INV.HST.1"), strangers);
  add(named(4, "Anew"));
  EXPECT_EQ(history(*file_).size(), 1u);
}

// An entry costs no sync of its own: a change is still one sync, the log's.
TEST_F(HistoryTest, AChangeWithItsEntryIsOneSync) {
  add(named(1, "Warm"));
  const std::uint64_t before = fs_.syncs();
  for (std::int16_t n = 2; n <= 21; ++n) {
    Item item = named(n, "Counted", "Shelf", "with notes");
    item.side = "terms";  // the side file's slot goes in the same commit
    add(item);
  }
  EXPECT_EQ(fs_.syncs() - before, 20u);
}

// Counts the writes that reach one file.
class WritesTo final : public FileSystem {
 public:
  WritesTo(FileSystem& inner, std::string path) : inner_(inner), path_(std::move(path)) {}
  int open(const std::string& path, OpenMode mode, std::unique_ptr<FileHandle>* out) override {
    std::unique_ptr<FileHandle> handle;
    if (const int e = inner_.open(path, mode, &handle); e != 0) return e;
    if (path != path_) {
      *out = std::move(handle);
      return 0;
    }
    struct Counted final : FileHandle {
      Counted(std::unique_ptr<FileHandle> h, std::uint64_t& n) : inner(std::move(h)), writes(n) {}
      int read_at(std::uint64_t o, std::span<std::uint8_t> b, std::size_t* got) override {
        return inner->read_at(o, b, got);
      }
      int write_at(std::uint64_t o, std::span<const std::uint8_t> b) override {
        ++writes;
        return inner->write_at(o, b);
      }
      int sync() override { return inner->sync(); }
      int truncate(std::uint64_t size) override { return inner->truncate(size); }
      int size(std::uint64_t* out) override { return inner->size(out); }
      int lock_exclusive() override { return inner->lock_exclusive(); }
      std::unique_ptr<FileHandle> inner;
      std::uint64_t& writes;
    };
    *out = std::make_unique<Counted>(std::move(handle), writes);
    return 0;
  }
  int rename(const std::string& from, const std::string& to) override {
    return inner_.rename(from, to);
  }
  int remove(const std::string& path) override { return inner_.remove(path); }
  int exists(const std::string& path) override { return inner_.exists(path); }
  int sync_directory(const std::string& path) override { return inner_.sync_directory(path); }
  std::uint64_t writes = 0;

 private:
  FileSystem& inner_;
  std::string path_;
};

// A change of the record alone leaves its notes' blocks as they are, and the entry still
// holds the notes on both sides; a change of the notes writes them.
TEST_F(HistoryTest, NotesLeftAsTheyWereAreNotWrittenAgain) {
  const std::int32_t n = add(named(5, "Noted", "Shelf", "notes that stay"));
  ASSERT_TRUE(file_->close().ok());
  WritesTo counting(fs_, "INV.MEM");
  FileOptions options;
  options.file_system = &counting;
  options.history_stamp = fixed_stamp;
  file_ = std::make_unique<KeyedFile>(item_declaration(kData), options);
  ASSERT_TRUE(file_->open().ok());
  for (const bool new_notes : {false, true}) {
    SCOPED_TRACE(new_notes ? "new notes" : "same notes");
    ASSERT_TRUE(file_->get(n).ok());
    Item item = load_item(*file_);
    item.place = new_notes ? "Cabinet" : "Drawer";
    if (new_notes) item.memo = "other notes";
    store_item(*file_, item);
    counting.writes = 0;
    ASSERT_TRUE(file_->put().ok());
    ASSERT_TRUE(file_->flush().ok());
    EXPECT_EQ(counting.writes > 0, new_notes);
  }
  const std::vector<Seen> seen = history(*file_);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].record_number, static_cast<std::uint32_t>(n));
  EXPECT_EQ(seen[1].old_memo, "notes that stay");
  EXPECT_EQ(seen[1].new_memo, "notes that stay");
  EXPECT_EQ(seen[2].new_memo, "other notes");
  ASSERT_TRUE(file_->close().ok());
  file_ = stamped();
  ASSERT_TRUE(file_->open().ok());
  ASSERT_TRUE(file_->get(n).ok());
  EXPECT_EQ(load_item(*file_).memo, "other notes");
}

}  // namespace
}  // namespace zentory::files::testing
