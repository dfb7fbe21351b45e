// Full and read-only disks under the whole program: a save that cannot be written
// fails with the stop prompt's message, nothing saved before is lost, and the user goes
// on or ends the program cleanly as chosen.
//
// Each case runs on a real tmpfs where this process may mount one (a disk that really
// fills up, a file system really remounted read-only), and always through the injected
// file layer, which fails the same calls the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "data/error_codes.h"
#include "platform/runtime/run_control.h"
#include "records/record_codec.h"
#include "support/data_directory.h"
#include "support/data_files.h"
#include "support/faulty_file_system.h"
#include "support/key_script.h"
#include "support/metered_backend.h"
#include "support/program_run.h"
#include "support/screen_dump.h"
#include "support/stop_prompts.h"

namespace zentory::hardening {
namespace {

using namespace terminal;

enum class Disk { kTmpfs, kInjected };

std::string disk_name(const ::testing::TestParamInfo<Disk>& info) {
  return info.param == Disk::kTmpfs ? "Tmpfs" : "Injected";
}

constexpr int kSeededItems = 20;
constexpr std::size_t kTmpfsBytes = 2u << 20;
constexpr const char* kFiller = "FILLER";

class DiskTest : public ::testing::Test {
 protected:
  explicit DiskTest(Disk disk) : disk_(disk) {}

  void SetUp() override {
    if (disk_ == Disk::kTmpfs) {
      std::string why;
      if (!dir_.mount_tmpfs(kTmpfsBytes, &why)) {
        GTEST_SKIP() << "the tmpfs case needs a mount: " << why
                     << "; the injected case covers the same calls";
      }
    }
    seed_inventory(kSeededItems, 7);
    seed_site();
    before_ = audit_files();
    ASSERT_TRUE(before_.problems.empty());
  }
  void TearDown() override {
    if (dir_.mounted()) {
      std::string ignored;
      dir_.remount(false, &ignored);
    }
  }

  void make_full() {
    if (disk_ == Disk::kTmpfs) {
      ASSERT_GT(dir_.fill_up(kFiller), 0u);
    } else {
      faulty_.set_full(true);
    }
  }
  void make_room() {
    if (disk_ == Disk::kTmpfs) {
      std::filesystem::remove(dir_ / kFiller);
    } else {
      faulty_.set_full(false);
    }
  }
  // A tmpfs cannot be remounted read-only while files are open for writing (EBUSY), so
  // a file system that goes read-only under the running program is injected only.
  void make_read_only(bool read_only) {
    if (disk_ == Disk::kTmpfs) {
      std::string why;
      ASSERT_TRUE(dir_.remount(read_only, &why)) << why;
    } else {
      faulty_.set_read_only(read_only);
    }
  }

  // Runs the program on the script; the exit code. The frames stay for the checks.
  int run() {
    WorkLimits generous{100000, 100000, 10'000'000, 20};
    metered_ = std::make_unique<MeteredBackend>(script_.backend, generous);
    metered_->on_key([this](long index) { script_.run_action_for(index); });
    if (std::getenv("ZENTORY_HARDENING_TRACE") != nullptr) metered_->trace(true, true);
    files::FileOptions options;
    options.file_system = &faulty_;
    return run_zentory(*metered_, options);
  }
  std::vector<std::string> prompts() const { return stop_messages(script_.backend.frames()); }
  std::string last_screen() const { return dump(script_.backend.frame()); }

  // Every record saved before the run is there, byte for byte, at its pointer.
  void expect_seeded_records_kept(const Audit& after) const {
    for (const auto& [pointer, raw] : before_.records) {
      const auto it = after.records.find(pointer);
      ASSERT_NE(it, after.records.end()) << "record " << pointer << " lost";
      EXPECT_EQ(it->second.bytes, raw.bytes) << "record " << pointer << " changed";
      EXPECT_EQ(it->second.memo, raw.memo) << "notes of record " << pointer << " changed";
    }
  }
  static std::vector<std::string> products(const Audit& audit) {
    std::vector<std::string> out;
    for (const auto& [pointer, raw] : audit.records) {
      records::InventoryRecord r;
      records::decode(raw.bytes, raw.memo, r);
      out.emplace_back(r.PRODUCT.trimmed());
    }
    return out;
  }
  static int count_products(const Audit& audit, std::string_view prefix) {
    const auto all = products(audit);
    return static_cast<int>(std::count_if(
        all.begin(), all.end(), [&](const std::string& p) { return p.starts_with(prefix); }));
  }

