// Figures of the locate screens on a full inventory, in-process on the scripted backend
// with its virtual clock (waits cost no wall time):
//   locator    from the end of the locator's half-second wait to the redrawn page
//   page_down  from PgDn to the redrawn page
//   last_page  from Ctrl-PgDn to the last page
//   save       from Ctrl-Enter on the item form (a change, synced) to the list redrawn
// A figure runs from the event to the moment the program hands the finished screen to
// the backend before it waits for the next key. Medians over 1,000 repetitions, for
// 1,000 and 32,767 generated items.
//
// Prints "ROW <name> items=<n> median_ms=<m>" per figure and "RSS_MB peak=<m>".
// Usage: locate_bench [repetitions]   (runs in a fresh folder under $TMPDIR or /tmp)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/conversions.h"
#include "inventory_screens/locate_screen.h"
#include "platform/files/keyed_file.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"
#include "records/files.h"
#include "run/connections.h"
#include "screen_engine/screen.h"

namespace {

using namespace zentory;
using namespace zentory::terminal;
using Clock = std::chrono::steady_clock;

// Keys and the clock from a scripted backend; frames are not kept (they would swamp the
// resident size). Times each event up to the last present before the next key wait.
class TimingBackend final : public Backend {
 public:
  explicit TimingBackend(ScriptedBackend& script) : script_(script) {}

  void present(const CellScreen&) override { last_present_ = Clock::now(); }
  int peek_key(int timeout) override {
    if (timeout > 0) finish();
    const int key = script_.peek_key(timeout);
    if (timeout > 0 && key == kNoKey) begin("locator");  // the locator's wait ran out
    return key;
  }
  int read_key() override {
    finish();
    const int key = script_.read_key();
    if (key == kPgDn) begin("page_down");
    if (key == kCtrlPgDn) begin("last_page");
    if (key == kCtrlEnter) begin("save");  // only used on the item form
    return key;
  }
  void beep() override {}
  std::int32_t today() override { return script_.today(); }
  std::int32_t time_of_day() override { return script_.time_of_day(); }

  const std::map<std::string, std::vector<double>>& samples() const { return samples_; }

 private:
  void begin(const char* name) {
    name_ = name;
    started_ = Clock::now();
  }
  void finish() {
    if (!started_) return;
    const auto end = std::max(last_present_, *started_);
    samples_[name_].push_back(std::chrono::duration<double, std::milli>(end - *started_).count());
    started_.reset();
  }

  ScriptedBackend& script_;
  Clock::time_point last_present_{};
  std::optional<Clock::time_point> started_;
  std::string name_;
  std::map<std::string, std::vector<double>> samples_;
};

void fail(const char* what) {
  std::fprintf(stderr, "locate_bench: %s: %s\n", what, records::error_text().c_str());
  std::exit(1);
}

// Items 1..n with every key field filled in, loaded without syncing.
void generate(int n) {
  files::FileOptions bulk;
  bulk.durable = false;
  records::reset_files(bulk);
  auto& file = records::ZENTORY_FILE();
  file.create();
  if (records::error_code() != 0) fail("create");
  std::mt19937 random(12345);
  for (int i = 1; i <= n; ++i) {
    file.clear();
    records::ZEN.ITEM = static_cast<std::int16_t>(i);
    const std::string tag = data::integer_to_text(random() % 100000);
    records::ZEN.PRODUCT = "Product " + tag;
    records::ZEN.VERSION = "1." + data::integer_to_text(i % 10);
    records::ZEN.PUB = "Publisher " + data::integer_to_text(i % 97);
    records::ZEN.SERIAL = "SN-" + data::integer_to_text(i);
    records::ZEN.WHEREINS = "Office " + data::integer_to_text(i % 53);
    records::ZEN.WHERESTO = "Shelf " + data::integer_to_text(i % 31);
    records::ZEN.COMMENTS = "Generated item " + data::integer_to_text(i);
    file.add();
    if (records::error_code() != 0) fail("add");
  }
  file.close();
  records::reset_files();  // the program's own, durable files
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void measure(int items, int repetitions) {
  generate(items);
  ScriptedBackend script;
  std::mt19937 random(static_cast<unsigned>(items));
  // Item numbers the 4-character locator can reach, leaving room below for a PgDn.
  std::uniform_int_distribution<int> target(1, std::max(1, std::min(items, 9999) - 10));
  for (int r = 0; r < repetitions; ++r) {
    script.type(data::integer_to_text(target(random))).pause(60);  // locator
    script.key(kPgDn);
    script.key(kCtrlPgDn);
    script.key(kCtrlPgUp);
  }
  for (int r = 0; r < repetitions; ++r) {
    script.type(data::integer_to_text(target(random))).pause(60);
    script.key(kEnter);      // change the item under the bar
    script.type("Z");        // into its product name
    script.key(kCtrlEnter);  // save
  }
  script.key(kCtrlEsc);
  TimingBackend timing(script);
  runtime::run_program(timing, inventory_screens::SHO_ITEM);

  for (const char* name : {"locator", "page_down", "last_page", "save"}) {
    const auto it = timing.samples().find(name);
    const std::size_t count = it == timing.samples().end() ? 0 : it->second.size();
    std::printf("ROW %s items=%d median_ms=%.4f\n", name, items, count ? median(it->second) : 0.0);
    std::fprintf(stderr, "%s at %d items: %zu samples\n", name, items, count);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const char* tmp = std::getenv("TMPDIR");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") /
                   ("zentory-locate-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  zentory::run::connect_layers();  // the files close when each run ends, as in the program

  for (int items : {1000, 32767}) {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    measure(items, repetitions);
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("RSS_MB peak=%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);

  records::reset_files();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  return 0;
}
