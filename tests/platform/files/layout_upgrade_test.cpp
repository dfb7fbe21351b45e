// Data files of the layout before slot checksums (version 1): read as they are when
// opened for reading only, rewritten in the current layout when opened for writing, and
// never a record lost when the process dies or the power goes at any point of that.

#include <gtest/gtest.h>

#include <cerrno>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "recovery.h"
#include "sim_fixture.h"
#include "slots.h"

namespace zentory::files::testing {
namespace {

class LayoutUpgradeTest : public SimFileTest {
 protected:
  void SetUp() override {
    SimFileTest::SetUp();
    for (std::int16_t n = 1; n <= 120; ++n) add(random_item_for(n));
    for (std::int32_t n = 3; n <= 120; n += 11) {
      ASSERT_TRUE(file_->get(n).ok());
      ASSERT_TRUE(file_->remove().ok());
      model_.erase(n);
    }
    ASSERT_TRUE(file_->close().ok());
    earlier_ = earlier_layout(fs_.bytes(kData));
    fs_.set_bytes(kData, earlier_);
  }

  std::vector<std::uint8_t> earlier_;
};

TEST_F(LayoutUpgradeTest, OpenedForReadingOnlyItIsReadAsItIs) {
  fs_.deny_writing(kData);
  fs_.deny_writing(companion(".MEM"));
  auto file = make_file();
  ASSERT_EQ(file->open().code(), data::kFileOpenedReadOnly);
  expect_file_holds(*file, model_);
  ASSERT_TRUE(file->close().ok());
  EXPECT_EQ(fs_.bytes(kData), earlier_);
}

TEST_F(LayoutUpgradeTest, OpenedForWritingItIsBroughtUpToTheCurrentLayout) {
  auto file = make_file();
  ASSERT_TRUE(file->open().ok());
  EXPECT_EQ(layout_version(fs_.bytes(kData)), 2);
  EXPECT_FALSE(fs_.has("INV.DAT.TMP"));
  expect_file_holds(*file, model_);
  // The free list came along: the next add takes a slot that was deleted.
  store_item(*file, named(500, "after"));
  ASSERT_TRUE(file->add().ok());
  EXPECT_LE(file->pointer(), 120);
  model_[file->pointer()] = named(500, "after");
  ASSERT_TRUE(file->close().ok());
  file = make_file();
  ASSERT_TRUE(file->open().ok());
  expect_file_holds(*file, model_);
}

// No room for the copy: the file opens all the same, in the earlier layout, changes
// work, and the next open upgrades it.
TEST_F(LayoutUpgradeTest, WithoutRoomForTheCopyItStaysAsItWasAndWorks) {
  fs_.fail_write(1, ENOSPC);
  auto file = make_file();
  ASSERT_TRUE(file->open().ok());
  EXPECT_EQ(layout_version(fs_.bytes(kData)), 1);
  EXPECT_FALSE(fs_.has("INV.DAT.TMP"));
  expect_file_holds(*file, model_);
  store_item(*file, named(500, "after"));
  ASSERT_TRUE(file->add().ok());
  model_[file->pointer()] = named(500, "after");
  ASSERT_TRUE(file->close().ok());
  EXPECT_EQ(layout_version(fs_.bytes(kData)), 1);
  file = make_file();
  ASSERT_TRUE(file->open().ok());
  EXPECT_EQ(layout_version(fs_.bytes(kData)), 2);
  expect_file_holds(*file, model_);
}

// The upgrade is cut at each of its file-system calls in turn: by a kill (every write
// kept) and by power cuts (what was synced and a random part of the rest). Reopened,
// the files hold every record, in either layout, and the next open for writing ends
// in the current one.
TEST_F(LayoutUpgradeTest, KilledOrCutAtAnyStepItKeepsEveryRecord) {
  std::mt19937_64 rng(16);
  bool finished = false;
  int step = 1;
  for (; !finished && step < 400; ++step) {
    SCOPED_TRACE("cut at call " + std::to_string(step));
    auto fs = fs_.copy();
    fs->cut_power_at(step);
    {
      auto file = make_file(fs.get());
      const Status opened = open_recovering(*file);
      if (!fs->power_is_off()) {
        ASSERT_TRUE(opened.ok()) << opened.code();
        finished = true;
      }
    }
    std::vector<std::unique_ptr<SimFileSystem>> afterwards;
    afterwards.push_back(fs->copy());
    for (int i = 0; i < 3; ++i) afterwards.push_back(fs->after_power_cut(rng));
    for (auto& after : afterwards) {
      after->cut_power_at(0);
      auto file = make_file(after.get());
      const Status opened = open_recovering(*file);
      ASSERT_TRUE(opened.ok()) << opened.code() << " " << opened.where();
      EXPECT_EQ(layout_version(after->bytes(kData)), 2);
      expect_file_holds(*file, model_);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(step, 5) << "the upgrade takes several calls";
}

}  // namespace
}  // namespace zentory::files::testing
