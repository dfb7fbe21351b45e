/*
 * Splits a run into measures that each run from one key read to the next, counting presents, polls
 * and file calls. The work is charged to the key read before it, so read_key closes the open
 * measure once the next key has arrived and only then records that key. Polls and reads first
 * check for runaway work, which ends the run by exception. The last measure has no following read,
 * so finish must close it.
 */
#include "metered_backend.h"

#include <algorithm>
#include <cstdio>

#include "support/screen_dump.h"

namespace zentory::hardening {

namespace {
constexpr std::size_t kRecentKeys = 40;
}

MeteredBackend::MeteredBackend(terminal::ScriptedBackend& inner, WorkLimits limits,
                               std::function<std::uint64_t()> file_calls)
    : inner_(inner), limits_(limits), file_calls_(std::move(file_calls)) {
  file_calls_at_key_ = file_calls_now();
}

void MeteredBackend::present(const terminal::CellScreen& screen) {
  ++presents_;
  last_frame_ = screen;
  if (keep_frames_) inner_.present(screen);
}

int MeteredBackend::peek_key(int timeout_hundredths) {
  ++polls_;
  stop_if_runaway();
  return inner_.peek_key(timeout_hundredths);
}

int MeteredBackend::read_key() {
  stop_if_runaway();
  if (on_key_) on_key_(keys_read_);
  const int got = inner_.read_key();
  // Must run before keys_read_ and last_key_ change, or the work would be booked under the key
  // that has just arrived.
  close_key();
  ++keys_read_;
  last_key_ = got;
  recent_.push_back(got);
  if (recent_.size() > kRecentKeys) recent_.erase(recent_.begin());
  return got;
}

void MeteredBackend::finish() {
  close_key();
}

KeyWork MeteredBackend::current() const {
  return KeyWork{keys_read_, last_key_, presents_, polls_, file_calls_now() - file_calls_at_key_,
                 last_frame_};
}

void MeteredBackend::close_key() {
  const KeyWork work = current();
  if (trace_)
    std::printf("%s\n%s", describe(work).c_str(), trace_screens_ ? dump(last_frame_).c_str() : "");
  const auto weight = [this](const KeyWork& w) {
    return std::max({static_cast<double>(w.presents) / static_cast<double>(limits_.presents),
                     static_cast<double>(w.polls) / static_cast<double>(limits_.polls),
                     static_cast<double>(w.file_calls) / static_cast<double>(limits_.file_calls)});
  };
  // The weight is the largest share of any one limit: with limits of 10 presents and 100 polls, 5
  // presents and 80 polls weigh 0.8. On a tie the earlier key stays.
  if (weight(work) > weight(heaviest_)) heaviest_ = work;
  if (work.presents > limits_.presents || work.polls > limits_.polls ||
      work.file_calls > limits_.file_calls) {
    if (over_limit_.size() < 20) over_limit_.push_back(work);
  }
  presents_ = 0;
  polls_ = 0;
  file_calls_at_key_ = file_calls_now();
}

void MeteredBackend::stop_if_runaway() {
  const long f = limits_.runaway_factor;
  if (presents_ > limits_.presents * f || polls_ > limits_.polls * f ||
      file_calls_now() - file_calls_at_key_ > limits_.file_calls * static_cast<std::uint64_t>(f)) {
    ran_away_ = true;
    // Recorded before the throw, so the runaway key also appears in over_limit_.
    close_key();
    throw terminal::ScriptEnded();
  }
}

std::string MeteredBackend::recent_keys() const {
  std::string out;
  for (int k : recent_) out += std::to_string(k) + " ";
  return out;
}

std::string describe(const KeyWork& work) {
  return "after key #" + std::to_string(work.key_index) + " (code " + std::to_string(work.key) +
         "): " + std::to_string(work.presents) + " presents, " + std::to_string(work.polls) +
         " polls, " + std::to_string(work.file_calls) + " file calls";
}

}  // namespace zentory::hardening
