#include "platform/runtime/memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace zentory::runtime {
namespace {

constexpr std::int64_t kKilobyte = 1024;
// The largest figure whose memory line still fits its 40 columns, in bytes.
constexpr std::int64_t kLargestShown = 999'999 * kKilobyte;

// Free bytes inside the heap allocator's pools; -1 when the allocator keeps no pools of
// its own that it reports (arena 0).
std::int64_t free_in_heap_pools() {
  const struct mallinfo2 pools = mallinfo2();
  if (pools.arena == 0) return -1;
  return static_cast<std::int64_t>(pools.fordblks + pools.fsmblks);
}

// Available memory and free swap from /proc/meminfo, in bytes; -1 when unreadable.
std::int64_t available_from_meminfo() {
  std::ifstream meminfo("/proc/meminfo");
  if (!meminfo) return -1;
  std::int64_t available_kb = -1, swap_free_kb = 0;
  std::string line;
  while (std::getline(meminfo, line)) {
    long long kb = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %lld kB", &kb) == 1) available_kb = kb;
    if (std::sscanf(line.c_str(), "SwapFree: %lld kB", &kb) == 1) swap_free_kb = kb;
  }
  if (available_kb < 0) return -1;
  return (available_kb + swap_free_kb) * kKilobyte;
}

// What is left of a resource limit given what is in use; "unlimited" when not set.
std::int64_t left_of_limit(int resource, std::int64_t in_use) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::int64_t>::max();
  }
  const auto cur = static_cast<std::int64_t>(
      std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<std::int64_t>::max()));
  return std::max<std::int64_t>(0, cur - in_use);
}

// The process's virtual size and data size (bytes), from /proc/self/statm.
void process_sizes(std::int64_t& virtual_size, std::int64_t& data_size) {
  virtual_size = data_size = 0;
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  if (statm >> size >> resident >> shared >> text >> lib >> data) {
    const std::int64_t page = sysconf(_SC_PAGESIZE);
    virtual_size = size * page;
    data_size = data * page;
  }
}

}  // namespace

std::int64_t free_memory_bytes() {
  const std::int64_t pooled = free_in_heap_pools();
  if (pooled > 0) return std::min(pooled, kLargestShown);
  std::int64_t figure = available_from_meminfo();
  if (figure < 0) return 0;
  std::int64_t virtual_size = 0, data_size = 0;
  process_sizes(virtual_size, data_size);
  figure = std::min(figure, left_of_limit(RLIMIT_AS, virtual_size));
  figure = std::min(figure, left_of_limit(RLIMIT_DATA, data_size));
  return std::min(figure, kLargestShown);
}

}  // namespace zentory::runtime
