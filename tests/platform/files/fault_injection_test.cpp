// A write or a sync that fails (ENOSPC, EIO) at the n-th call: the change gives an error
// code, never success; one refused before its commit leaves no trace; the session goes
// on where the failure allows; and after reopening, every change acknowledged before is
// there.

#include <gtest/gtest.h>

#include <cerrno>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "recovery.h"
#include "sim_file_system.h"
#include "test_items.h"

namespace zentory::files::testing {
namespace {

struct FaultCase {
  const char* name;
  bool on_sync;
  int err;
  std::uint64_t checkpoint_bytes;
};

class FaultInjection : public ::testing::TestWithParam<FaultCase> {
 protected:
  std::unique_ptr<KeyedFile> make(SimFileSystem& fs) {
    FileOptions options;
    options.file_system = &fs;
    options.checkpoint_bytes = GetParam().checkpoint_bytes;
    options.cache_pages = 8;
    return std::make_unique<KeyedFile>(item_declaration("INV.DAT"), options);
  }
};

TEST_P(FaultInjection, ErrorsAreReportedAndAcknowledgedChangesStay) {
  const FaultCase& fault = GetParam();
  std::mt19937_64 rng(99);
  // One round per position of the failing call, over the calls a few changes make.
  for (int nth = 1; nth <= 120; ++nth) {
    SCOPED_TRACE("failing call " + std::to_string(nth));
    SimFileSystem fs;
    Model model;
    std::int16_t next_number = 1;
    auto file = make(fs);
    ASSERT_TRUE(file->create().ok());
    for (int i = 0; i < 40; ++i) {
      Item item = random_item(rng, next_number++);
      store_item(*file, item);
      ASSERT_TRUE(file->add().ok());
      model[file->pointer()] = item;
    }
    if (fault.on_sync)
      fs.fail_sync(nth, fault.err);
    else
      fs.fail_write(nth, fault.err);

    PendingChange failed;
    bool failed_fatally = false;
    bool seen_failure = false;
    for (int i = 0; i < 30; ++i) {
      const unsigned roll = static_cast<unsigned>(rng() % 3);
      PendingChange change;
      Status s;
      if (roll == 0) {
        change = {PendingChange::kAdd, 0, random_item(rng, next_number++)};
        store_item(*file, change.item);
        s = file->add();
        if (s.ok()) model[file->pointer()] = change.item;
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        const Status got = file->get(it->first);
        if (!got.ok()) {
          // Committed changes wait to be written until a read needs them: the failure of
          // that write shows here, fatal; the changes themselves are in the log.
          ASSERT_TRUE(got.fatal()) << "get failed: " << got.code();
          failed_fatally = true;
          break;
        }
        if (roll == 1) {
          change = {PendingChange::kPut, it->first, random_item(rng, it->second.item)};
          store_item(*file, change.item);
          s = file->put();
          if (s.ok()) model[it->first] = change.item;
        } else {
          change = {PendingChange::kDelete, it->first, {}};
          s = file->remove();
          if (s.ok()) model.erase(it->first);
        }
      }
      if (s.ok()) continue;
      ASSERT_FALSE(seen_failure && !failed_fatally) << "only the one call fails";
      EXPECT_NE(s.code(), data::kCreatesDuplicateKey);
      seen_failure = true;
      failed = change;
      if (s.fatal()) {
        failed_fatally = true;
        break;  // the run-time stops the program here
      }
    }
    (void)file->close();  // may report the failure too
    file.reset();

    auto reopened = make(fs);
    const Status s = open_recovering(*reopened);
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where() << " " << s.message();
    if (failed_fatally) {
      // Committed before it failed, or not: either way whole.
      model = expect_model_or_pending(*reopened, model, failed);
    } else {
      // Refused before its commit: no trace of it.
      std::string why;
      EXPECT_TRUE(holds_exactly(*reopened, model, &why)) << why;
    }
    if (nth % 30 == 0) expect_file_holds(*reopened, model);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultInjection,
                         ::testing::Values(FaultCase{"write_enospc", false, ENOSPC, 4u << 20},
                                           FaultCase{"write_eio", false, EIO, 4u << 20},
                                           FaultCase{"sync_eio", true, EIO, 4u << 20},
                                           FaultCase{"write_enospc_checkpointing", false, ENOSPC,
                                                     3000},
                                           FaultCase{"sync_eio_checkpointing", true, EIO, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailedSync, IsNeverRetriedAsSuccess) {
  SimFileSystem fs;
  FileOptions options;
  options.file_system = &fs;
  KeyedFile file(item_declaration("INV.DAT"), options);
  ASSERT_TRUE(file.create().ok());
  const std::uint64_t syncs = fs.syncs();
  Item item;
  item.item = 1;
  item.name = "one";
  store_item(file, item);
  fs.fail_sync(1, EIO);
  const Status s = file.add();
  EXPECT_EQ(s.code(), data::kRunTimeMessage);
  EXPECT_EQ(s.message(), "INPUT/OUTPUT ERROR");
  EXPECT_EQ(fs.syncs(), syncs + 1) << "one sync, and no second try";
  EXPECT_EQ(file.records(), 0);
  ASSERT_TRUE(file.add().ok());
  EXPECT_EQ(fs.syncs(), syncs + 2) << "one sync per change";
}

// A key rebuild that fails at any write or sync (a full disk, an I/O error) leaves no
// temporary key file behind.
TEST(FailedKeyRebuild, LeavesNoTemporaryFile) {
  for (const bool on_sync : {false, true}) {
    bool failed_once = false;
    for (int nth = 1; nth <= 400; ++nth) {
      SCOPED_TRACE(std::string(on_sync ? "sync " : "write ") + std::to_string(nth));
      SimFileSystem fs;
      FileOptions options;
      options.file_system = &fs;
      KeyedFile file(item_declaration("INV.DAT"), options);
      ASSERT_TRUE(file.create().ok());
      for (std::int16_t n = 1; n <= 30; ++n) {
        Item item;
        item.item = n;
        item.name = "Item " + std::to_string(n);
        store_item(file, item);
        ASSERT_TRUE(file.add().ok());
      }
      if (on_sync)
        fs.fail_sync(nth, EIO);
      else
        fs.fail_write(nth, ENOSPC);
      const bool built = file.build().ok();
      for (const std::string& name : fs.names()) EXPECT_FALSE(name.ends_with(".TMP")) << name;
      if (built) break;  // the failing call lies past the rebuild
      failed_once = true;
    }
    EXPECT_TRUE(failed_once);
  }
}

}  // namespace
}  // namespace zentory::files::testing
