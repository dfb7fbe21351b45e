// What the key input fuzz targets share: the codes that may come out, and where the
// input is cut into the pieces that arrive one by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keys.h"

namespace zentory::terminal::fuzzing {

// The program's key codes (keys.h).
inline bool is_key_code(int code) {
  if (is_typed_character(code)) return true;
  if (code >= kEsc && code <= kCtrlPgDn) return true;
  if (code >= kF1 && code <= kF10) return true;
  if (code >= kShiftF1 && code < kShiftF1 + 10) return true;
  if (code >= ctrl_letter('A') && code <= ctrl_letter('Z')) return true;
  return code == kCtrlBreak;
}

// Those and the decoder's own refused-character and suspend codes.
inline bool is_decoder_code(int code) {
  return is_key_code(code) || code == kRefusedCharacter || code == kSuspendRequest;
}

// Lengths of pieces of at most `longest` bytes, each chosen by a hash of the bytes so
// far, so that an input is always cut the same way.
class Cuts {
 public:
  explicit Cuts(std::size_t longest) : longest_(longest) {}
  std::size_t next(unsigned char first_byte, std::size_t left) {
    hash_ = (hash_ ^ first_byte) * 16777619u;
    return std::min<std::size_t>(1 + hash_ % longest_, left);
  }
  std::uint32_t hash() const { return hash_; }

 private:
  std::size_t longest_;
  std::uint32_t hash_ = 2166136261u;
};

}  // namespace zentory::terminal::fuzzing
