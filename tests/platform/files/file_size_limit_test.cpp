// Under a file-size limit (ulimit -f) smaller than the files already are, a change that
// would write past the limit is refused when it is made, before it is logged: the data
// file's writes are put off, and their failure would otherwise come at a later read,
// after the change was reported done.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "sim_fixture.h"

namespace zentory::files::testing {
namespace {

class FileSizeLimitTest : public SimFileTest {
 protected:
  void TearDown() override {
    if (lowered_) setrlimit(RLIMIT_FSIZE, &saved_);
  }
  void lower_limit_to(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);  // as the program does: a write past it fails with EFBIG
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
    lowered_ = true;
  }
  rlimit saved_{};
  bool lowered_ = false;
};

TEST_F(FileSizeLimitTest, AChangePastTheLimitIsRefusedAtOnceAndTheFileStaysUsable) {
  constexpr int kItems = 400;
  // The data file's limit alone: its history, which grows faster, is left out.
  FileDeclaration plain = item_declaration(kData);
  plain.keeps_history = false;
  ASSERT_TRUE(file_->close().ok());
  ASSERT_EQ(fs_.remove("INV.HST"), 0);
  file_ = make_file(nullptr, plain);
  ASSERT_TRUE(file_->open().ok());
  for (int n = 1; n <= kItems; ++n) add(named(static_cast<std::int16_t>(n), "item"));
  ASSERT_TRUE(file_->close().ok());
  // Records of 64 bytes and more: record 400 starts past 25,000 bytes.
  ASSERT_GT(fs_.bytes(kData).size(), 26'000u);

  lower_limit_to(16'384);
  file_ = make_file(nullptr, plain);
  ASSERT_TRUE(file_->open().ok());
  // The first record lies below the limit, the last past it.
  ASSERT_TRUE(file_->get(1).ok());
  store_item(*file_, named(1, "first, changed"));
  EXPECT_TRUE(file_->put().ok());
  ASSERT_TRUE(file_->get(kItems).ok());
  store_item(*file_, named(kItems, "last, changed"));
  const Status refused = file_->put();
  EXPECT_EQ(refused.code(), data::kRunTimeMessage);
  EXPECT_FALSE(refused.fatal());
  store_item(*file_, named(kItems + 1, "added"));
  EXPECT_EQ(file_->add().code(), data::kRunTimeMessage);
  // Nothing was left half done: the file reads on, and holds the change that fitted.
  ASSERT_TRUE(file_->get(kItems).ok());
  EXPECT_EQ(load_item(*file_).name, "item");
  ASSERT_TRUE(file_->close().ok());

  setrlimit(RLIMIT_FSIZE, &saved_);
  lowered_ = false;
  file_ = make_file(nullptr, plain);
  ASSERT_TRUE(file_->open().ok());
  EXPECT_EQ(file_->records(), kItems);
  ASSERT_TRUE(file_->get(1).ok());
  EXPECT_EQ(load_item(*file_).name, "first, changed");
  ASSERT_TRUE(file_->get(kItems).ok());
  EXPECT_EQ(load_item(*file_).name, "item");
}

}  // namespace
}  // namespace zentory::files::testing
