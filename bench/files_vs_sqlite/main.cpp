// files_vs_sqlite <records>: the keyed-file manager against SQLite on the same generated
// inventory. Every phase of each side runs in a fresh process (this program started
// again), so each side's peak memory is its own. Prints only
//   ROW <name> ours_s=<seconds> sqlite_s=<seconds> ratio=<ours/sqlite>
// lines, then the peak resident size of our scans and of our bulk load (one batch), and
// the syncs per durable change.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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

void row(const std::string& name, const Figures& ours, const Figures& theirs) {
  const double a = ours.at(name);
  const double b = theirs.at(name);
  std::printf("ROW %s ours_s=%.4f sqlite_s=%.4f ratio=%.3f\n", name.c_str(), a, b,
              b > 0 ? a / b : 0.0);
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
  if (argc != 2 || std::atoll(argv[1]) <= kDurableAdds + kDeletes) {
    std::fprintf(stderr, "usage: %s <records, more than %d>\n", argv[0], kDurableAdds + kDeletes);
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/files-vs-sqlite-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const Settings s{pattern, std::atoll(argv[1])};
  const char* self = "/proc/self/exe";
  std::string exe = std::filesystem::read_symlink(self).string();

  Figures ours;
  Figures theirs;
  for (const char* phase : {"load", "scan", "locate", "put", "delete", "rebuild"}) {
    ours.merge(run_child(exe.c_str(), "ours", phase, s));
    theirs.merge(run_child(exe.c_str(), "sqlite", phase, s));
  }
  row("bulk_add", ours, theirs);
  row("durable_add", ours, theirs);
  std::printf("ROW durable_add_vs_floor ours_s=%.4f floor_s=%.4f ratio=%.3f\n",
              ours.at("durable_add"), ours.at("durable_floor"),
              ours.at("durable_add") / ours.at("durable_floor"));
  for (const std::string& key : kKeyNames) row("scan_" + key, ours, theirs);
  row("locate", ours, theirs);
  row("put_key_change", ours, theirs);
  row("delete", ours, theirs);
  row("rebuild", ours, theirs);
  std::printf("RSS_MB peak=%.1f\n", ours.at("rss_mb"));
  std::printf("RSS_MB bulk_load_peak=%.1f\n", ours.at("load_rss_mb"));
  std::printf("SYNCS_PER_CHANGE %.3f\n", ours.at("syncs_per_change"));
  std::error_code ignored;
  std::filesystem::remove_all(s.directory, ignored);
  return 0;
}
