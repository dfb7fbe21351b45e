#include "platform/printer/waiter.h"

#include <poll.h>

#include <ctime>

namespace zentory::printer {

bool PlainWait::wait(int fd, short events) {
  if (fd < 0) {
    const timespec interval{0, 10'000'000};
    nanosleep(&interval, nullptr);
    return true;
  }
  pollfd target{fd, events, 0};
  poll(&target, 1, -1);  // ready, or an error the next attempt will name
  return true;
}

}  // namespace zentory::printer
