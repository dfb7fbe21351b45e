/*
 * Plays a queue of keys, pauses and terminal bytes to the program and records what it presents.
 * The building calls append to script_, and the reading calls consume it from the front. Both
 * reading loops first feed due bytes to input_, then offer its decoded keys, then look at the
 * front item, and begin again after each step that moves the clock or ends a hold. Waiting moves
 * the clock through advance(), so key deadlines, pauses and midnight all follow one time.
 */
#include "platform/terminal/scripted_backend.h"

#include <algorithm>

#include "platform/terminal/keys.h"

namespace zentory::terminal {

namespace {
constexpr std::int32_t kHundredthsPerDay = 8'640'000;
// Counted from day 4 = 1801-01-01: 223 years with 54 leap days add 81449.
constexpr std::int32_t kDefaultDay = 81453;  // 2024-01-01
}  // namespace

ScriptedBackend::ScriptedBackend() : day_(kDefaultDay) {}

ScriptedBackend& ScriptedBackend::key(int code) {
  script_.push_back(Item{Kind::kKey, code});
  return *this;
}

ScriptedBackend& ScriptedBackend::keys(std::initializer_list<int> codes) {
  for (int code : codes) key(code);
  return *this;
}

ScriptedBackend& ScriptedBackend::type(std::string_view cp437) {
  // Through unsigned char, so that codes from 0x80 up do not turn negative where char is signed.
  for (char c : cp437) key(static_cast<unsigned char>(c));
  return *this;
}

ScriptedBackend& ScriptedBackend::pause(int hundredths) {
  // A queued pause is thus always positive, which the reading loops need to get ahead.
  if (hundredths > 0) script_.push_back(Item{Kind::kPause, hundredths});
  return *this;
}

ScriptedBackend& ScriptedBackend::bytes(std::string_view terminal_bytes) {
  // The 0 is unused: the text waits in bytes_, one entry per kBytes item, and take_arrivals() pops
  // both queues together.
  script_.push_back(Item{Kind::kBytes, 0});
  bytes_.emplace_back(terminal_bytes);
  return *this;
}

void ScriptedBackend::set_clock(std::int32_t day, std::int32_t time) {
  day_ = day;
  hundredths_ = std::clamp(time - 1, 0, kHundredthsPerDay - 1);
}

std::size_t ScriptedBackend::keys_left() const {
  return static_cast<std::size_t>(std::count_if(
      script_.begin(), script_.end(), [](const Item& i) { return i.kind == Kind::kKey; }));
}

void ScriptedBackend::present(const CellScreen& screen) {
  ++presents_;
  // The first screen counts as a change even when it equals the default-constructed frame_.
  const bool changed = frames_.empty() || !(screen == frame_);
  frame_ = screen;
  if (!changed) return;
  if (frames_.size() == kMaxFramesKept) frames_.erase(frames_.begin());
  frames_.push_back(screen);
}

void ScriptedBackend::advance(std::int32_t hundredths) {
  // Carries into the day: 8639990 + 20 gives 8640010, which is the next day at 10.
  std::int64_t t = static_cast<std::int64_t>(hundredths_) + hundredths;
  day_ += static_cast<std::int32_t>(t / kHundredthsPerDay);
  hundredths_ = static_cast<std::int32_t>(t % kHundredthsPerDay);
}

void ScriptedBackend::end_of_script() {
  throw ScriptEnded();
}

std::int64_t ScriptedBackend::now_ms() const {
  return (static_cast<std::int64_t>(day_) * kHundredthsPerDay + hundredths_) * 10;
}

void ScriptedBackend::take_arrivals() {
  while (!script_.empty() && script_.front().kind == Kind::kBytes) {
    if (!input_) input_ = std::make_unique<KeyInput>("xterm-256color");
    input_->arrived(bytes_.front(), now_ms());
    bytes_.pop_front();
    script_.pop_front();
  }
  if (input_) input_->settle(now_ms());
}

int ScriptedBackend::input_key() {
  while (input_ && input_->has_code()) {
    const int code = input_->front();
    // The code returned stays in the input, so peek_key() can leave it there and read_key() must
    // pop it.
    if (code != kRefusedCharacter && code != kSuspendRequest) return code;
    if (code == kRefusedCharacter) ++beeps_;
    input_->pop();
  }
  return kNoKey;
}

int ScriptedBackend::hold_left() const {
  if (!input_ || !input_->holding()) return 0;
  const std::int64_t ms = input_->hold_until_ms() - now_ms();
  // Rounded up, since 0 means no hold: 41 ms left gives 5 hundredths, and advancing by them
  // reaches the deadline.
  return ms <= 0 ? 0 : static_cast<int>((ms + 9) / 10);
}

int ScriptedBackend::peek_key(int timeout_hundredths) {
  int left = std::max(timeout_hundredths, 0);
  for (;;) {
    take_arrivals();
    if (const int code = input_key(); code != kNoKey) {
      idle_polls_ = 0;
      return code;
    }
    if (!script_.empty() && script_.front().kind == Kind::kKey) {
      if (hold_left() > 0) {
        input_->resolve();
        continue;
      }
      idle_polls_ = 0;
      return script_.front().value;
    }
    // Held bytes make the wait last until they are taken.
    const int hold = hold_left();
    // With left 0, a hold of 5 and a pause of 20, the clock moves 5, the pause keeps 15, and the
    // next round settles the held bytes.
    const int want = std::max(left, hold);
    if (want == 0) break;
    if (!script_.empty()) {  // a pause
      Item& pause = script_.front();
      const int used = std::min(pause.value, want);
      advance(used);
      left -= std::min(used, left);
      pause.value -= used;
      if (pause.value == 0) script_.pop_front();
      continue;
    }
    if (hold > 0) {
      advance(hold);
      left -= std::min(hold, left);
      continue;
    }
    // Tested before the clock moves, so the wait that reaches the limit still returns kNoKey and
    // the next one throws: at 6000, waits of 50 end on the 121st.
    if (idle_elapsed_ >= idle_limit_) end_of_script();
    advance(left);
    idle_elapsed_ += left;
    break;
  }
  // The clock stands still in a zero wait; a program that only ever polls that way
  // would never reach the next key or the end of a pause.
  if (timeout_hundredths <= 0 && ++idle_polls_ >= kMaxIdlePolls) end_of_script();
  if (timeout_hundredths > 0) idle_polls_ = 0;
  return kNoKey;
}

int ScriptedBackend::wait_key_or_ready(int fd, short events, int timeout_hundredths) {
  const bool key_ahead = (!script_.empty() && script_.front().kind != Kind::kPause) ||
                         (input_ && (input_->has_code() || input_->holding()));
  if (key_ahead) return peek_key(0);
  if (descriptor_ready(fd, events, descriptor_patience_)) return kDescriptorReady;
  const int key = peek_key(timeout_hundredths);
  // A key found during the wait wins over the descriptor; this second look takes no real time.
  if (key == kNoKey && descriptor_ready(fd, events, 0)) return kDescriptorReady;
  return key;
}

int ScriptedBackend::read_key() {
  for (;;) {
    take_arrivals();
    if (const int code = input_key(); code != kNoKey) {
      input_->pop();
      idle_polls_ = 0;
      return code;
    }
    const int hold = hold_left();
    if (script_.empty()) {
      // Held bytes can still become a key, so the script has ended only when nothing is held.
      if (hold == 0) end_of_script();
      advance(hold);
      continue;
    }
    Item& front = script_.front();
    if (front.kind == Kind::kKey) {
      if (hold > 0) {
        input_->resolve();
        continue;
      }
      const int code = front.value;
      script_.pop_front();
      idle_polls_ = 0;
      return code;
    }
    // A pause: held bytes are taken as they stand part of the way through it.
    const int used = hold > 0 ? std::min(hold, front.value) : front.value;
    advance(used);
    front.value -= used;
    if (front.value == 0) script_.pop_front();
  }
}

}  // namespace zentory::terminal
