// Create on a directory that still holds an earlier inventory's files: whatever holds
// something is moved aside under a new number, never replaced; and a create cut short
// by a power cut at any call leaves no data file that is not whole.

#include <gtest/gtest.h>

#include <random>

#include "data/error_codes.h"
#include "platform/files/file_names.h"
#include "platform/files/keyed_file.h"
#include "sim_file_system.h"
#include "test_items.h"

namespace zentory::files::testing {
namespace {

constexpr const char* kData = "INV.DAT";
const std::vector<std::string> kKeyFiles = {"INV.K01", "INV.K02", "INV.K03", "INV.K04"};

class CreateTest : public ::testing::Test {
 protected:
  std::unique_ptr<KeyedFile> make(SimFileSystem& fs) {
    FileOptions options;
    options.file_system = &fs;
    return std::make_unique<KeyedFile>(item_declaration(kData), options);
  }
  // An inventory of three items with notes, closed, whose data file is then lost.
  void make_inventory_then_lose_the_data_file(SimFileSystem& fs) {
    auto file = make(fs);
    ASSERT_TRUE(file->create().ok());
    for (std::int16_t n = 1; n <= 3; ++n) {
      Item item;
      item.item = n;
      item.name = "Item " + std::to_string(n);
      item.memo = "Notes of item " + std::to_string(n);
      store_item(*file, item);
      ASSERT_TRUE(file->add().ok());
    }
    ASSERT_TRUE(file->close().ok());
    ASSERT_EQ(fs.remove(kData), 0);
    ASSERT_EQ(fs.sync_directory(kData), 0);
  }

