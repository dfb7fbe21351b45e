#include "platform/terminal/keyboard_modes.h"

#include <cstdlib>

namespace zentory::terminal {

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

TerminalIdentity TerminalIdentity::from_environment() {
  TerminalIdentity who;
  who.xterm = set("XTERM_VERSION");
  who.kitty = set("KITTY_WINDOW_ID");
  who.tmux = set("TMUX");
  who.other = set("VTE_VERSION") || set("KONSOLE_VERSION") || set("TERM_PROGRAM");
  return who;
}

bool wants_extended_keys(std::string_view term) {
  if (term.empty() || term == "dumb") return false;
  if (term == "linux" || term.starts_with("linux-")) return false;
  if (term.starts_with("screen")) return false;
  return true;
}

KeyboardModes keyboard_modes(std::string_view term, const TerminalIdentity& who) {
  if (!wants_extended_keys(term)) return {};
  // Inside tmux the variables of the terminal around it still show: tmux answers.
  const bool tmux = who.tmux || term.starts_with("tmux");
  // The variables are inherited by every terminal opened from another: the type, which
  // each terminal sets itself, goes first. Only kitty sets xterm-kitty; another type with
  // XTERM_VERSION set is an xterm, whatever kitty window it was opened from.
  if (!tmux && term == "xterm-kitty") return {kRequestKittyKeys, kResetKittyKeys};
  if (!tmux && who.xterm) return {kRequestOtherKeys2, kResetOtherKeys};
  if (!tmux && who.kitty) return {kRequestKittyKeys, kResetKittyKeys};
  // Over a remote login only the type is left to tell, so an xterm type that no other
  // terminal claims is taken for one.
  if (!tmux && term.starts_with("xterm") && !who.other)
    return {kRequestOtherKeys2, kResetOtherKeys};
  return {kRequestExtendedKeys, kResetExtendedKeys};
}

}  // namespace zentory::terminal
