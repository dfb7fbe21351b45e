// The fresh program state: every singleton of the program is put back by
// fresh_program_state(), and the tests' main runs it between the tests of a binary.
#include "support/fresh_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "info/order_menu.h"
#include "platform/runtime/run_control.h"
#include "platform/runtime/termination.h"
#include "platform/terminal/scripted_backend.h"
#include "platform/terminal/terminal_backend.h"
#include "records/files.h"
#include "records/globals.h"
#include "records/record_codec.h"
#include "reports/report_model.h"
#include "run/big_clock.h"
#include "run/opening.h"
#include "screen_engine/open_screens/layer_state.h"
#include "support/os_files.h"
#include "support/records/fresh_records.h"
#include "support/test_data_directory.h"

namespace zentory::testing {
namespace {

// The operating system's files, counting the opens that reach them.
class WatchedFiles final : public OsFiles {
 public:
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override {
    // Counted before the call is passed on, so an open that fails counts too. The probe below
    // needs that, because it opens a file that may not exist.
    ++opens;
    return OsFiles::open(path, mode, out);
  }
  int opens = 0;
};

WatchedFiles g_watched;  // outlives every file object that may use it
bool g_handler_ran = false;

void dirty_report(std::string_view, int, std::string_view) {}
void dirty_procedure() {}
// The probe of the termination handlers finds out whether this one is still registered by running
// them and looking at the flag.
void dirty_handler() {
  g_handler_ran = true;
}
void show_a_clock() {
  run::SHOWBIGCLOCK(5, 10, 14, 1);
}

// Compares encoded bytes with those of a default-constructed record, so a field left behind shows
// if it changes what would be stored. For the inventory record this takes in the memo as well.
template <class Record>
bool blank(const Record& record) {
  // Zeroed on both sides, so the parts an encoding does not fill compare equal: for the site
  // record, the whole memo and the bytes past its own length.
  std::array<std::uint8_t, records::kInventoryRecordLength> bytes{}, fresh_bytes{};
  std::array<std::uint8_t, records::kMemoLength> memo{}, fresh_memo{};
  if constexpr (std::is_same_v<Record, records::InventoryRecord>) {
    records::encode(record, bytes, memo);
    records::encode(Record{}, fresh_bytes, fresh_memo);
  } else {
    records::encode(record, std::span(bytes).first(records::kSiteRecordLength));
    records::encode(Record{}, std::span(fresh_bytes).first(records::kSiteRecordLength));
  }
  return bytes == fresh_bytes && memo == fresh_memo;
}

// One piece of the program's process-wide state: how a test leaves it changed, and
// whether it is as at the start. The big clock comes first: dirtying it runs a program,
// and a run starts the run state afresh.
struct Singleton {
  const char* name;
  void (*dirty)();
  bool (*fresh)();
};
// A new piece of process-wide state needs an entry here, and every test below then covers it. The
// lambdas must capture nothing to convert to plain function pointers, so what they share goes
// through globals.
const Singleton kSingletons[] = {
    {"the big clock",
     [] {
       terminal::ScriptedBackend backend;
       // Time in hundredths of a second: 4,320,000 for 12 hours, 204,000 for 34 minutes, 5,600 for
       // 56 seconds, plus 1, making 4,529,601.
       backend.set_clock(1, 12 * 360000 + 34 * 6000 + 56 * 100 + 1);
       runtime::run_program(backend, show_a_clock);
     },
     [] {
       const run::BigClockStorage& now = run::big_clock_storage();
       const run::BigClockStorage fresh;
       return now.CLOCK_ROW == 0 && now.CLOCK_COL == 0 && now.CLOCK_FG == 0 && now.CLOCK_BG == 0 &&
              now.TIME_TEXT == fresh.TIME_TEXT && now.POS == 0 &&
              now.CLOCK_LINE(1) == fresh.CLOCK_LINE(1) &&
              now.CLOCK_LINE(2) == fresh.CLOCK_LINE(2) && now.CLOCK_LINE(3) == fresh.CLOCK_LINE(3);
     }},
    {"the record files: their options, last error and buffers",
     [] {
       use_files(fast_files(&g_watched));
       // The open fails in the caller's empty temporary directory, and that failure is what leaves
       // a last error behind.
       records::SITEINFO_FILE().open();  // there is none
       records::ZEN.ITEM = 7;
       records::ZEN.COMMENTS = "left behind";
       records::SIT.COMPANY = "Left Behind Inc.";
     },
     [] {
       // Looked at before the open below, which may itself set an error.
       if (records::error_code() != 0 || !blank(records::ZEN) || !blank(records::SIT)) {
         return false;
       }
       // The options cannot be read back, so an open tells them apart: with the default file
       // system the count stays put, while with the watched one it goes up by one. Only the
       // difference matters, as the count is never set back to 0.
       const int before = g_watched.opens;
       records::ZENTORY_FILE().open();
       return g_watched.opens == before;
     }},
    {"the fatal report", [] { records::set_fatal_report(dirty_report); },
     [] { return records::fatal_report() == runtime::fatal_error_while_running; }},
    {"ACTION", [] { records::ACTION = 5; }, [] { return records::ACTION == 0; }},
    {"FORM_MESSAGE", [] { records::FORM_MESSAGE = "CREATES DUPLICATE KEY"; },
     [] { return records::FORM_MESSAGE.blank(); }},
    {"RPT_PAGE and RPT_LINE",
     [] {
       reports::RPT_PAGE = 3;
       reports::RPT_LINE = 40;
     },
     [] { return reports::RPT_PAGE == 0 && reports::RPT_LINE == 0; }},
    {"the order menu's Exit", [] { info::set_order_menu_exit(dirty_procedure); },
     [] { return info::order_menu_exit() == run::ENDIT; }},
    {"the screen layer",
     [] {
       auto& layer = screen_engine::open_screens::layer();
       layer.screens.push_back(std::make_unique<screen_engine::open_screens::OpenScreen>());
       layer.key_map.emplace_back('a', 'b');
       layer.terminators.emplace_back(1, 2);
       layer.last_key = 'x';
       layer.chosen_entry = 3;
       layer.insert_mode = true;
       layer.returned_keys.push_back('y');
     },
     [] {
       const auto& layer = screen_engine::open_screens::layer();
       return layer.screens.empty() && layer.key_map.empty() && layer.terminators.empty() &&
              layer.last_key == 0 && layer.chosen_entry == 0 && !layer.insert_mode &&
              layer.returned_keys.empty();
     }},
    {"the run state",
     [] {
       runtime::set_colour_override(14, 1);
       runtime::set_help_file("LEFT.HLP");
       runtime::display().put_text(1, 1, "left behind", 0x1E);
     },
     [] {
       return !runtime::colour_override() && runtime::help_file().empty() &&
              runtime::display() == terminal::CellScreen{} && !runtime::program_running();
     }},
    {"the termination handlers", [] { runtime::on_termination(dirty_handler); },
     [] {
       // An earlier probe may have left the flag true, which would make a forgotten handler look
       // registered.
       g_handler_ran = false;
       runtime::run_termination_handlers();
       return !g_handler_ran;
     }},
    {"the termination hook", [] { terminal::set_termination_hook(dirty_procedure); },
     [] { return terminal::termination_hook() == nullptr; }},
};

// Needs a DataDirectory made by the caller, since one entry opens a record file in the current
// directory.
void dirty_every_singleton() {
  for (const Singleton& s : kSingletons) s.dirty();
}

// Expectations rather than assertions, so one run names every singleton that was missed. The
// probes are not passive: they open a record file and run the termination handlers.
void expect_every_singleton_fresh() {
  for (const Singleton& s : kSingletons) EXPECT_TRUE(s.fresh()) << s.name << " was left as it was";
}

TEST(FreshProgramState, PutsBackEverySingleton) {
  DataDirectory directory("zentory-fresh-");
  dirty_every_singleton();
  // Shows that each probe can fail. Without this, an entry whose dirtying changed nothing would
  // pass after the reset and prove nothing.
  for (const Singleton& s : kSingletons) ASSERT_FALSE(s.fresh()) << s.name << " was not changed";
  fresh_program_state();
  expect_every_singleton_fresh();
}

TEST(FreshProgramState, WiresTheLayersAsTheProgramDoes) {
  // Among the wiring: the handler that closes the files when a run ends.
  DataDirectory directory("zentory-fresh-");
  // The order of heights matters here: the run-time's reset (1) forgets the termination handlers,
  // and the run's reset (4) then connects the layers again. The other way round, the closing
  // handler would be lost.
  fresh_program_state();
  records::ZENTORY_FILE().create();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  terminal::ScriptedBackend backend;
  // The program does nothing and create() left the file open, so finding it closed afterwards must
  // come from the end of the run.
  EXPECT_EQ(runtime::run_program(backend, [] {}), runtime::kExitNormal);
  EXPECT_FALSE(records::ZENTORY_FILE().is_open());
}

// Two tests run one after the other in a process of their own (below): the first leaves
// every singleton changed, the second finds them all as at the start. Registered only
// there, so that they run in that order and nowhere else.
constexpr const char* kOrderVariable = "ZENTORY_FRESH_STATE_ORDER";

// Derives from Test directly, without the TEST macro, so that one class can serve as both tests
// and be registered at run time.
class LeftBehind : public ::testing::Test {
 public:
  explicit LeftBehind(bool leave) : leave_(leave) {}
  void TestBody() override {
    DataDirectory directory("zentory-fresh-");
    if (leave_) {
      dirty_every_singleton();
    } else {
      expect_every_singleton_fresh();
    }
  }

