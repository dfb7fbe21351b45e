/*
 * Tests a descriptor with poll() and builds on that the default combined wait, in which a waiting
 * key goes ahead of a ready descriptor.
 */
#include "platform/terminal/backend.h"

#include <poll.h>

#include "platform/terminal/keys.h"

namespace zentory::terminal {

bool descriptor_ready(int fd, short events, int timeout_ms) {
  // poll() skips a negative descriptor and would just sleep out the timeout.
  if (fd < 0) return false;
  pollfd target{fd, events, 0};
  return poll(&target, 1, timeout_ms) > 0;  // ready, or an error the caller's next use names
}

int Backend::wait_key_or_ready(int fd, short events, int timeout_hundredths) {
  if (const int key = peek_key(0); key != kNoKey) return key;
  if (descriptor_ready(fd, events, 0)) return kDescriptorReady;
  return peek_key(timeout_hundredths);
}

}  // namespace zentory::terminal