  SimFileSystem fs_;
};

TEST_F(CreateTest, EarlierFilesAreSetAsideUnderANewNumberEachTime) {
  make_inventory_then_lose_the_data_file(fs_);
  const std::vector<std::uint8_t> first_notes = fs_.bytes("INV.MEM");
  auto file = make(fs_);
  ASSERT_EQ(file->open().code(), data::kFileNotFound);
  ASSERT_TRUE(file->create().ok());

  std::vector<std::string> expected_from = {"INV.MEM"};
  expected_from.insert(expected_from.end(), kKeyFiles.begin(), kKeyFiles.end());
  expected_from.push_back("INV.HST");
  ASSERT_EQ(file->set_aside().size(), expected_from.size());
  for (std::size_t i = 0; i < expected_from.size(); ++i) {
    EXPECT_EQ(file->set_aside()[i].from, expected_from[i]);
    EXPECT_EQ(file->set_aside()[i].to, expected_from[i] + ".1");
  }
  EXPECT_EQ(fs_.bytes("INV.MEM.1"), first_notes);
  EXPECT_EQ(file->records(), 0);
  // The log held no change after the clean close: it is simply made anew.
  EXPECT_FALSE(fs_.has("INV.LOG.1"));
  // The new data file and its companions were made whole, under their own names only.
  EXPECT_FALSE(fs_.has("INV.DAT.TMP"));
  EXPECT_FALSE(fs_.has("INV.MEM.TMP"));
  ASSERT_TRUE(file->close().ok());

  // The same again: .1 stays as it was, the second inventory's files go to .2.
  {
    auto again = make(fs_);
    ASSERT_TRUE(again->open().ok());
    Item item;
    item.item = 9;
    item.memo = "Second notes";
    store_item(*again, item);
    ASSERT_TRUE(again->add().ok());
    ASSERT_TRUE(again->close().ok());
  }
  const std::vector<std::uint8_t> second_notes = fs_.bytes("INV.MEM");
  ASSERT_EQ(fs_.remove(kData), 0);
  auto third = make(fs_);
  ASSERT_TRUE(third->create().ok());
  ASSERT_FALSE(third->set_aside().empty());
  EXPECT_EQ(third->set_aside().front().to, "INV.MEM.2");
  EXPECT_EQ(fs_.bytes("INV.MEM.1"), first_notes);
  EXPECT_EQ(fs_.bytes("INV.MEM.2"), second_notes);
  ASSERT_TRUE(third->close().ok());
}

// What holds nothing is replaced; a log with a change in it, or a data file with bytes,
// is kept; a number taken by any one of the files is skipped for all.
TEST_F(CreateTest, OnlyFilesThatHoldSomethingAreKept) {
  make_inventory_then_lose_the_data_file(fs_);
  fs_.set_bytes("INV.MEM", {});
  for (const std::string& key : kKeyFiles) fs_.set_bytes(key, {});
  fs_.set_bytes("INV.HST", {});
  fs_.set_bytes(kData, std::vector<std::uint8_t>(100, 7));
  std::vector<std::uint8_t> log = fs_.bytes("INV.LOG");
  log.resize(log.size() + 40, 1);
  fs_.set_bytes("INV.LOG", log);
  fs_.set_bytes("INV.LOG.1", {1, 2, 3});

  auto file = make(fs_);
  ASSERT_TRUE(file->create().ok());
  ASSERT_EQ(file->set_aside().size(), 2u);
  EXPECT_EQ(file->set_aside()[0].from, kData);
  EXPECT_EQ(file->set_aside()[0].to, "INV.DAT.2");
  EXPECT_EQ(file->set_aside()[1].to, "INV.LOG.2");
  EXPECT_EQ(fs_.bytes("INV.LOG.1"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs_.bytes("INV.LOG.2"), log);
  EXPECT_EQ(fs_.bytes("INV.DAT.2"), std::vector<std::uint8_t>(100, 7));
  EXPECT_FALSE(fs_.has("INV.MEM.1"));
  ASSERT_TRUE(file->close().ok());
}

// The power goes at each call of the create in turn. Whatever survived: a data file under
// its own name is a whole, empty one (never one of no bytes), and the earlier notes are
// under their name or the one they were set aside to.
TEST_F(CreateTest, PowerCutAnywhereInCreateLeavesNoEmptyDataFileAndKeepsTheNotes) {
  make_inventory_then_lose_the_data_file(fs_);
  const std::vector<std::uint8_t> notes = fs_.bytes("INV.MEM");
  std::mt19937_64 rng(4242);
  int completed_at = 0;
  for (int cut = 1; completed_at == 0; ++cut) {
    SCOPED_TRACE("power cut at call " + std::to_string(cut));
    ASSERT_LT(cut, 500);
    auto fs = fs_.copy();
    fs->cut_power_at(cut);
    {
      auto file = make(*fs);
      const Status created = file->create();
      if (!fs->power_is_off()) {
        ASSERT_TRUE(created.ok()) << created.code();
        completed_at = cut;
      }
    }
    for (int survivor = 0; survivor < 4; ++survivor) {
      auto after = fs->after_power_cut(rng);
      if (after->has(kData)) {
        EXPECT_FALSE(after->bytes(kData).empty());
        auto file = make(*after);
        const int code = file->open().code();
        EXPECT_TRUE(code == 0 || code == data::kKeyFileMustBeRebuilt) << code;
        if (file->is_open()) {
          EXPECT_EQ(file->records(), 0);
          (void)file->close();
        }
      }
      const bool kept = (after->has("INV.MEM") && after->bytes("INV.MEM") == notes) ||
                        (after->has("INV.MEM.1") && after->bytes("INV.MEM.1") == notes);
      EXPECT_TRUE(kept);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(completed_at, 10);
}

// A create that fails at any write or sync (a full disk, an I/O error) leaves no file
// under a temporary name, and keeps the earlier notes.
TEST_F(CreateTest, AFailedCreateLeavesNoTemporaryFile) {
  make_inventory_then_lose_the_data_file(fs_);
  const std::vector<std::uint8_t> notes = fs_.bytes("INV.MEM");
  for (const bool on_sync : {false, true}) {
    bool created = false;
    for (int nth = 1; !created; ++nth) {
      SCOPED_TRACE(std::string(on_sync ? "sync " : "write ") + std::to_string(nth));
      ASSERT_LT(nth, 200);
      auto fs = fs_.copy();
      if (on_sync)
        fs->fail_sync(nth, EIO);
      else
        fs->fail_write(nth, ENOSPC);
      created = make(*fs)->create().ok();
      for (const std::string& name : fs->names()) EXPECT_FALSE(name.ends_with(".TMP")) << name;
      EXPECT_TRUE((fs->has("INV.MEM.1") && fs->bytes("INV.MEM.1") == notes) ||
                  (fs->has("INV.MEM") && fs->bytes("INV.MEM") == notes));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace zentory::files::testing
