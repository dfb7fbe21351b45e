// Every code the key decoder may give: the program's key codes (keys.h) and the
// decoder's own refused-character and suspend codes.
#pragma once

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keys.h"

namespace zentory::terminal::fuzzing {

inline bool is_key_code(int code) {
  if (code >= 32 && code <= 255) return true;
  if (code >= kEsc && code <= kCtrlPgDn) return true;
  if (code >= kF1 && code <= kF10) return true;
  if (code >= kShiftF1 && code < kShiftF1 + 10) return true;
  if (code >= ctrl_letter('A') && code <= ctrl_letter('Z')) return true;
  return code == kCtrlBreak;
}

inline bool is_decoder_code(int code) {
  return is_key_code(code) || code == kRefusedCharacter || code == kSuspendRequest;
}

}  // namespace zentory::terminal::fuzzing
