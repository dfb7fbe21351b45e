// Key codes delivered to the program. Printable characters are their code page 437
// code, 32..255; every other key has a code of its own.
#pragma once

namespace zentory::terminal {

inline constexpr int kNoKey = 0;
inline constexpr int kEsc = 256;
inline constexpr int kEnter = 257;
inline constexpr int kBackspace = 258;
inline constexpr int kTab = 259;
inline constexpr int kHome = 261;
inline constexpr int kUp = 262;
inline constexpr int kPgUp = 263;
inline constexpr int kLeft = 265;
inline constexpr int kRight = 266;
inline constexpr int kEnd = 268;
inline constexpr int kDown = 269;
inline constexpr int kPgDn = 270;
inline constexpr int kIns = 271;
inline constexpr int kDel = 272;
inline constexpr int kShiftEsc = 273;
inline constexpr int kShiftEnter = 274;
inline constexpr int kShiftTab = 276;
inline constexpr int kCtrlEsc = 279;
inline constexpr int kCtrlEnter = 280;
inline constexpr int kCtrlBackspace = 281;
inline constexpr int kCtrlHome = 283;
inline constexpr int kCtrlPgUp = 284;
inline constexpr int kCtrlLeft = 285;
inline constexpr int kCtrlRight = 286;
inline constexpr int kCtrlEnd = 287;
inline constexpr int kCtrlPgDn = 288;
inline constexpr int kF1 = 2049;
inline constexpr int kF9 = 2057;
inline constexpr int kF10 = 2058;
inline constexpr int kShiftF1 = 1025;  // shifted function keys: 1024 + n
constexpr int function_key(int n) { return 2048 + n; }   // F1..F10
constexpr int ctrl_letter(char letter) { return 512 + letter; }  // Ctrl-A = 512 + 'A'

// Not a key of the table: Ctrl-C (or SIGINT), which the run-time answers with the stop
// prompt "Ctrl-Break" wherever the program reads or waits for keys.
inline constexpr int kCtrlBreak = 0x7FFF;

constexpr bool is_printable(int code) { return code > 31 && code < 255; }
// A character a field takes as typed: every byte from the blank up, 255 included.
constexpr bool is_typed_character(int code) {
  return code >= 32 && code <= 255;
}

}  // namespace zentory::terminal
