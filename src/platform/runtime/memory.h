// The free-memory figure of the main menu's memory line.
#pragma once

#include <cstdint>

namespace zentory::runtime {

// The free space of the program's own working-memory pools, in bytes: what the heap
// allocator holds free in the memory it has already taken from the system (its arenas
// and fast bins). When the allocator keeps no such figure (a sanitizer's allocator, for
// one), what the program could still obtain instead: the memory the kernel reports as
// available (MemAvailable) plus free swap, within the process's address-space and data
// limits. Capped at 999,999 K, so that the memory line ("...K Total Conventional and
// Virtual ") always fits its 40 columns. 0 when nothing can be learnt.
std::int64_t free_memory_bytes();

}  // namespace zentory::runtime
