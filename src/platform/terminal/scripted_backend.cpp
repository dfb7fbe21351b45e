#include "platform/terminal/scripted_backend.h"

#include <algorithm>

#include "platform/terminal/keys.h"

namespace zentory::terminal {

namespace {
constexpr std::int32_t kHundredthsPerDay = 8'640'000;
constexpr std::int32_t kDefaultDay = 81453;  // 2024-01-01
}  // namespace

ScriptedBackend::ScriptedBackend() : day_(kDefaultDay) {}

ScriptedBackend& ScriptedBackend::key(int code) {
  script_.push_back(Item{false, code});
  return *this;
}

ScriptedBackend& ScriptedBackend::keys(std::initializer_list<int> codes) {
  for (int code : codes) key(code);
  return *this;
}

ScriptedBackend& ScriptedBackend::type(std::string_view cp437) {
  for (char c : cp437) key(static_cast<unsigned char>(c));
  return *this;
}

ScriptedBackend& ScriptedBackend::pause(int hundredths) {
  if (hundredths > 0) script_.push_back(Item{true, hundredths});
  return *this;
}

void ScriptedBackend::set_clock(std::int32_t day, std::int32_t time) {
  day_ = day;
  hundredths_ = std::clamp(time - 1, 0, kHundredthsPerDay - 1);
}

std::size_t ScriptedBackend::keys_left() const {
  return static_cast<std::size_t>(
      std::count_if(script_.begin(), script_.end(), [](const Item& i) { return !i.is_pause; }));
}

void ScriptedBackend::present(const CellScreen& screen) {
  ++presents_;
  const bool changed = frames_.empty() || !(screen == frame_);
  frame_ = screen;
  if (!changed) return;
  if (frames_.size() == kMaxFramesKept) frames_.erase(frames_.begin());
  frames_.push_back(screen);
}

void ScriptedBackend::advance(std::int32_t hundredths) {
  std::int64_t t = static_cast<std::int64_t>(hundredths_) + hundredths;
  day_ += static_cast<std::int32_t>(t / kHundredthsPerDay);
  hundredths_ = static_cast<std::int32_t>(t % kHundredthsPerDay);
}

void ScriptedBackend::end_of_script() {
  throw ScriptEnded();
}

int ScriptedBackend::peek_key(int timeout_hundredths) {
  int left = std::max(timeout_hundredths, 0);
  while (!script_.empty() && script_.front().is_pause && left > 0) {
    Item& pause = script_.front();
    const int used = std::min(pause.value, left);
    advance(used);
    left -= used;
    pause.value -= used;
    if (pause.value == 0) script_.pop_front();
  }
  if (!script_.empty() && !script_.front().is_pause) {
    idle_polls_ = 0;
    return script_.front().value;
  }
  if (script_.empty() && left > 0) {
    if (idle_elapsed_ >= idle_limit_) end_of_script();
    advance(left);
    idle_elapsed_ += left;
  }
  // The clock stands still in a zero wait; a program that only ever polls that way
  // would never reach the next key or the end of a pause.
  if (timeout_hundredths <= 0 && ++idle_polls_ >= kMaxIdlePolls) end_of_script();
  if (timeout_hundredths > 0) idle_polls_ = 0;
  return kNoKey;
}

int ScriptedBackend::wait_key_or_ready(int fd, short events, int timeout_hundredths) {
  if (!script_.empty() && !script_.front().is_pause) return peek_key(0);
  if (descriptor_ready(fd, events, descriptor_patience_)) return kDescriptorReady;
  const int key = peek_key(timeout_hundredths);
  if (key == kNoKey && descriptor_ready(fd, events, 0)) return kDescriptorReady;
  return key;
}

int ScriptedBackend::read_key() {
  while (!script_.empty() && script_.front().is_pause) {
    advance(script_.front().value);
    script_.pop_front();
  }
  if (script_.empty()) end_of_script();
  const int code = script_.front().value;
  script_.pop_front();
  idle_polls_ = 0;
  return code;
}

}  // namespace zentory::terminal
