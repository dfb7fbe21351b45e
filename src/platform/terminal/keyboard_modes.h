// The extended keyboard modes that let a terminal send Ctrl-Enter, Ctrl-Esc and their
// kin as keys of their own: xterm's modifyOtherKeys and the kitty protocol's
// disambiguation flag. Asked for after entering the alternate screen and reset before
// leaving it (kitty keeps one stack of flags per screen).
#pragma once

#include <string_view>

namespace zentory::terminal {

inline constexpr std::string_view kRequestExtendedKeys = "\x1b[>4;1m\x1b[>1u";
inline constexpr std::string_view kResetExtendedKeys = "\x1b[>4;0m\x1b[<u";

// False for terminal types known to print the requests as text or to mishandle them:
// the Linux console, screen and dumb terminals (and no type at all).
bool wants_extended_keys(std::string_view term);

}  // namespace zentory::terminal
