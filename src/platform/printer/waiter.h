// How printing spends the time when the printer is not ready: a destination that takes
// no more bytes for now, or a print command still at work after its input has closed.
// Printing never gives up by itself; a waiter may let the user give up.
#pragma once

namespace zentory::printer {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Printing cannot go on until `fd` is ready for `events` (poll() events); with fd -1
  // there is nothing to watch and printing looks again after a short while. Returns once
  // `fd` is ready or a short while has passed (printing then looks again), or false when
  // the print is to be given up.
  virtual bool wait(int fd, short events) = 0;
  // Printing went on after waiting: the wait that began with the last wait() is over.
  virtual void went_on() {}
};

// Waits in poll() for as long as it takes and never gives up: the behaviour of any
// program writing to a pipe, for printing that nobody watches.
class PlainWait final : public Waiter {
 public:
  bool wait(int fd, short events) override;
};

}  // namespace zentory::printer
