// Reading keys for the screen layer: every read and wait shows the display first, turns
// Ctrl-Break into the stop prompt (and goes on reading after "continue"), and delivers
// keys through the key translation table. Internal to the layer.
#pragma once

namespace zentory::screen_engine::detail {

// The key as the fields see it, after the translation table.
int translated(int key);
// Waits up to `hundredths` (0: no wait) for a key; its translated code, not consumed,
// or 0 when none came.
int peek_translated(int hundredths);
// Waits for a key and consumes it; its translated code. LAST_KEY is not changed.
int read_translated();
// Pauses up to `hundredths` showing the display, ending early when a key comes; the
// key is not consumed. For flashes.
void linger(int hundredths);

bool is_terminator(int key);

}  // namespace zentory::screen_engine::detail