 private:
  bool leave_;
};

// The variable exists for its initialiser, which registers the tests during static initialisation,
// before the tests' main runs them.
[[maybe_unused]] const bool kOrderRegistered = [] {
  // Only the presence of the variable counts, not its value. An ordinary run returns here and
  // never lists the two tests.
  if (::getenv(kOrderVariable) == nullptr) return false;
  // Google Test runs a suite in the order of registration by default, so the test that leaves
  // changes has to be registered first.
  for (const bool leave : {true, false}) {
    ::testing::RegisterTest("FreshStateOrder", leave ? "LeavesEverythingChanged" : "FindsItFresh",
                            nullptr, nullptr, __FILE__, __LINE__,
                            [leave] { return new LeftBehind(leave); });
  }
  return true;
}();

TEST(FreshProgramState, EveryTestOfABinaryStartsFromIt) {
  // Resolved in this process, because inside the shell that popen starts /proc/self would mean
  // another program.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The assignment in front of the command sets the variable for the child alone. The filter keeps
  // the child from running this test again and starting children of its own; 2>&1 brings its error
  // output into the failure messages.
  const std::string command =
      std::string(kOrderVariable) + "=1 '" + self + "' --gtest_filter='FreshStateOrder.*' 2>&1";
  std::FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  std::array<char, 4096> buffer;
  // Reads until the child closes its output. Closing the pipe sooner could end the child with
  // SIGPIPE in the middle of a test.
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), child)) {
    output.append(buffer.data(), n);
  }
  const int status = ::pclose(child);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // The exit status alone is not enough, since a filter that matches nothing can also end with 0.
  // The count proves that both tests were registered and ran.
  EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << output;
}

}  // namespace
}  // namespace zentory::testing
