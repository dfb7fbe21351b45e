// The main menu's memory line.
#pragma once

#include <cstdint>
#include <string>

namespace zentory::run {

// The free-memory figure in K through #,###,### (blank when zero) without its leading
// and trailing blanks, then "K Total Conventional and Virtual ".
std::string memory_line(std::int64_t free_bytes);

}  // namespace zentory::run
