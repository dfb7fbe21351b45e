// Power cuts through the simulated file system: changes run until the power goes off at
// a random file-system call (in a change, a checkpoint, a close, a recovery or a
// rebuild); what survives is what was synced plus a random part of the writes since,
// torn at 512-byte sectors. Reopened, the files must hold every acknowledged change,
// the one in progress whole or not at all, and keys that agree with the data. Another
// round then starts on what survived.
// ZENTORY_LONG_TESTS=1 runs many more rounds.

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "platform/files/log/redo_log.h"
#include "recovery.h"
#include "sim_file_system.h"
#include "test_items.h"

namespace zentory::files::testing {
namespace {

bool long_tests() {
  const char* v = std::getenv("ZENTORY_LONG_TESTS");
  return v != nullptr && *v != '\0' && *v != '0';
}

struct CutVariant {
  const char* name;
  std::uint64_t checkpoint_bytes;  // small: checkpoints fall inside the rounds too
};

class PowerCut : public ::testing::TestWithParam<CutVariant> {
 protected:
  std::unique_ptr<KeyedFile> make(SimFileSystem& fs) {
    FileOptions options;
    options.file_system = &fs;
    options.checkpoint_bytes = GetParam().checkpoint_bytes;
    options.cache_pages = 8;  // small, so that pages are written back inside the rounds
    return std::make_unique<KeyedFile>(item_declaration("INV.DAT"), options);
  }
};

// The next item number no item of `model` holds, counting on from *last: a long run adds
// more items than there are numbers, and a number in use would be refused as a duplicate.
std::int16_t unused_number(const Model& model, std::int16_t* last) {
  for (;;) {
    *last = static_cast<std::int16_t>(*last % 32767 + 1);
    const bool in_use = std::any_of(model.begin(), model.end(),
                                    [&](const auto& entry) { return entry.second.item == *last; });
    if (!in_use) return *last;
  }
}

// One random change to `file`, mirrored in *model once it succeeds: an add (more often
// while the model is small), else a put or a delete of a random record. *pending says
// what is under way until it succeeds. The change's status, or the read's before it.
Status random_change(KeyedFile& file, std::mt19937_64& rng, Model* model,
                     std::int16_t* next_number, PendingChange* pending) {
  const unsigned roll = static_cast<unsigned>(rng() % 10);
  Status s;
  if (model->empty() || roll < (model->size() < 200 ? 5u : 3u)) {
    const Item item = random_item(rng, unused_number(*model, next_number));
    *pending = {PendingChange::kAdd, 0, item};
    store_item(file, item);
    s = file.add();
    if (s.ok()) (*model)[file.pointer()] = item;
  } else {
    auto it = model->begin();
    std::advance(it, static_cast<long>(rng() % model->size()));
    const std::int32_t record = it->first;
    if (s = file.get(record); !s.ok()) return s;
    if (roll < 8) {
      const Item item = random_item(rng, it->second.item);
      *pending = {PendingChange::kPut, record, item};
      store_item(file, item);
      s = file.put();
      if (s.ok()) (*model)[record] = item;
    } else {
      *pending = {PendingChange::kDelete, record, {}};
      s = file.remove();
      if (s.ok()) model->erase(record);
    }
  }
  if (s.ok()) *pending = {};
  return s;
}

TEST_P(PowerCut, AcknowledgedChangesSurvive) {
  auto fs = std::make_unique<SimFileSystem>();
  {
    auto file = make(*fs);
    ASSERT_TRUE(file->create().ok());
    ASSERT_TRUE(file->close().ok());
  }
  std::mt19937_64 rng(777);
  Model model;
  std::int16_t next_number = 0;
  int cuts_inside_changes = 0;
  const int rounds = long_tests() ? 4000 : 250;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(long_tests() ? 600 : 8);
  int round = 0;
  for (; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PendingChange pending;
    {
      auto file = make(*fs);
      // Sometimes the power goes while the files are being recovered.
      const bool cut_in_recovery = rng() % 8 == 0;
      if (cut_in_recovery) fs->cut_power_at(1 + static_cast<int>(rng() % 40));
      const Status opened = open_recovering(*file);
      if (fs->power_is_off()) {
        file.reset();
        fs = fs->after_power_cut(rng);
        continue;
      }
      ASSERT_TRUE(opened.ok()) << opened.code() << " " << opened.where();
      model = expect_model_or_pending(*file, model, {});
      if (::testing::Test::HasFailure()) return;
      if (round % 25 == 0) expect_file_holds(*file, model);

      fs->cut_power_at(1 + static_cast<int>(rng() % 300));
      for (int i = 0; i < 200 && !fs->power_is_off(); ++i) {
        const Status s = random_change(*file, rng, &model, &next_number, &pending);
        if (s.ok()) continue;
        ASSERT_TRUE(fs->power_is_off()) << "failed without a power cut: " << s.code();
        ++cuts_inside_changes;
      }
      if (!fs->power_is_off()) {
        // The cut falls in the close (or after it).
        (void)file->close();
        if (!fs->power_is_off()) fs->cut_power_at(0);
      }
    }
    fs = fs->after_power_cut(rng);
    auto file = make(*fs);
    const Status s = open_recovering(*file);
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where() << " " << s.message();
    model = expect_model_or_pending(*file, model, pending);
    if (::testing::Test::HasFailure()) return;
    ASSERT_TRUE(file->close().ok());
  }
  auto file = make(*fs);
  ASSERT_TRUE(open_recovering(*file).ok());
  expect_file_holds(*file, model);
  EXPECT_GT(cuts_inside_changes, round / 4);
}

// Power cuts whose log is then damaged (a flipped byte in its header or among records
// that have sound ones after them): an open either holds every acknowledged change, or refuses naming the
// log, and the mending open (what --repair uses) then goes on and says the log was
// damaged. Nothing acknowledged disappears without a refusal.
TEST_P(PowerCut, ADamagedLogAfterACutLosesNothingUnsaid) {
  auto fresh_files = [this] {
    auto fs = std::make_unique<SimFileSystem>();
    auto file = make(*fs);
    EXPECT_TRUE(file->create().ok());
    EXPECT_TRUE(file->close().ok());
    return fs;
  };
  auto fs = fresh_files();
  std::mt19937_64 rng(9090);
  Model model;
  std::int16_t next_number = 0;
  int damaged = 0;
  int refused = 0;
  int rounds_run = 0;
  int mend_failed = 0;
  const int rounds = long_tests() ? 2000 : 120;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(long_tests() ? 600 : 8);
  for (int round = 0; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ++rounds_run;
    PendingChange pending;
    {
      auto file = make(*fs);
      ASSERT_TRUE(open_recovering(*file).ok());
      fs->cut_power_at(1 + static_cast<int>(rng() % 300));
      for (int i = 0; i < 200 && !fs->power_is_off(); ++i) {
        const Status s = random_change(*file, rng, &model, &next_number, &pending);
        ASSERT_TRUE(s.ok() || fs->power_is_off()) << "failed without a power cut: " << s.code();
      }
      if (!fs->power_is_off()) {
        (void)file->close();
        if (!fs->power_is_off()) fs->cut_power_at(0);
      }
    }
    fs = fs->after_power_cut(rng);
    std::vector<std::uint8_t> log = fs->bytes("INV.LOG");
    // The records, without the zeros the log holds ready ahead of them. A power cut may
    // leave the newest records torn, so damage at the log's end looks just like an
    // append the cut never let reach the disk and cannot be told: the damage falls in
    // the header, or in the first half of a log long enough to hold several records
    // after it.
    std::size_t used = log.size();
    while (used > log::RedoLog::kHeaderLength && log[used - 1] == 0) --used;
    const bool several_records = used >= 8192;
    if (used > log::RedoLog::kHeaderLength + log::RedoLog::kRecordHeaderLength &&
        (several_records || rng() % 4 == 0)) {
      ++damaged;
      const std::size_t at = several_records && rng() % 4 != 0
                                 ? log::RedoLog::kHeaderLength + rng() % (used / 2)
                                 : rng() % log::RedoLog::kHeaderLength;
      log[at] ^= 0x40;
      fs->set_bytes("INV.LOG", log);
    }
    auto file = make(*fs);
    const Status s = open_recovering(*file);
    if (s.code() != data::kRunTimeMessage) {
      ASSERT_TRUE(s.ok()) << s.code() << " " << s.where();
      model = expect_model_or_pending(*file, model, pending);
      if (::testing::Test::HasFailure()) return;
      ASSERT_TRUE(file->close().ok());
      continue;
    }
    ++refused;
    EXPECT_NE(s.message().find(".LOG"), std::string::npos) << s.message();
    file.reset();
    FileOptions options;
    options.file_system = fs.get();
    options.cache_pages = 8;
    options.mend_damaged_log = true;
    KeyedFile mended(item_declaration("INV.DAT"), options);
    // What the cut had not yet synced lived only in the damaged log: the mending open
    // says what it could not recover, or fails with its code where what is left cannot
    // be keyed (two records of one item number, a change's older half), and --repair's
    // check then names what is left. The test cannot know what the files should hold
    // now, so it goes on from new ones.
    const Status m = open_recovering(mended);
    if (m.ok()) {
      EXPECT_TRUE(mended.log_recovery().damaged);
      ASSERT_TRUE(mended.close().ok());
    } else {
      ++mend_failed;
      // It may still hold the files open (for a rebuild): let go of them before they go.
      if (mended.is_open()) (void)mended.close();
    }
    fs = fresh_files();
    model.clear();
  }
  std::printf("%d rounds, %d with the log damaged, %d refused for it, %d of them left files the "
              "mending open could not key\n",
              rounds_run, damaged, refused, mend_failed);
  EXPECT_GT(damaged, 0);
  EXPECT_GT(refused, 0);
}

// Batches of adds, changes and deletes (more than the memory the manager keeps for
// waiting writes, so that the batch reaches the files before it commits), cut at a
// random call: in the batch, in its commit, in the close, or in the recovery after it.
// Reopened, the file holds the state before the batch or the one after it, and the
// one after once the commit returned success.
TEST_P(PowerCut, BatchesSurviveWholeOrNotAtAll) {
  auto fs = std::make_unique<SimFileSystem>();
  {
    auto file = make(*fs);
    ASSERT_TRUE(file->create().ok());
    ASSERT_TRUE(file->close().ok());
  }
  std::mt19937_64 rng(4242);
  Model model;
  std::int16_t next_number = 0;
  int cut_in_batch = 0;
  int committed = 0;
  const int rounds = long_tests() ? 1000 : 60;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(long_tests() ? 600 : 8);
  int round = 0;
  for (; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Model after = model;
    bool commit_returned = false;
    {
      auto file = make(*fs);
      const Status opened = open_recovering(*file);
      ASSERT_TRUE(opened.ok()) << opened.code() << " " << opened.where();
      std::string why;
      ASSERT_TRUE(holds_exactly(*file, model, &why)) << why;
      // Key pages written back (the cache is small), room taken ahead, waiting writes
      // written out: most cuts fall in the batch or its commit, some after it.
      fs->cut_power_at(1 + static_cast<int>(rng() % 3000));
      const int changes = 1 + static_cast<int>(rng() % 1500);
      bool ok = file->begin_batch().ok();
      for (int i = 0; i < changes && ok; ++i) {
        const unsigned roll = static_cast<unsigned>(rng() % 10);
        if (after.empty() || roll < (after.size() < 400 ? 6u : 4u)) {
          const Item item = random_item(rng, unused_number(after, &next_number));
          store_item(*file, item);
          ok = file->add().ok();
          if (ok) after[file->pointer()] = item;
          continue;
        }
        auto it = after.begin();
        std::advance(it, static_cast<long>(rng() % after.size()));
        const std::int32_t record = it->first;
        ok = file->get(record).ok();
        if (ok && roll < 8) {
          const Item item = random_item(rng, it->second.item);
          store_item(*file, item);
          ok = file->put().ok();
          if (ok) after[record] = item;
        } else if (ok) {
          ok = file->remove().ok();
          if (ok) after.erase(record);
        }
      }
      if (ok) commit_returned = file->commit_batch().ok();
      if (!ok) {
        ASSERT_TRUE(fs->power_is_off()) << "a change failed without a power cut";
      }
      if (!commit_returned) {
        ASSERT_TRUE(fs->power_is_off()) << "the commit failed without a power cut";
        ++cut_in_batch;
      }
      if (!fs->power_is_off()) (void)file->close();
      if (!fs->power_is_off()) fs->cut_power_at(0);
    }
    fs = fs->after_power_cut(rng);
    // Sometimes the power goes again while the batch is being taken back or kept.
    if (rng() % 4 == 0) {
      fs->cut_power_at(1 + static_cast<int>(rng() % 60));
      auto file = make(*fs);
      (void)open_recovering(*file);
      if (fs->power_is_off()) {
        file.reset();
        fs = fs->after_power_cut(rng);
      } else {
        fs->cut_power_at(0);
      }
    }
    auto file = make(*fs);
    const Status s = open_recovering(*file);
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where();
    std::string why_before;
    std::string why_after;
    if (holds_exactly(*file, after, &why_after)) {
      model = after;
      ++committed;
    } else {
      ASSERT_FALSE(commit_returned) << "a committed batch was lost: " << why_after;
      ASSERT_TRUE(holds_exactly(*file, model, &why_before))
          << "neither before nor after the batch:\n"
          << why_before << "\n"
          << why_after;
    }
    ASSERT_TRUE(file->close().ok());
  }
  EXPECT_GT(cut_in_batch, round / 4);
  EXPECT_GT(committed, round / 8);
}

INSTANTIATE_TEST_SUITE_P(Variants, PowerCut,
                         ::testing::Values(CutVariant{"checkpoint_at_close", 4u << 20},
                                           CutVariant{"frequent_checkpoints", 6000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentory::files::testing
