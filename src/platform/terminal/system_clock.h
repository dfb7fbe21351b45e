// The operating system's clock as the program counts time: today as a day number and the
// time of day in hundredths since midnight plus 1, both in local time.
#pragma once

#include <cstdint>

namespace zentory::terminal {

std::int32_t system_today();
std::int32_t system_time_of_day();

}  // namespace zentory::terminal
