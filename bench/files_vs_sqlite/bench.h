// What the phases of the benchmark share: their names, the figures they report, and the
// generated inventory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zentory::bench {

// Each phase runs in a process of its own and prints its figures as "name value" lines.
using Figures = std::map<std::string, double>;

struct Settings {
  std::string directory;  // where both sides keep their files
  std::int64_t records;
};

// The five orders, in key-file order.
inline const std::vector<std::string> kKeyNames = {"item", "pub", "product", "whereins",
                                                   "wheresto"};
inline constexpr int kDurableAdds = 2000;
inline constexpr int kLocates = 10000;
inline constexpr int kPuts = 10000;
inline constexpr int kDeletes = 10000;
// Reading phases (scans, locating) change nothing: each is run this many times and the
// fastest run counts, on both sides, to keep the noise of a shared machine out.
inline constexpr int kReadRepeats = 3;

// Phases: "load" (bulk_add, durable_add), "scan", "locate", "put", "delete", "rebuild".
Figures run_ours(const std::string& phase, const Settings& settings);
Figures run_theirs(const std::string& phase, const Settings& settings);

double seconds_since(std::int64_t start_ns);
std::int64_t now_ns();
double peak_rss_mb();

}  // namespace zentory::bench
