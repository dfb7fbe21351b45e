// Figures of the listing by item number over a full inventory (32,767 generated items, a
// third of them with three note lines), printed to a file through ZENTORY_PRINTER:
//   ours_s      from the confirmed printer warning to the listing's return
//   raw_write_s the same number of bytes written to a fresh file with one write() per
//               64 KiB, opened and closed
//   ratio       ours_s / raw_write_s
//   read_s      reading the items in the same order without printing anything: the part
//               of ours_s that is the keyed file's
// In-process on a backend that shows nothing and answers the warning with Enter.
//
// A busy machine can halve or double one timing, so the figures come from rounds (at
// least five) of listing, raw write and reading, interleaved so that both sides of a
// ratio see the same moment, after one untimed listing that brings the files' pages into
// memory. Each figure is the median of the rounds; the ratios are taken round by round.
// Prints
//   "ROW listing_full ours_s=<n> raw_write_s=<n> ratio=<n> bytes=<n> rounds=<n>
//        ratio_min=<n> ratio_max=<n>",
//   "ROW listing_reads_only read_s=<n> share_of_ours=<n> rounds=<n> ratio_min=<n>
//        ratio_max=<n>" (the share's spread) and "RSS_MB peak=<m>".
// Usage: listing_bench [rounds]   (runs in a fresh folder under $TMPDIR or /tmp)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/conversions.h"
#include "platform/files/keyed_file.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "reports/listings.h"
#include "run/connections.h"

namespace {

using namespace zentory;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 32767;
constexpr std::size_t kRawChunk = 64 * 1024;
constexpr int kLeastRounds = 5;

// Enter for the printer warning, then no key ever: the listing's key checks find none.
class QuietBackend final : public terminal::Backend {
 public:
  void present(const terminal::CellScreen&) override {}
  int peek_key(int) override { return answered_ ? terminal::kNoKey : terminal::kEnter; }
  int read_key() override {
    if (answered_) std::abort();  // nothing but the warning may wait for a key
    answered_ = true;
    return terminal::kEnter;
  }
  void beep() override {}
  std::int32_t today() override { return 70194; }
  std::int32_t time_of_day() override { return 1; }

 private:
  bool answered_ = false;
};

void fail(const char* what) {
  std::fprintf(stderr, "listing_bench: %s: %s\n", what, records::error_text().c_str());
  std::exit(1);
}

// Items 1..n, every field filled in, every third with three note lines; loaded without
// syncing.
void generate(int n) {
  files::FileOptions bulk;
  bulk.durable = false;
  records::reset_files(bulk);
  auto& file = records::ZENTORY_FILE();
  file.create();
  if (records::error_code() != 0) fail("create");
  for (int i = 1; i <= n; ++i) {
    const std::string tag = data::integer_to_text(i);
    file.clear();
    auto& z = records::ZEN;
    z.ITEM = static_cast<std::int16_t>(i);
    z.PRODUCT = "Generated Product Name " + tag;
    z.VERSION = "1." + data::integer_to_text(i % 10);
    z.PUB = "Publisher " + data::integer_to_text(i % 97);
    z.SERIAL = "SN-" + tag;
    z.NUM_USERS = static_cast<std::uint8_t>(i % 50);
    z.REG_TO = i % 4 == 0 ? "" : "Department " + data::integer_to_text(i % 13);
    z.ACQUIRED = 70000 + i % 2000;
    z.UPGRADED = i % 2 == 0 ? 72000 + i % 500 : 0;
    z.WHEREINS = "Office " + data::integer_to_text(i % 53);
    z.WHERESTO = "Shelf " + data::integer_to_text(i % 31);
    if (i % 3 == 0) {
      std::string memo;
      for (int line = 1; line <= 3; ++line) {
        memo += (std::string("Note line ") + data::integer_to_text(line) + " of item " + tag +
                 std::string(70, ' '))
                    .substr(0, 70);
      }
      z.COMMENTS = memo;
    }
    file.add();
    if (records::error_code() != 0) fail("add");
  }
  file.close();
  records::SIT.COMPANY = "Benchmark Site";
  records::SIT.ADDRESS_1 = "1 Main Street";
  records::SIT.CITY = "Springfield";
  records::SIT.STATE = "IL";
  records::SIT.ZIP = "62701-0000";
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double listing_once(const std::string& out) {
  std::filesystem::remove(out);
  ::setenv("ZENTORY_PRINTER", out.c_str(), 1);
  QuietBackend backend;
  Clock::time_point start;
  static Clock::time_point* started = nullptr;
  started = &start;
  runtime::run_program(backend, [] {
    *started = Clock::now();
    reports::RPT_ITEM();
  });
  return seconds_since(start);
}

// Reading every item in item-number order, as the listing does, without printing: what
// the keyed file alone costs.
double read_once() {
  QuietBackend backend;
  static double elapsed = 0;
  runtime::run_program(backend, [] {
    const auto start = Clock::now();
    records::ZENTORY_FILE().read_in_order(records::BY_ITEM, [] { return true; });
    elapsed = seconds_since(start);
  });
  return elapsed;
}

double raw_once(const std::string& out, std::size_t bytes) {
  static const std::vector<char> chunk(kRawChunk, 'x');
  std::filesystem::remove(out);
  const auto start = Clock::now();
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) fail("open raw file");
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, kRawChunk);
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) fail("raw write");
    left -= n;
  }
  ::close(fd);
  return seconds_since(start);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string spread(const std::vector<double>& ratios) {
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  char text[96];
  std::snprintf(text, sizeof text, "rounds=%zu ratio_min=%.2f ratio_max=%.2f", ratios.size(), *low,
                *high);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kLeastRounds;
  if (argc > 2 || rounds < kLeastRounds) {
    std::fprintf(stderr, "usage: %s [rounds, at least %d]\n", argv[0], kLeastRounds);
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") /
                   ("zentory-listing-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  zentory::run::connect_layers();  // the files close when each run ends, as in the program

  generate(kItems);
  const std::string listing_file = (dir / "listing.prn").string();
  const std::string raw_file = (dir / "raw.prn").string();
  listing_once(listing_file);
  const std::size_t bytes = std::filesystem::file_size(listing_file);
  std::vector<double> ours, raw, reading, ratios, shares;
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(listing_once(listing_file));
    raw.push_back(raw_once(raw_file, bytes));
    reading.push_back(read_once());
    ratios.push_back(ours.back() / raw.back());
    shares.push_back(reading.back() / ours.back());
  }

  std::printf("ROW listing_full ours_s=%.4f raw_write_s=%.4f ratio=%.2f bytes=%zu %s\n",
              median(ours), median(raw), median(ratios), bytes, spread(ratios).c_str());
  std::printf("ROW listing_reads_only read_s=%.4f share_of_ours=%.2f %s\n", median(reading),
              median(shares), spread(shares).c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("RSS_MB peak=%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);

  records::reset_files();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  return 0;
}
