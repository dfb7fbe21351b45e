// What presents the cell screen to a person (or to a test) and where keys and the
// clock come from. The ncurses backend serves people; the scripted backend serves tests.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/terminal/cell_screen.h"

namespace zentory::terminal {

// Thrown by the scripted backend when the program asks for a key after its script has
// run out, so that the program unwinds to the top-level run loop (or to the test).
class ScriptEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "key script ended"; }
};

// What wait_key_or_ready() returns when the descriptor became ready.
inline constexpr int kDescriptorReady = -2;

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen as it is now; only cells that changed since the last call go out.
  virtual void present(const CellScreen& screen) = 0;

  // Waits up to `timeout_hundredths` (0: do not wait) for a key and returns its code
  // without consuming it, or kNoKey when none came in time. Blocks in poll(): an idle
  // wait uses no CPU.
  virtual int peek_key(int timeout_hundredths) = 0;
  // Consumes and returns the waiting key, waiting for one when none is there.
  virtual int read_key() = 0;
  // Either may throw ScriptEnded on the scripted backend; the terminal backend never does.

  // Waits up to `timeout_hundredths` for a key, as peek_key() does, or for `fd` to be
  // ready for `events` (poll() events; fd -1: a key only), whichever comes first: the
  // key's code (not consumed), kDescriptorReady, or kNoKey when neither came in time.
  // A key already waiting is returned first. This one wait serves a program that waits
  // for something else (a slow printer) while it keeps reading keys. The default looks
  // at `fd` once, then waits for a key.
  virtual int wait_key_or_ready(int fd, short events, int timeout_hundredths);

  virtual void beep() = 0;

  // Today as a day number and the time of day in hundredths since midnight plus 1.
  virtual std::int32_t today() = 0;
  virtual std::int32_t time_of_day() = 0;
};

// True when `fd` is ready for `events` within `timeout_ms` (0: now; -1: no limit), or
// has an error to report; false for fd -1.
bool descriptor_ready(int fd, short events, int timeout_ms);

}  // namespace zentory::terminal