  Disk disk_;
  DataDirectory dir_;
  FaultyFileSystem faulty_;
  KeyScript script_;
  std::unique_ptr<MeteredBackend> metered_;
  Audit before_;
};

class BothDisks : public DiskTest, public ::testing::WithParamInterface<Disk> {
 protected:
  BothDisks() : DiskTest(GetParam()) {}
};

class InjectedDisk : public DiskTest {
 protected:
  InjectedDisk() : DiskTest(Disk::kInjected) {}
};

// From the opening screen to the locate screen by item number.
void to_the_item_list(KeyScript& s) {
  s.key('a').pause(20).key(kEnter);
}

std::string add_failed() {
  return as_prompted("Error: " + error_text_of_errno(ENOSPC) + " Adding to ZENTORY");
}

// Items added one after another, each with notes, until the disk has refused
// `refusals` of them (the manager keeps some room in hand, so the first adds on a full
// disk may well succeed). Each refusal is answered as the user chooses: continue or
// quit. Then `after` types what follows. The keys are chosen as the program asks for
// them, by what it shows.
class AddsUntilRefused {
 public:
  enum class Answer { kContinue, kQuit };
  static constexpr int kMostRounds = 600;

  AddsUntilRefused(int refusals, Answer answer, std::function<void(KeyScript&)> after)
      : wanted_(refusals), answer_(answer), after_(std::move(after)) {}

  void next_keys(KeyScript& s) {
    if (stop_prompt_showing(runtime::display())) {
      ++refused_;
      if (answer_ == Answer::kQuit) {
        s.key(kEsc).leave_through_the_closing_pages();
        done_ = true;
      } else {
        s.key(kEnter);
      }
      return;
    }
    if (done_) return;
    if (refused_ >= wanted_ || rounds_ >= kMostRounds) {
      done_ = true;
      after_(s);
      return;
    }
    ++rounds_;
    s.key(kIns).type("Full " + std::to_string(rounds_)).keys({kDown, kDown, kDown});
    s.type(std::string(60, 'n')).key(kCtrlEnter);
  }

  int rounds() const { return rounds_; }
  int refused() const { return refused_; }

