// The keys a program reads, from the bytes a terminal sends: what both backends share
// between the terminal and peek_key/read_key.
//
//  1. Bytes are decoded as they arrive; the keys wait in order of arrival.
//  2. Bytes that may still begin a key (a lone Esc, a sequence or character not yet
//     complete) are held until the escape delay (kEscapeDelayMs) after the last byte came, then
//     taken as they stand (a lone Esc is Esc). While they are held, a key counts as waiting: a look
//     at the keys waits out the delay rather than report none, so that an Esc typed last is seen as
//     typed last.
//  3. A refused character (no code page 437 form) and Ctrl-Z stay in the queue as the
//     decoder's codes, at their place among the keys; the backend acts on them when it
//     reaches them.
// Time is the caller's, in milliseconds, so that a virtual clock serves as well.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace zentory::terminal {

class KeyInput {
 public:
  // `escape_delay_ms`: how long held bytes wait for the rest of a sequence.
  explicit KeyInput(const char* term, int escape_delay_ms = kEscapeDelayMs)
      : decoder_(term), escape_delay_ms_(escape_delay_ms) {}

  // Bytes from the terminal at `now_ms`.
  void arrived(std::string_view bytes, std::int64_t now_ms);
  // Takes the held bytes as they stand if their delay is over at `now_ms`.
  void settle(std::int64_t now_ms);
  // Takes the held bytes as they stand now (what comes next cannot continue them).
  void resolve();

  bool holding() const { return decoder_.waiting(); }
  // When the held bytes are taken as they stand.
  std::int64_t hold_until_ms() const { return hold_until_ms_; }

  bool has_code() const { return !codes_.empty(); }
  int front() const { return codes_.front(); }
  void pop() { codes_.pop_front(); }
  // A key from elsewhere (Ctrl-Break from SIGINT), after those already waiting.
  void add(int code) { codes_.push_back(code); }

 private:
  void take_decoded();

  KeyDecoder decoder_;
  std::deque<int> codes_;
  int escape_delay_ms_;
  std::int64_t hold_until_ms_ = 0;
};

}  // namespace zentory::terminal
