// The free-memory figure of the main menu's memory line.
#pragma once

#include <cstdint>

namespace zentory::run {

// What this program could still obtain for its working memory, in bytes, in RAM and on
// disk: the memory the kernel reports as available to new allocations (MemAvailable)
// plus free swap, no more than what is left of the process's address-space and data
// limits when those are set, and capped at 9,999,999 K so that the figure always fits
// the menu's #,###,### K picture. 0 when nothing can be learnt.
std::int64_t free_memory_bytes();

}  // namespace zentory::run
