// files_vs_sqlite <records> [rounds]: the keyed-file manager against SQLite on the same
// generated inventory. Every phase of each side runs in a fresh process (this program
// started again), so each side's peak memory is its own.
//
// One moment of a busy machine can halve or double a single timing, so the whole sequence
// of phases runs in rounds (at least five, on fresh files each round), and within a round
// each phase runs ours, then theirs, then the next phase: both sides of a ratio see the
// same moment. Each ROW gives the medians of the rounds and the spread of the ratio:
//   ROW <name> ours_s=<median s> sqlite_s=<median s> ratio=<median of the rounds' ratios>
//       rounds=<n> ratio_min=<lowest> ratio_max=<highest>
// then the peak resident size of our scans and of our bulk load (one batch), the highest
// of the rounds, and the syncs per durable change.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"

namespace zentory::bench {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double seconds_since(std::int64_t start_ns) {
  return static_cast<double>(now_ns() - start_ns) / 1e9;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

namespace {

// Runs one phase of one side in a child process and collects its figures.
Figures run_child(const char* self, const std::string& side, const std::string& phase,
                  const Settings& s) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child < 0) std::exit(1);
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const std::string records = std::to_string(s.records);
    execl(self, self, "--phase", side.c_str(), phase.c_str(), s.directory.c_str(), records.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed\n", side.c_str(), phase.c_str());
    std::exit(1);
  }
  Figures figures;
  std::istringstream in(text);
  std::string name;
  double value;
  while (in >> name >> value) figures[name] = value;
  return figures;
}

constexpr int kLeastRounds = 5;

// The figures of every round, one map a round.
using Rounds = std::vector<Figures>;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A row compares figure `a` of our rounds with figure `b` of the yardstick's rounds (the
// floor is one of ours), round by round.
void row(const char* label, const std::string& name, const Rounds& ours_rounds,
         const std::string& a, const Rounds& base_rounds, const std::string& b) {
  std::vector<double> ours, base, ratios;
  for (std::size_t r = 0; r < ours_rounds.size(); ++r) {
    const double x = ours_rounds[r].at(a);
    const double y = base_rounds[r].at(b);
    ours.push_back(x);
    base.push_back(y);
    ratios.push_back(y > 0 ? x / y : 0.0);
  }
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("ROW %s ours_s=%.4f %s=%.4f ratio=%.3f rounds=%zu ratio_min=%.3f ratio_max=%.3f\n",
              name.c_str(), median(ours), label, median(base), median(ratios), ratios.size(), *low,
              *high);
}

void row(const std::string& name, const Rounds& ours, const Rounds& theirs) {
  row("sqlite_s", name, ours, name, theirs, name);
}

double highest(const Rounds& rounds, const std::string& name) {
  double most = 0;
  for (const Figures& figures : rounds) most = std::max(most, figures.at(name));
  return most;
}

}  // namespace
}  // namespace zentory::bench

int main(int argc, char** argv) {
  using namespace zentory::bench;
  if (argc == 6 && std::string(argv[1]) == "--phase") {
    const Settings s{argv[4], std::atoll(argv[5])};
    const Figures figures =
        std::string(argv[2]) == "ours" ? run_ours(argv[3], s) : run_theirs(argv[3], s);
    for (const auto& [name, value] : figures) std::printf("%s %.9g\n", name.c_str(), value);
    return 0;
  }
  const int rounds = argc == 3 ? std::atoi(argv[2]) : kLeastRounds;
  if (argc < 2 || argc > 3 || std::atoll(argv[1]) <= kDurableAdds + kDeletes ||
      rounds < kLeastRounds) {
    std::fprintf(stderr, "usage: %s <records, more than %d> [rounds, at least %d]\n", argv[0],
                 kDurableAdds + kDeletes, kLeastRounds);
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/files-vs-sqlite-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const Settings s{pattern, std::atoll(argv[1])};
  const char* self = "/proc/self/exe";
  std::string exe = std::filesystem::read_symlink(self).string();

  Rounds ours(static_cast<std::size_t>(rounds));
  Rounds theirs(static_cast<std::size_t>(rounds));
  std::error_code ignored;
  for (int r = 0; r < rounds; ++r) {
    // Each round loads its own inventory: the changing phases of the last one are gone.
    std::filesystem::remove_all(s.directory, ignored);
    std::filesystem::create_directories(s.directory);
    for (const char* phase : {"load", "scan", "locate", "put", "delete", "rebuild"}) {
      ours[static_cast<std::size_t>(r)].merge(run_child(exe.c_str(), "ours", phase, s));
      theirs[static_cast<std::size_t>(r)].merge(run_child(exe.c_str(), "sqlite", phase, s));
    }
  }
  row("bulk_add", ours, theirs);
  row("durable_add", ours, theirs);
  row("floor_s", "durable_add_vs_floor", ours, "durable_add", ours, "durable_floor");
  for (const std::string& key : kKeyNames) row("scan_" + key, ours, theirs);
  row("locate", ours, theirs);
  row("put_key_change", ours, theirs);
  row("delete", ours, theirs);
  row("rebuild", ours, theirs);
  std::printf("RSS_MB peak=%.1f\n", highest(ours, "rss_mb"));
  std::printf("RSS_MB bulk_load_peak=%.1f\n", highest(ours, "load_rss_mb"));
  std::printf("SYNCS_PER_CHANGE %.3f\n", highest(ours, "syncs_per_change"));
  std::filesystem::remove_all(s.directory, ignored);
  return 0;
}
