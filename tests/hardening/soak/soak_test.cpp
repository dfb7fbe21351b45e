// The whole program, from its entry procedure, under a long seeded stream of random
// keys weighted toward the keys the screens take, restarted whenever it ends. After
// every run: a normal end or the end of its keys, no key that made the program work
// without bound, and files whose keys hold exactly the data file's records.
//
// Two data sets: items like a user's, and files of hostile data. In ./test.sh the two
// run about 20 seconds per build together, on a fixed seed. Longer (each), or on
// another stream:  ZENTORY_SOAK_SEED=7 ZENTORY_SOAK_SECONDS=600 soak_tests
// A failure names its seed and run; the same seed fails the same way again (the
// stream and the clock come from the seed alone; ZENTORY_SOAK_RUNS=<n> stops after
// n runs instead of a time).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/printer/printer_test_support.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"
#include "support/data_directory.h"
#include "support/data_files.h"
#include "support/faulty_file_system.h"
#include "support/hostile_records.h"
#include "support/metered_backend.h"
#include "support/program_run.h"
#include "support/screen_dump.h"

namespace zentory::hardening {
namespace {

using namespace terminal;
using Rng = std::mt19937_64;

constexpr int kItems = 300;
constexpr int kKeysPerRun = 2500;
constexpr std::uint64_t kDefaultSeed = 20240101;
constexpr double kDefaultSeconds = 20;

struct Settings {
  std::uint64_t seed = kDefaultSeed;
  double seconds = kDefaultSeconds;
  long runs = 0;  // 0: until the time is up
};

// `seconds`: this test's share of the default time.
Settings settings_from_environment(double seconds) {
  Settings s;
  s.seconds = seconds;
  if (const char* v = std::getenv("ZENTORY_SOAK_SEED")) s.seed = std::strtoull(v, nullptr, 10);
  if (const char* v = std::getenv("ZENTORY_SOAK_SECONDS")) s.seconds = std::strtod(v, nullptr);
  if (const char* v = std::getenv("ZENTORY_SOAK_RUNS")) s.runs = std::strtol(v, nullptr, 10);
  return s;
}

// What one key of the stream may be, and how often, relative to the others.
struct KeyClass {
  int weight;
  void (*add)(Rng&, ScriptedBackend&);
};

int pick(Rng& rng, int n) {
  return static_cast<int>(rng() % static_cast<std::uint64_t>(n));
}

void one_of(Rng& rng, ScriptedBackend& s, std::initializer_list<int> keys) {
  s.key(*(keys.begin() + pick(rng, static_cast<int>(keys.size()))));
}

const std::vector<KeyClass>& key_classes() {
  static const std::vector<KeyClass> kClasses = {
      // A burst of text: letters, digits, blanks and the odd PC character.
      {30,
       [](Rng& rng, ScriptedBackend& s) {
         static const std::string kPlain =
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789   .-/,()";
         for (int n = 1 + pick(rng, 8); n > 0; --n) {
           if (pick(rng, 20) == 0) {
             s.key(128 + pick(rng, 127));  // 128..254
           } else {
             s.key(static_cast<unsigned char>(
                 kPlain[static_cast<std::size_t>(pick(rng, static_cast<int>(kPlain.size())))]));
           }
         }
       }},
      // The menus' hot keys.
      {6,
       [](Rng& rng, ScriptedBackend& s) {
         one_of(rng, s, {'1', '2', '3', '4', '5', '6', 'X', 'x', 'P', 'A', 'E'});
       }},
      {14, [](Rng&, ScriptedBackend& s) { s.key(kEnter); }},
      {5, [](Rng&, ScriptedBackend& s) { s.key(kEsc); }},
      {14,
       [](Rng& rng, ScriptedBackend& s) {
         one_of(rng, s, {kUp, kDown, kDown, kLeft, kRight});
       }},
      {5,
       [](Rng& rng, ScriptedBackend& s) {
         one_of(rng, s, {kPgUp, kPgDn, kPgDn, kCtrlPgUp, kCtrlPgDn});
       }},
      {4, [](Rng&, ScriptedBackend& s) { s.key(kIns); }},
      {3, [](Rng&, ScriptedBackend& s) { s.key(kDel); }},
      {5, [](Rng&, ScriptedBackend& s) { s.key(kCtrlEnter); }},
      {2, [](Rng&, ScriptedBackend& s) { s.key(kCtrlEsc); }},
      {2, [](Rng&, ScriptedBackend& s) { s.key(kF1); }},
      {2, [](Rng&, ScriptedBackend& s) { s.key(kF9); }},
      {4, [](Rng&, ScriptedBackend& s) { s.key(kBackspace); }},
      {3,
       [](Rng& rng, ScriptedBackend& s) {
         one_of(rng, s,
                {kTab, kShiftTab, kHome, kEnd, kCtrlHome, kCtrlEnd, kCtrlLeft, kCtrlRight,
                 kCtrlBackspace, kShiftEnter, kShiftEsc, kF10, kShiftF1});
       }},
      {1, [](Rng&, ScriptedBackend& s) { s.key(kCtrlBreak); }},
      // A pause: a locator's half second runs out, the clock moves on.
      {2, [](Rng& rng, ScriptedBackend& s) { s.pause(20 + pick(rng, 100)); }},
  };
  return kClasses;
}

void add_random_keys(Rng& rng, ScriptedBackend& s, int count) {
  const auto& classes = key_classes();
  int total = 0;
  for (const auto& c : classes) total += c.weight;
  for (int i = 0; i < count; ++i) {
    int at = pick(rng, total);
    for (const auto& c : classes) {
      if (at < c.weight) {
        c.add(rng, s);
        break;
      }
      at -= c.weight;
    }
  }
}

// The most a single key may cost. The heaviest key starts a listing, which reads every
// item once and looks for Ctrl-Esc after every block it prints (a poll and a present
// each, up to four blocks an item). Anything far beyond reads the file again and again
// or loops.
WorkLimits limits_for(int items) {
  WorkLimits limits;
  limits.presents = 4 * items + 400;
  limits.polls = 4 * items + 4000;
  limits.file_calls = static_cast<std::uint64_t>(60 * items + 4000);
  return limits;
}

// What the disk does under the stream.
enum class Disk {
  kSound,
  // Full now and then: before any key, one time in kFlipOdds, the disk fills up or
  // finds room again. Saves fail with the stop prompt; what the stream saved stays.
  kFillingUp,
};
constexpr int kFlipOdds = 150;

// Runs the stream on the files already in `dir` until the settings say stop. The items
// the files held before keep their numbers; the stream's own are numbered 1 and up.
void soak(const Settings& settings, DataDirectory& dir, const char* label,
          Disk disk = Disk::kSound) {
  dir.copy_help_file();
  const std::string printer = (dir / "PRINTER.OUT").string();
  // Put back however the soak ends: a failed assertion returns from here at once.
  printer::testing::PrinterVariable printer_variable;
  printer_variable.set(printer);

  const Audit seeded = audit_files();
  ASSERT_TRUE(seeded.problems.empty()) << ::testing::PrintToString(seeded.problems);
  const std::vector<int> seeded_items = items_of(seeded);
  Rng rng(settings.seed);
  FaultyFileSystem counting;  // counts the calls, and fills up when asked to
  files::FileOptions options;
  options.file_system = &counting;

  const auto started = std::chrono::steady_clock::now();
  auto time_is_up = [&] {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    return elapsed.count() >= settings.seconds;
  };
  long keys = 0, normal_ends = 0;
  bool counting_full = false;
  Audit last = seeded;
  KeyWork heaviest;
  int runs = 0;
  for (; settings.runs > 0 ? runs < settings.runs : !time_is_up(); ++runs) {
    const std::string where = std::string(label) + ", seed " + std::to_string(settings.seed) +
                              ", run " + std::to_string(runs) +
                              " (ZENTORY_SOAK_SEED=" + std::to_string(settings.seed) +
                              " ZENTORY_SOAK_RUNS=" + std::to_string(runs + 1) + " reproduces it)";
    ScriptedBackend script;
    // Any day from 1990 to 2040, any time of day.
    script.set_clock(69397 + pick(rng, 18262), 1 + pick(rng, 8'640'000));
    add_random_keys(rng, script, kKeysPerRun);
    // The stream adds items as it goes: a listing's bound grows with the file.
    MeteredBackend metered(script, limits_for(std::max(kItems, static_cast<int>(last.items))),
                           [&] { return counting.calls(); });
    metered.keep_frames(false);
    if (disk == Disk::kFillingUp) {
      metered.on_key([&](long) {
        if (pick(rng, kFlipOdds) == 0) counting.set_full(counting_full = !counting_full);
      });
    }
    if (const char* v = std::getenv("ZENTORY_SOAK_TRACE_RUN");
        v != nullptr && std::atoi(v) == runs) {
      metered.trace(true, std::getenv("ZENTORY_SOAK_TRACE_SCREENS") != nullptr);
    }

    const int code = run_zentory(metered, options);
    metered.finish();
    if (std::getenv("ZENTORY_SOAK_VERBOSE") != nullptr) {
      std::printf("run %d: exit %d, %ld keys read, %zu left\n", runs, code, metered.keys_read(),
                  script.keys_left());
    }
    keys += metered.keys_read();
    if (code == runtime::kExitNormal) ++normal_ends;
    if (metered.heaviest().file_calls + metered.heaviest().presents >
        heaviest.file_calls + heaviest.presents) {
      heaviest = metered.heaviest();
    }

    // On a full disk a write that fails halfway is the run-time's fatal report; after
    // the closing pages have begun (in ENDIT's close, say) it ends the program with 255.
    const bool fatal_allowed = disk == Disk::kFillingUp && code == runtime::kExitFatal;
    ASSERT_TRUE(code == runtime::kExitNormal || code == runtime::kExitScriptEnded || fatal_allowed)
        << where << ": exit code " << code << "; last keys " << metered.recent_keys() << "\n"
        << dump(metered.last_frame());
    ASSERT_FALSE(metered.ran_away())
        << where << ": a key without end, " << describe(metered.over_limit().back())
        << "; last keys " << metered.recent_keys() << "\n"
        << dump(metered.last_frame());
    ASSERT_TRUE(metered.over_limit().empty())
        << where << ": " << describe(metered.over_limit().front()) << "; last keys "
        << metered.recent_keys() << "\n"
        << dump(metered.over_limit().front().screen);

    // A close on a full disk may leave the keys to be rebuilt; the next start does that.
    counting.set_full(counting_full = false);
    const Audit audit = audit_files(/*rebuild=*/disk == Disk::kFillingUp);
    if (disk == Disk::kSound) {
      ASSERT_EQ(audit.inventory_open, 0) << where << ": the files were not closed cleanly";
      ASSERT_EQ(audit.site_open, 0) << where;
    }
    ASSERT_TRUE(audit.problems.empty())
        << where << ": " << ::testing::PrintToString(audit.problems);
    // Items the program numbered itself are numbered 1 and up.
    for (int item : items_of(audit)) {
      if (!std::binary_search(seeded_items.begin(), seeded_items.end(), item)) {
        ASSERT_GE(item, 1) << where;
      }
    }
    ASSERT_FALSE(dir.exists("ZENTORY.BLD")) << where << ": a rebuild found repeated item numbers";
    std::filesystem::remove(printer);
    last = audit;
  }
  // How far the stream got: records added, changed or deleted since the seeding.
  int differ = 0;
  for (const auto& [pointer, raw] : last.records) {
    const auto it = seeded.records.find(pointer);
    if (it == seeded.records.end() || it->second.bytes != raw.bytes ||
        it->second.memo != raw.memo) {
      ++differ;
    }
  }
  std::printf(
      "soak (%s): seed %llu, %d runs (%ld ended normally), %ld keys; %d items at the end, %d "
      "of them added or changed; heaviest key %s\n",
      label, static_cast<unsigned long long>(settings.seed), runs, normal_ends, keys, last.items,
      differ, describe(heaviest).c_str());
}

TEST(RandomKeySoak, TheWholeProgramSurvivesARandomKeyStreamAndKeepsItsFilesWhole) {
  const Settings settings = settings_from_environment(kDefaultSeconds * 0.5);
  DataDirectory dir;
  seed_inventory(kItems, static_cast<std::uint32_t>(settings.seed));
  seed_site();
  soak(settings, dir, "seeded items");
}

// The same stream over files holding every byte value in their texts and numbers past
// their limits: editing, locating and printing them at random.
TEST(RandomKeySoak, TheWholeProgramSurvivesARandomKeyStreamOnHostileData) {
  const Settings settings = settings_from_environment(kDefaultSeconds * 0.25);
  DataDirectory dir;
  write_raw_inventory(hostile_inventory());
  write_raw_site(hostile_site(static_cast<int>(settings.seed % 2)));
  soak(settings, dir, "hostile data");
}

// The same stream on a disk that fills up and empties again at random moments.
TEST(RandomKeySoak, TheWholeProgramSurvivesARandomKeyStreamOnADiskThatFillsUp) {
  const Settings settings = settings_from_environment(kDefaultSeconds * 0.25);
  DataDirectory dir;
  seed_inventory(kItems, static_cast<std::uint32_t>(settings.seed));
  seed_site();
  soak(settings, dir, "a disk that fills up", Disk::kFillingUp);
}

}  // namespace
}  // namespace zentory::hardening
