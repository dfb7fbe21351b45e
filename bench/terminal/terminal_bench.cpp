// Bytes the real renderer sends for typical screen changes, and the CPU an idle key
// wait uses. Runs the terminal backend on a pseudo-terminal and counts what arrives.
//   terminal_bench [--term TYPE] [--idle-seconds N]
// Prints ROW <name> value=<n> unit=<unit> lines.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/cell_screen.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal_backend.h"

namespace {

using namespace zentory::terminal;

constexpr std::uint8_t kLightGreyOnBlue = 0x17;
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr std::uint8_t kBlackOnLightGrey = 0x70;
constexpr std::uint8_t kWhiteOnRed = 0x4F;
constexpr std::uint8_t kFrameVertical = 0xBA;
constexpr std::uint8_t kFrameHorizontal = 0xCD;

// Counts the bytes arriving on the master side, draining it continuously.
class ByteCounter {
 public:
  explicit ByteCounter(int master) : master_(master), thread_([this] { run(); }) {}
  ~ByteCounter() { stop(); }
  void stop() {
    if (stop_.exchange(true)) return;
    thread_.join();
  }
  // Bytes since the last call, once the output has been quiet for 50 ms.
  long take() {
    long seen = -1;
    for (int quiet = 0; quiet < 5;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const long now = count_.load();
      quiet = now == seen ? quiet + 1 : 0;
      seen = now;
    }
    return count_.exchange(0);
  }

 private:
  void run() {
    char buf[8192];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) count_ += n;
    }
  }
  int master_;
  std::atomic<bool> stop_{false};
  std::atomic<long> count_{0};
  std::thread thread_;
};

// A locate screen's shape: a frame, a title, a list panel of 15 rows by 76 columns.
CellScreen list_screen(int first_entry) {
  CellScreen s;
  s.fill(1, 1, kRows, kCols, Cell{' ', kLightGreyOnBlue});
  s.put_text(2, 30, "Locate by Item Number", kYellowOnBlue);
  for (int c = 1; c <= kCols; ++c) {
    s.set(1, c, Cell{kFrameHorizontal, kLightGreyOnBlue});
    s.set(24, c, Cell{kFrameHorizontal, kLightGreyOnBlue});
  }
  for (int r = 1; r <= 24; ++r) {
    s.set(r, 1, Cell{kFrameVertical, kLightGreyOnBlue});
    s.set(r, kCols, Cell{kFrameVertical, kLightGreyOnBlue});
  }
  s.fill(5, 3, 15, 76, Cell{' ', kBlackOnLightGrey});
  for (int i = 0; i < 15; ++i) {
    const int n = first_entry + i;
    char line[77];
    std::snprintf(line, sizeof line, "%6d  Product %-20d Publisher %-14d Ver %d.%02d", n, n * 7,
                  n * 13, n % 10, n % 100);
    s.put_text(5 + i, 3, line, kBlackOnLightGrey);
  }
  s.put_text(25, 1, " Ins Add  Del Delete  Enter Change  Esc Leave ", kWhiteOnRed);
  return s;
}

void row(const char* name, double value, const char* unit) {
  std::printf("ROW %s value=%g unit=%s\n", name, value, unit);
  std::fflush(stdout);
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const char* term = "xterm-256color";
  int idle_seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--term") == 0) term = argv[i + 1];
    if (std::strcmp(argv[i], "--idle-seconds") == 0) idle_seconds = std::atoi(argv[i + 1]);
  }
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = kCols;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  ByteCounter counter(master);
  TerminalOptions options;
  options.input_fd = slave;
  options.output_fd = slave;
  options.term = term;
  options.handle_signals = false;
  auto backend = make_terminal_backend(options);
  if (!backend) return 1;
  counter.take();

  CellScreen screen = list_screen(1);
  backend->present(screen);
  const long full = counter.take();
  row("full_redraw_bytes", static_cast<double>(full), "bytes");

  screen = list_screen(4);  // the list moved up by 3 entries
  backend->present(screen);
  const long scroll = counter.take();
  row("scroll_15x76_by_3_bytes", static_cast<double>(scroll), "bytes");
  row("scroll_share_of_full_redraw", static_cast<double>(scroll) / static_cast<double>(full),
      "ratio");

  screen.put_text(2, 60, "1234", kYellowOnBlue);
  backend->present(screen);
  row("one_field_4_chars_bytes", static_cast<double>(counter.take()), "bytes");

  // The worst case: every cell different from its neighbours, in colour and glyph.
  CellScreen dense;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const int i = (r - 1) * kCols + c;
      dense.set(r, c, Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i % 128)});
    }
  }
  backend->present(dense);
  row("full_redraw_dense_bytes", static_cast<double>(counter.take()), "bytes");

  counter.stop();  // its polling would be counted as the wait's CPU
  const double before = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(idle_seconds)) {
    backend->peek_key(100);  // waits of one second each
  }
  const double used = cpu_seconds() - before;
  row("idle_wait_cpu_seconds", used * 10.0 / idle_seconds, "s_per_10s");

  // A key check as a listing makes them, three for every item it prints: the unchanged
  // screen presented, then a look for a key that returns at once.
  constexpr int kChecks = 200000;
  const auto checks_start = std::chrono::steady_clock::now();
  for (int i = 0; i < kChecks; ++i) {
    backend->present(dense);
    if (backend->peek_key(0) != kNoKey) break;
  }
  const std::chrono::duration<double, std::micro> checks =
      std::chrono::steady_clock::now() - checks_start;
  row("key_check_us", checks.count() / kChecks, "us");
  backend.reset();
  close(slave);
  close(master);
  return 0;
}
