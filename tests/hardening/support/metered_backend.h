// A backend in front of the scripted one that measures the work the program does for
// each key it reads: screens presented, key polls and file calls between one key and
// the next. A key whose work passes the limits is recorded; one that goes far past
// them (a loop that never ends) stops the run as if the script had ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/backend.h"
#include "platform/terminal/scripted_backend.h"

namespace zentory::hardening {

struct WorkLimits {
  long presents = 0;
  long polls = 0;
  std::uint64_t file_calls = 0;
  // How far past a limit a key may go before the run is stopped.
  long runaway_factor = 20;
};

struct KeyWork {
  long key_index = 0;  // keys read before this one
  int key = 0;         // the key whose work this is (the one read last), 0 = start-up
  long presents = 0;
  long polls = 0;
  std::uint64_t file_calls = 0;
  terminal::CellScreen screen;  // the last screen presented before the next key
};

class MeteredBackend final : public terminal::Backend {
 public:
  // `file_calls` tells how many file calls have been made so far (nullptr: not counted).
  MeteredBackend(terminal::ScriptedBackend& inner, WorkLimits limits,
                 std::function<std::uint64_t()> file_calls = nullptr);

  // Off: screens are not handed on to the scripted backend (which keeps every frame);
  // only the last one is kept here. For long runs.
  void keep_frames(bool keep) { keep_frames_ = keep; }
  const terminal::CellScreen& last_frame() const { return last_frame_; }

  // On: every key's work is printed as it closes (for replaying a failing run).
  void trace(bool on, bool screens = false) {
    trace_ = on;
    trace_screens_ = screens;
  }

  // Called before each key is read from the script, with its index (0 = the first);
  // also when the script has run out, so the action may add the next keys.
  void on_key(std::function<void(long index)> action) { on_key_ = std::move(action); }

  void present(const terminal::CellScreen& screen) override;
  int peek_key(int timeout_hundredths) override;
  int read_key() override;
  void beep() override { inner_.beep(); }
  std::int32_t today() override { return inner_.today(); }
  std::int32_t time_of_day() override { return inner_.time_of_day(); }

  // Closes the measure of the last key (call after the run).
  void finish();

  long keys_read() const { return keys_read_; }
  const KeyWork& heaviest() const { return heaviest_; }
  // Keys whose work passed a limit, and whether one ran away.
  const std::vector<KeyWork>& over_limit() const { return over_limit_; }
  bool ran_away() const { return ran_away_; }
  // The last keys read, oldest first, for a report.
  std::string recent_keys() const;

 private:
  std::uint64_t file_calls_now() const { return file_calls_ ? file_calls_() : 0; }
  KeyWork current() const;
  void close_key();
  void stop_if_runaway();

  terminal::ScriptedBackend& inner_;
  WorkLimits limits_;
  std::function<std::uint64_t()> file_calls_;
  std::function<void(long)> on_key_;
  long keys_read_ = 0;
  int last_key_ = 0;
  long presents_ = 0;
  long polls_ = 0;
  std::uint64_t file_calls_at_key_ = 0;
  KeyWork heaviest_;
  std::vector<KeyWork> over_limit_;
  bool ran_away_ = false;
  bool keep_frames_ = true;
  bool trace_ = false;
  bool trace_screens_ = false;
  terminal::CellScreen last_frame_;
  std::vector<int> recent_;
};

std::string describe(const KeyWork& work);

}  // namespace zentory::hardening
