// Turns the bytes a terminal sends into the program's key codes (keys.h), without a
// terminal: bytes are pushed in and codes taken out, so the escape-sequence handling
// can be tested on its own. Built on libtermkey's abstract instance, behind a filter
// that keeps from it the sequences it cannot read (sequence_filter.h).
//
// Both encodings of modified keys are accepted whatever was negotiated (kitty
// `CSI 13;5u` and modifyOtherKeys `CSI 27;5;13~`); lock bits in the modifier are
// ignored; kitty keypad codes become their keys. Fallbacks for terminals that cannot
// send a key:
//   Ctrl-W, Ctrl-J (LF)  -> Ctrl-Enter
//   Ctrl-Q               -> Ctrl-Esc
//   Ctrl-U               -> Ctrl-PgUp   (U for up; Ctrl-A and Ctrl-B belong to
//   Ctrl-D               -> Ctrl-PgDn    screen and tmux, D for down)
//   Ctrl-H (BS)          -> Ctrl-Backspace (what most terminals send for it)
// Ctrl-C is Ctrl-Break; Ctrl-Z asks to suspend.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/sequence_filter.h"

struct TermKey;

namespace zentory::terminal {

// Codes the decoder gives beside the key codes; they never reach the program.
inline constexpr int kRefusedCharacter = -1;  // typed character without a cp437 form
inline constexpr int kSuspendRequest = -2;    // Ctrl-Z

// How long a lone Esc waits for the rest of a possible escape sequence.
inline constexpr int kEscapeDelayMs = 25;

class KeyDecoder {
 public:
  // `term` names the terminal type whose key strings are known besides the
  // standard sequences; an unknown type falls back to xterm's.
  explicit KeyDecoder(const char* term);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void push(std::string_view bytes);
  // The next complete key, or kNoKey when the bytes held so far make none. Keys with
  // no meaning here (Alt combinations, F11, mouse reports) are skipped.
  int next();
  // True when the bytes held could be a lone Esc or the start of a sequence: wait up
  // to kEscapeDelayMs for more, then call flush().
  bool waiting() const { return waiting_ || filter_.holding(); }
  // Takes the held bytes as they stand (a lone Esc is Esc) and returns the next code.
  int flush();
  // Every code still to come, the end taken as a pause longer than the Esc delay.
  std::vector<int> take_all();

 private:
  void feed_backlog();

  TermKey* tk_;
  SequenceFilter filter_;
  std::string backlog_;  // filtered bytes libtermkey's buffer had no room for yet
  bool waiting_ = false;
};

// Every code in `bytes`, the end taken as a pause longer than the Esc delay.
std::vector<int> decode_keys(std::string_view bytes, const char* term = "xterm-256color");

}  // namespace zentory::terminal
