// Damaged files: bytes flipped, files cut short, emptied, filled with garbage, or
// replaced by another file's key file. Opening and reading every key both ways must give
// a code, a 46 that a rebuild mends, or the fatal result, and never touch memory out of
// bounds (this suite runs under AddressSanitizer too). Damage to a key file is always
// mended by a rebuild.

#include <gtest/gtest.h>

#include "data/error_codes.h"
#include "platform/files/inspect/file_check.h"
#include "platform/files/keyed_file.h"
#include "read_everything.h"
#include "recovery.h"
#include "sim_fixture.h"
#include "slots.h"

namespace zentory::files::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Damage {
  std::string what;
  Bytes bytes;
};

// The damaged versions of one file: flips through the header and the body, cuts, an
// empty file, garbage of the same length.
std::vector<Damage> damages_of(const Bytes& original, std::mt19937_64& rng) {
  std::vector<Damage> out;
  auto flipped = [&](std::size_t at, std::uint8_t mask) {
    Bytes b = original;
    b[at] ^= mask;
    out.push_back({"byte " + std::to_string(at) + " ^ " + std::to_string(mask), std::move(b)});
  };
  for (std::size_t at = 0; at < std::min<std::size_t>(original.size(), 520); at += 7)
    flipped(at, 0x01);
  for (int i = 0; i < 24 && original.size() > 520; ++i)
    flipped(520 + rng() % (original.size() - 520), static_cast<std::uint8_t>(1u << (rng() % 8)));
  for (const std::size_t length : {std::size_t{1}, std::size_t{100}, std::size_t{511},
                                   std::size_t{512}, original.size() / 2, original.size() - 1}) {
    if (length >= original.size()) continue;
    out.push_back({"cut to " + std::to_string(length),
                   Bytes(original.begin(), original.begin() + static_cast<long>(length))});
  }
  out.push_back({"empty", {}});
  Bytes garbage(original.size());
  for (auto& b : garbage) b = static_cast<std::uint8_t>(rng());
  out.push_back({"garbage", std::move(garbage)});
  return out;
}

class CorruptionTest : public SimFileTest {
 protected:
  void SetUp() override {
    SimFileTest::SetUp();
    for (std::int16_t n = 1; n <= 400; ++n) add(random_item_for(n));
    // Holes: deleted slots on the free list, freed memo blocks.
    for (std::int32_t n = 5; n <= 400; n += 9) {
      ASSERT_TRUE(file_->get(n).ok());
      ASSERT_TRUE(file_->remove().ok());
      model_.erase(n);
    }
    ASSERT_TRUE(file_->close().ok());
    for (const std::string& name : fs_.names()) pristine_[name] = fs_.bytes(name);
  }

  void restore() {
    for (const auto& [name, bytes] : pristine_) fs_.set_bytes(name, bytes);
  }

  // Opens the damaged files and reads everything; returns the open code.
  int open_and_read(const std::string& what) {
    auto file = make_file();
    const Status opened = file->open();
    const int code = opened.code();
    if (opened.fatal()) {
      EXPECT_FALSE(file->is_open()) << what;
      return code;
    }
    const std::vector<int> allowed = {0,
                                      data::kKeyFileMustBeRebuilt,
                                      data::kInvalidKeyFile,
                                      data::kDataFileDoesNotMatch,
                                      data::kInvalidDataFile,
                                      data::kInvalidMemoFile,
                                      data::kMemoFileNotFound,
                                      data::kFileNotFound};
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), code), allowed.end())
        << what << ": " << code;
    if (code == data::kKeyFileMustBeRebuilt) {
      const Status built = file->build();
      EXPECT_TRUE(built.ok() || built.fatal() || built.code() == data::kCreatesDuplicateKey)
          << what << ": build " << built.code();
    }
    if (file->is_open()) {
      const ReadResult r = read_everything(*file, 400);
      EXPECT_GE(r.code, 0) << what << (r.code == -1 ? ": reading loops" : ": end test wrong");
      EXPECT_TRUE(r.code == 0 || r.fatal || r.code == data::kKeyFileMustBeRebuilt)
          << what << ": read gives " << r.code;
    }
    return code;
  }

  std::map<std::string, Bytes> pristine_;
};

