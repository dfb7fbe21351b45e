// The extended keyboard modes that let a terminal send Ctrl-Enter, Ctrl-Esc and their
// kin as keys of their own: xterm's modifyOtherKeys and the kitty protocol's
// disambiguation flag. Asked for after entering the alternate screen and reset before
// leaving it (kitty keeps one stack of flags per screen).
//
// Each terminal is asked only for what it takes, by what it is:
//  - kitty: the kitty flag alone (it logs a parse error for modifyOtherKeys);
//  - xterm: modifyOtherKeys level 2, since at level 1 it sends Ctrl-Esc as a bare Esc;
//    at level 2 it sends every modified key as CSI 27;mods;code~, which the key decoder
//    reads (Ctrl and Alt letters, Shift-Tab, Ctrl-Backspace alike);
//  - tmux and the rest (VTE, Konsole, terminals not known): modifyOtherKeys level 1 and
//    the kitty flag, which they take or silently ignore;
//  - the Linux console, screen and dumb terminals: nothing, as they print the requests.
#pragma once

#include <string_view>

namespace zentory::terminal {

inline constexpr std::string_view kRequestExtendedKeys = "\x1b[>4;1m\x1b[>1u";
inline constexpr std::string_view kResetExtendedKeys = "\x1b[>4;0m\x1b[<u";
inline constexpr std::string_view kRequestKittyKeys = "\x1b[>1u";
inline constexpr std::string_view kResetKittyKeys = "\x1b[<u";
inline constexpr std::string_view kRequestOtherKeys2 = "\x1b[>4;2m";
inline constexpr std::string_view kResetOtherKeys = "\x1b[>4;0m";

// What the environment tells of the terminal beside its type: the variables the
// terminal programs set for the programs they run.
struct TerminalIdentity {
  bool xterm = false;  // XTERM_VERSION
  bool kitty = false;  // KITTY_WINDOW_ID
  bool tmux = false;   // TMUX
  bool other = false;  // VTE_VERSION, KONSOLE_VERSION, TERM_PROGRAM: some other terminal
  static TerminalIdentity from_environment();
};

struct KeyboardModes {
  std::string_view request, reset;  // both empty: the terminal is asked for nothing
};

KeyboardModes keyboard_modes(std::string_view term, const TerminalIdentity& identity);

// False for terminal types known to print the requests as text or to mishandle them:
// the Linux console, screen and dumb terminals (and no type at all).
bool wants_extended_keys(std::string_view term);

}  // namespace zentory::terminal
