// The printer warning shown before anything is printed: check the printer, then Enter to
// print or Esc to cancel.
#pragma once

namespace zentory::reports {

// Shows the warning and waits for the user's answer. True when the user confirmed
// (Enter, or Ctrl-Enter): ACTION is then 0 and LAST_KEY is Enter or 0. False when the
// user cancelled with Esc or with Ctrl-Esc, which here means "leave without
// printing" as on every other screen; ACTION is then unchanged and LAST_KEY is the key
// that cancelled. Callers print only on true, never by testing LAST_KEY themselves.
// Any mapping of Esc is removed first and stays removed.
[[nodiscard]] bool CONFIRM();

}  // namespace zentory::reports
