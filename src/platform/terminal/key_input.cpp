#include "platform/terminal/key_input.h"

#include "platform/terminal/keys.h"

namespace zentory::terminal {

void KeyInput::arrived(std::string_view bytes, std::int64_t now_ms) {
  decoder_.push(bytes);
  take_decoded();
  // The delay runs from the last bytes that came: a sequence coming in pieces over a
  // slow line stays whole.
  if (holding()) hold_until_ms_ = now_ms + escape_delay_ms_;
}

void KeyInput::settle(std::int64_t now_ms) {
  if (holding() && now_ms >= hold_until_ms_) resolve();
}

void KeyInput::resolve() {
  if (!holding()) return;
  const int code = decoder_.flush();
  if (code != kNoKey) codes_.push_back(code);
  take_decoded();
}

void KeyInput::take_decoded() {
  for (int code = decoder_.next(); code != kNoKey; code = decoder_.next()) codes_.push_back(code);
}

}  // namespace zentory::terminal