TEST_F(CorruptionTest, DamagedKeyFilesAreReportedAndRebuilt) {
  for (const char* name : {"INV.K01", "INV.K02", "INV.K04"}) {
    for (const Damage& d : damages_of(pristine_[name], rng_)) {
      const std::string what = std::string(name) + " " + d.what;
      restore();
      fs_.set_bytes(name, d.bytes);
      const int code = open_and_read(what);
      if (d.bytes.size() < pristine_[name].size() || d.what == "garbage") {
        EXPECT_NE(code, 0) << what << " must not open as sound";
      }
      // Whatever the damage, a rebuild mends it.
      auto file = make_file();
      ASSERT_TRUE(file->build().ok()) << what;
      std::string why;
      EXPECT_TRUE(holds_exactly(*file, model_, &why)) << what << ": " << why;
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(CorruptionTest, ForeignKeyFilesAreRefusedAndRebuilt) {
  struct Case {
    const char* target;
    const char* source;
    int code;
  };
  // Another key of the same file, and the same key of another data file.
  auto other = make_file(&fs_, item_declaration("OTHER.DAT"));
  ASSERT_TRUE(other->create().ok());
  ASSERT_TRUE(other->close().ok());
  const std::vector<Case> cases = {
      {"INV.K02", "INV.K01", data::kDataFileDoesNotMatch},
      {"INV.K01", "INV.K02", data::kInvalidKeyFile},
      {"INV.K02", "INV.K03", data::kDataFileDoesNotMatch},
      {"INV.K03", "INV.K02", data::kInvalidKeyFile},
      {"INV.K03", "OTHER.K03", data::kKeyFileMustBeRebuilt},
  };
  for (const Case& c : cases) {
    restore();
    fs_.set_bytes(c.target, fs_.bytes(c.source));
    EXPECT_EQ(open_and_read(std::string(c.target) + " from " + c.source), c.code);
    auto file = make_file();
    ASSERT_TRUE(file->build().ok());
    std::string why;
    EXPECT_TRUE(holds_exactly(*file, model_, &why)) << why;
  }
}

TEST_F(CorruptionTest, DamagedMemoFileNeverReadsOutOfBounds) {
  int fatal_reads = 0;
  for (const Damage& d : damages_of(pristine_["INV.MEM"], rng_)) {
    restore();
    fs_.set_bytes("INV.MEM", d.bytes);
    const int code = open_and_read("INV.MEM " + d.what);
    if (d.bytes.size() < 512) {
      EXPECT_EQ(code, data::kInvalidMemoFile) << d.what;
    }
    auto file = make_file();
    if (file->open().ok() && read_everything(*file, 400).fatal) ++fatal_reads;
  }
  EXPECT_GT(fatal_reads, 0) << "flips inside memo blocks are found by their checksums";
}

TEST_F(CorruptionTest, DamagedDataFileNeverReadsOutOfBounds) {
  for (const Damage& d : damages_of(pristine_["INV.DAT"], rng_)) {
    restore();
    fs_.set_bytes("INV.DAT", d.bytes);
    const std::string what = "INV.DAT " + d.what;
    open_and_read(what);
    // A rebuild from the damaged data still makes keys that agree with it.
    auto file = make_file();
    const Status built = file->build();
    if (built.ok()) {
      std::vector<std::string> problems;
      (void)file->check(&problems);
      for (const std::string& p : problems)
        EXPECT_EQ(p.find(".K0"), std::string::npos) << what << ": " << p;
    }
  }
}

// One flipped bit inside a live record (its bytes, its header or its checksum; in its
// notes): the check names the record, a read of it is the fatal damaged-data result
// naming it, and every other record still reads back.
TEST_F(CorruptionTest, AFlipInsideARecordOrItsNotesIsFoundAndNamed) {
  std::int32_t with_memo = 0;
  for (const auto& [number, item] : model_)
    if (!item.memo.empty() && with_memo == 0 && number > 100) with_memo = number;
  ASSERT_NE(with_memo, 0);
  const std::int32_t record = 101;
  ASSERT_EQ(model_.count(record), 1u);
  struct Flip {
    const char* what;
    const char* file;
    std::size_t at;
    std::int32_t record;
    int code;
  };
  std::uint32_t memo_block = 0;
  {
    const Bytes& data = pristine_["INV.DAT"];
    const std::uint8_t* ref = data.data() + slot_at(with_memo) + 1;
    memo_block = ref[0] | (ref[1] << 8) | (ref[2] << 16) | (std::uint32_t{ref[3]} << 24);
  }
  ASSERT_NE(memo_block, 0u);
  const Flip flips[] = {
      {"a name byte", "INV.DAT", slot_at(record) + 5 + 2 + 3, record, data::kInvalidDataFile},
      {"the status byte", "INV.DAT", slot_at(record), record, data::kInvalidDataFile},
      {"the memo reference", "INV.DAT", slot_at(record) + 2, record, data::kInvalidDataFile},
      {"the last record byte", "INV.DAT", slot_at(record) + 5 + 63, record, data::kInvalidDataFile},
      {"the checksum", "INV.DAT", slot_at(record) + 5 + 64 + 3, record, data::kInvalidDataFile},
      {"a memo text byte", "INV.MEM", 512 + (memo_block - 1) * 256 + 12 + 7, with_memo,
       data::kInvalidMemoFile},
  };
  for (const Flip& flip : flips) {
    SCOPED_TRACE(flip.what);
    restore();
    Bytes bytes = pristine_[flip.file];
    bytes[flip.at] ^= 0x04;
    fs_.set_bytes(flip.file, bytes);
    auto file = make_file();
    ASSERT_TRUE(file->open().ok());
    std::vector<std::string> problems;
    EXPECT_EQ(file->check(&problems).code(), data::kKeyFileMustBeRebuilt);
    const std::string place = "INV.DAT record " + std::to_string(flip.record) + ":";
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].rfind(place, 0), 0u) << problems[0];
    // What follows from it: a key that disagrees with the damaged bytes, notes blocks
    // the damaged reference no longer reaches.
    for (std::size_t i = 1; i < problems.size(); ++i)
      EXPECT_TRUE(problems[i].find(".K0") != std::string::npos ||
                  problems[i].rfind("INV.MEM:", 0) == 0 || problems[i].rfind(place, 0) == 0)
          << problems[i];
    const Status got = file->get(flip.record);
    EXPECT_EQ(got.code(), flip.code);
    EXPECT_TRUE(got.fatal());
    EXPECT_NE(got.where().find(flip.file), std::string::npos) << got.where();
    (void)file->close();
    file = make_file();
    ASSERT_TRUE(file->open().ok());
    for (const auto& [number, item] : model_) {
      if (number == flip.record) continue;
      ASSERT_TRUE(file->get(number).ok()) << number;
      EXPECT_EQ(load_item(*file), item) << number;
    }
  }
}

// A writer died before its last two changes reached the data and notes files; then one
// byte of its log was damaged before them (in the header or the first record). The
// records past the damage that carry on from the data file's own number are applied by
// the mending open: nothing the log still holds whole is lost.
TEST_F(CorruptionTest, MendingOpenAppliesWholeRecordsPastTheDamage) {
  std::map<std::string, Bytes> behind;
  {
    auto file = make_file();
    ASSERT_TRUE(file->open().ok());
    for (std::int16_t n = 500; n < 540; ++n) {
      if (n == 538)
        for (const std::string& name : fs_.names()) behind[name] = fs_.bytes(name);
      store_item(*file, random_item_for(n));
      ASSERT_TRUE(file->add().ok());
    }
    auto died = fs_.copy();
    behind["INV.LOG"] = died->bytes("INV.LOG");
  }
  const struct {
    const char* what;
    std::size_t at;
  } flips[] = {{"a header byte", 20}, {"a byte of the first record", 64 + 20}};
  for (const auto& flip : flips) {
    SCOPED_TRACE(flip.what);
    restore();
    for (const auto& [name, bytes] : behind) fs_.set_bytes(name, bytes);
    Bytes log = behind["INV.LOG"];
    log[flip.at] ^= 0x40;
    fs_.set_bytes("INV.LOG", log);
    auto plain = make_file();
    EXPECT_EQ(open_recovering(*plain).code(), data::kRunTimeMessage);
    auto file = make_file(nullptr, item_declaration(kData), true);
    ASSERT_TRUE(open_recovering(*file).ok());
    EXPECT_TRUE(file->log_recovery().damaged);
    EXPECT_EQ(file->log_recovery().later_newer, 0u);
    EXPECT_EQ(file->records(), static_cast<std::int32_t>(model_.size()) + 40);
    std::vector<std::string> problems;
    EXPECT_TRUE(file->check(&problems).ok()) << (problems.empty() ? "" : problems[0]);
  }
}

// A recovery killed part way through its replay of the log, and the log then damaged
// (cut to its first half): the next open holds every acknowledged change, or refuses
// naming the log. A replay writes older after-images before newer ones, so what it left
// must never be taken for a sound older state.
TEST_F(CorruptionTest, ARecoveryCutShortAndThenADamagedLogIsRefused) {
  std::unique_ptr<SimFileSystem> died;
  {
    auto file = make_file();
    ASSERT_TRUE(file->open().ok());
    for (std::int16_t n = 500; n < 540; ++n) {
      const Item item = random_item_for(n);
      store_item(*file, item);
      ASSERT_TRUE(file->add().ok());
      model_[file->pointer()] = item;
    }
    died = fs_.copy();  // killed with the 40 adds in its log
  }
  int cut_short = 0;
  int refused = 0;
  for (int call = 1;; ++call) {
    SCOPED_TRACE("the recovery dies at its call " + std::to_string(call));
    auto recovering = died->copy();
    recovering->cut_power_at(call);
    {
      FileOptions options;
      options.file_system = recovering.get();
      KeyedFile file(item_declaration(kData), options);
      (void)file.open();
      if (!recovering->power_is_off()) break;  // the recovery got through
    }
    ++cut_short;
    std::unique_ptr<SimFileSystem> left = recovering->copy();
    Bytes log = left->bytes("INV.LOG");
    std::size_t used = log.size();
    while (used > 64 && log[used - 1] == 0) --used;
    log.resize(std::max<std::size_t>(64, used / 2));
    left->set_bytes("INV.LOG", log);
    auto file = make_file(left.get());
    const Status s = open_recovering(*file);
    if (s.code() == data::kRunTimeMessage) {
      EXPECT_NE(s.message().find("INV.LOG"), std::string::npos) << s.message();
      ++refused;
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where();
    std::string why;
    EXPECT_TRUE(holds_exactly(*file, model_, &why)) << why;
  }
  EXPECT_GT(cut_short, 10);
  EXPECT_GT(refused, 0);
}

TEST_F(CorruptionTest, DamagedLogNeverReadsOutOfBounds) {
  // A writer that died with changes in its log.
  {
    auto file = make_file();
    ASSERT_TRUE(file->open().ok());
    for (std::int16_t n = 500; n < 540; ++n) {
      store_item(*file, random_item_for(n));
      ASSERT_TRUE(file->add().ok());
    }
    auto died = fs_.copy();
    for (const std::string& name : died->names()) pristine_[name] = died->bytes(name);
  }
  restore();
  for (const Damage& d : damages_of(pristine_["INV.LOG"], rng_)) {
    restore();
    fs_.set_bytes("INV.LOG", d.bytes);
    const std::string what = "INV.LOG " + d.what;
    auto file = make_file();
    Status s = open_recovering(*file);
    // A log found damaged stops the open with nothing written; the mending open then
    // keeps what the data file holds. Either way no change the writer saw done is lost:
    // the data file held all 40 when it died.
    if (s.code() == data::kRunTimeMessage) {
      EXPECT_NE(s.message().find("INV.LOG"), std::string::npos) << what << ": " << s.message();
      EXPECT_FALSE(file->is_open()) << what;
      EXPECT_EQ(fs_.bytes("INV.DAT"), pristine_["INV.DAT"]) << what << ": refused, yet written";
      EXPECT_EQ(fs_.bytes("INV.LOG"), d.bytes) << what << ": refused, yet written";
      file = make_file(nullptr, item_declaration(kData), true);
      s = open_recovering(*file);
      EXPECT_TRUE(file->log_recovery().damaged) << what;
      EXPECT_TRUE(fs_.has("INV.LOG.1")) << what << ": the damaged log is set aside";
    }
    ASSERT_TRUE(s.ok()) << what << ": " << s.code() << " " << s.where();
    EXPECT_EQ(file->records(), static_cast<std::int32_t>(model_.size()) + 40) << what;
    std::vector<std::string> problems;
    EXPECT_TRUE(file->check(&problems).ok())
        << what << ": " << (problems.empty() ? "" : problems[0]);
  }
}

// A batch that died after it overwrote a record it began with, its log then gone or cut
// short: the header's counts would take back its adds but not the overwrite. So a plain
// open refuses naming the log, the check names it, and the mending open takes back the
// adds and says the overwritten record stays. With its log whole, the batch is taken
// back entirely.
TEST_F(CorruptionTest, ABatchThatOverwroteIsNeverTakenBackInPart) {
  const std::int32_t changed = model_.begin()->first;
  std::map<std::string, Bytes> died;
  {
    auto file = make_file();
    ASSERT_TRUE(file->open().ok());
    ASSERT_TRUE(file->begin_batch().ok());
    ASSERT_TRUE(file->get(changed).ok());
    store_item(*file, named(model_.begin()->second.item, "changed", "Desk", "other notes"));
    ASSERT_TRUE(file->put().ok());
    for (std::int16_t n = 1000; n < 1010; ++n) {
      store_item(*file, random_item_for(n));
      ASSERT_TRUE(file->add().ok());
    }
    // A reading of the file lets the waiting writes out first.
    std::vector<std::string> problems;
    (void)file->check(&problems);
    const auto copy = fs_.copy();
    for (const std::string& name : copy->names()) died[name] = copy->bytes(name);
  }
  ASSERT_NE(Bytes(died["INV.DAT"].begin() + static_cast<long>(slot_at(changed)),
                  died["INV.DAT"].begin() + static_cast<long>(slot_at(changed) + 64)),
            Bytes(pristine_["INV.DAT"].begin() + static_cast<long>(slot_at(changed)),
                  pristine_["INV.DAT"].begin() + static_cast<long>(slot_at(changed) + 64)))
      << "the overwrite should have reached the data file";
  for (const char* damage : {"log whole", "log removed", "log cut to its first record"}) {
    SCOPED_TRACE(damage);
    for (const auto& [name, bytes] : died) fs_.set_bytes(name, bytes);
    const std::string d = damage;
    if (d == "log removed") {
      ASSERT_EQ(fs_.remove("INV.LOG"), 0);
    }
    if (d == "log cut to its first record") {
      Bytes log = died["INV.LOG"];
      log.resize(200);
      fs_.set_bytes("INV.LOG", log);
    }
    const inspect::CheckedFile checked = inspect::check_keyed_file(*fs_.copy(), item_declaration(kData));
    const bool named_in_check =
        std::any_of(checked.findings.begin(), checked.findings.end(),
                    [](const inspect::Finding& f) { return f.problem == inspect::Problem::kBatchOverwrote; });
    auto plain = make_file();
    const Status s = open_recovering(*plain);
    if (d == "log whole") {
      ASSERT_TRUE(s.ok()) << s.code();
      EXPECT_TRUE(plain->batch_taken_back());
      std::string why;
      EXPECT_TRUE(holds_exactly(*plain, model_, &why)) << why;
      ASSERT_TRUE(plain->close().ok());
      continue;
    }
    EXPECT_TRUE(named_in_check);
    EXPECT_EQ(s.code(), data::kRunTimeMessage);
    EXPECT_NE(s.message().find("INV.LOG"), std::string::npos) << s.message();
    EXPECT_EQ(fs_.bytes("INV.DAT"), died["INV.DAT"]) << "a refusing open writes nothing";
    auto mended = make_file(nullptr, item_declaration(kData), true);
    const Status m = open_recovering(*mended);
    ASSERT_TRUE(m.ok()) << m.code() << " " << m.where();
    EXPECT_TRUE(mended->log_recovery().batch_overwrites_kept);
    EXPECT_TRUE(mended->batch_taken_back());
    Model expected = model_;
    expected[changed] = named(model_.begin()->second.item, "changed", "Desk", "other notes");
    std::string why;
    // The history is taken back with the batch's adds: it lacks the overwrite kept.
    EXPECT_TRUE(holds_exactly(*mended, expected, &why, false)) << why;
    ASSERT_TRUE(mended->close().ok());
  }
}

}  // namespace
}  // namespace zentory::files::testing