 private:
  int wanted_;
  Answer answer_;
  std::function<void(KeyScript&)> after_;
  int rounds_ = 0;
  int refused_ = 0;
  bool done_ = false;
};

TEST_P(BothDisks, AddsOnAFullDiskStopWithTheMessageNothingSavedIsLostAndTheUserGoesOn) {
  make_full();
  to_the_item_list(script_);
  AddsUntilRefused adds(3, AddsUntilRefused::Answer::kContinue, [this](KeyScript& s) {
    s.then([this] { make_room(); }).key(kIns).type("Added Once There Is Room");
    s.key(kCtrlEnter).keys({kCtrlEsc, kEsc}).leave_through_the_closing_pages();
  });
  script_.when_out_of_keys([&adds](KeyScript& s) { adds.next_keys(s); });

  EXPECT_EQ(run(), runtime::kExitNormal) << last_screen();
  ASSERT_EQ(adds.refused(), 3) << "the disk refused too few of " << adds.rounds() << " adds";
  std::vector<std::string> expected(3, add_failed());
  expected.push_back(as_prompted("TERMINATED BY USER"));
  EXPECT_EQ(prompts(), expected);

  const Audit after = audit_files();
  EXPECT_EQ(after.inventory_open, 0) << "the files were not closed cleanly";
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  expect_seeded_records_kept(after);
  // Every add the disk took is there; none that it refused.
  const int saved_on_full_disk = count_products(after, "Full ");
  EXPECT_EQ(saved_on_full_disk, adds.rounds() - adds.refused());
  EXPECT_EQ(count_products(after, "Added Once There Is Room"), 1);
  EXPECT_EQ(after.items, kSeededItems + saved_on_full_disk + 1);
}

TEST_P(BothDisks, OnAReadOnlyDirectoryTheProgramStopsAtStartAndWritesNothing) {
  const auto files_before = dir_.contents();
  make_read_only(true);
  // The site check's prompt once, the inventory's for ever until the user quits.
  script_.keys({kEnter, kEnter, kEsc}).leave_through_the_closing_pages();

  EXPECT_EQ(run(), runtime::kExitNormal) << last_screen();
  const std::string read_only = data::error_text(data::kFileOpenedReadOnly);
  EXPECT_EQ(prompts(), (std::vector<std::string>{
                           as_prompted("Problem With SITEINFO.DAT - Error: " + read_only),
                           as_prompted("Cannot Open ZENTORY.DAT - Error: " + read_only),
                           as_prompted("Cannot Open ZENTORY.DAT - Error: " + read_only),
                           as_prompted("TERMINATED BY USER")}))
      << last_screen();
  make_read_only(false);
  EXPECT_EQ(dir_.contents(), files_before);
}

INSTANTIATE_TEST_SUITE_P(Disks, BothDisks, ::testing::Values(Disk::kTmpfs, Disk::kInjected),
                         disk_name);

TEST_F(InjectedDisk, QuittingAtTheFirstRefusedAddOfADiskFullFromTheStartEndsCleanly) {
  make_full();
  to_the_item_list(script_);
  AddsUntilRefused adds(1, AddsUntilRefused::Answer::kQuit, [](KeyScript&) {});
  script_.when_out_of_keys([&adds](KeyScript& s) { adds.next_keys(s); });

  EXPECT_EQ(run(), runtime::kExitNormal) << last_screen();
  ASSERT_EQ(adds.refused(), 1);
  EXPECT_EQ(prompts(), (std::vector<std::string>{add_failed(), as_prompted("TERMINATED BY USER")}));
  EXPECT_EQ(script_.backend.keys_left(), 0u);

  make_room();
  // The close could not mark the keys clean on the full disk; the data must be whole.
  const Audit after = audit_files(/*rebuild=*/true);
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  expect_seeded_records_kept(after);
  EXPECT_EQ(count_products(after, "Full "), adds.rounds() - 1);
  EXPECT_EQ(after.items, kSeededItems + adds.rounds() - 1);
}

// The log finds room for a change but the data file does not: the room is taken before
// the change is committed, so the add fails with the stop prompt, not with the fatal
// report of a change committed and then refused, and the user goes on.
TEST_F(InjectedDisk, AnAddThatFindsNoRoomInTheDataFileStopsWithTheMessageNotTheFatalReport) {
  faulty_.set_full(true, "ZENTORY.DAT");
  to_the_item_list(script_);
  AddsUntilRefused adds(1, AddsUntilRefused::Answer::kContinue, [this](KeyScript& s) {
    s.then([this] { faulty_.set_full(false); }).key(kIns).type("Room Again").key(kCtrlEnter);
    s.keys({kCtrlEsc, kEsc}).leave_through_the_closing_pages();
  });
  script_.when_out_of_keys([&adds](KeyScript& s) { adds.next_keys(s); });

  EXPECT_EQ(run(), runtime::kExitNormal) << last_screen();
  ASSERT_EQ(adds.refused(), 1);
  EXPECT_EQ(prompts(), (std::vector<std::string>{add_failed(), as_prompted("TERMINATED BY USER")}));
  const Audit after = audit_files();
  EXPECT_EQ(after.inventory_open, 0);
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  expect_seeded_records_kept(after);
  EXPECT_EQ(count_products(after, "Full "), adds.rounds() - 1);
  EXPECT_EQ(count_products(after, "Room Again"), 1);
}

// The data file refuses a write of an add after the change was committed to the log:
// the session cannot go on (the fatal report, from the add or from the read that
// follows it), and the locate screen, left as the program ends, lets its key cache go
// without a second fatal report in the middle of the first (which aborted the
// program). The next start finds the add.
TEST_F(InjectedDisk, AWriteFailingInTheMiddleOfAnAddEndsWithTheFatalReportNotACrash) {
  to_the_item_list(script_);
  script_.key(kIns).type("Committed Then Refused");
  script_.then([this] { faulty_.fail_writes_inside("ZENTORY.DAT", EIO); }).key(kCtrlEnter);
  script_.then([this] { faulty_.fail_writes_inside("", 0); }).key(kEnter);  // ends the report
  script_.leave_through_the_closing_pages();

  EXPECT_EQ(run(), runtime::kExitNormal) << last_screen();
  EXPECT_EQ(prompts(), std::vector<std::string>{as_prompted("TERMINATED BY USER")});
  bool reported = false;
  for (const auto& frame : script_.backend.frames()) {
    reported = reported || dump(frame).find("Run-time Error") != std::string::npos;
  }
  EXPECT_TRUE(reported) << "no fatal report was shown";

  const Audit after = audit_files(/*rebuild=*/true);
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  expect_seeded_records_kept(after);
  EXPECT_EQ(count_products(after, "Committed Then Refused"), 1);
}

TEST_F(InjectedDisk, OnAFileSystemGoneReadOnlyAddChangeAndDeleteEachStopWithTheirMessage) {
  to_the_item_list(script_);
  script_.key(kIns).type("Added While Read Only").then([this] { make_read_only(true); });
  script_.key(kCtrlEnter).key(kEnter);  // continue
  script_.key(kCtrlPgUp).key(kEnter).key(kCtrlHome).type("Changed").key(kCtrlEnter);
  script_.key(kEnter);            // continue
  script_.key(kDel).key(kEnter);  // delete, confirmed
  // Quitting leaves the delete asked of the form in ACTION, which ends the closing
  // pages after the first.
  script_.keys({kEsc, kEnter});

  EXPECT_EQ(run(), runtime::kExitNormal) << last_screen();
  const std::string denied = error_text_of_errno(EROFS);
  EXPECT_EQ(prompts(),
            (std::vector<std::string>{as_prompted("Error: " + denied + " Adding to ZENTORY"),
                                      as_prompted("Error: " + denied + " Changing ZENTORY"),
                                      as_prompted("Error: " + denied + " Deleting from ZENTORY")}))
      << last_screen();
  EXPECT_EQ(script_.backend.keys_left(), 0u);

  make_read_only(false);
  const Audit after = audit_files(/*rebuild=*/true);
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  expect_seeded_records_kept(after);
  EXPECT_EQ(after.items, kSeededItems);
}

// A data file without write permission opens for reading only (67): the program
// cannot work on it, says so until the user quits, and writes nothing.
class ReadOnlyDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_inventory(kSeededItems, 7);
    seed_site();
  }
  DataDirectory dir_;
  FaultyFileSystem faulty_;
  KeyScript script_;
};

TEST_F(ReadOnlyDataFileTest, TheOpenSaysFileOpenedReadOnlyUntilTheUserQuitsAndNothingIsWritten) {
  // Root may write whatever the permissions say, so there the file layer refuses.
  if (::geteuid() == 0) {
    faulty_.deny_writing("ZENTORY.DAT");
  } else {
    ASSERT_EQ(::chmod("ZENTORY.DAT", 0444), 0);
  }
  const auto files_before = dir_.contents();
  script_.keys({kEnter, kEnter, kEsc}).leave_through_the_closing_pages();

  files::FileOptions options;
  options.file_system = &faulty_;
  EXPECT_EQ(run_zentory(script_.backend, options), runtime::kExitNormal)
      << dump(script_.backend.frame());
  const std::string message = as_prompted("Cannot Open ZENTORY.DAT - Error: " +
                                          data::error_text(data::kFileOpenedReadOnly));
  EXPECT_EQ(
      stop_messages(script_.backend.frames()),
      (std::vector<std::string>{message, message, message, as_prompted("TERMINATED BY USER")}));
  EXPECT_EQ(dir_.contents(), files_before);
}

}  // namespace
}  // namespace zentory::hardening
