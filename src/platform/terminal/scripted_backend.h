// The backend of the screen tests: keys come from a script, the clock is virtual and
// every presented screen is captured.
//
// Script and clock rules:
//  1. The script is a queue of items: a key code, or a pause of n hundredths.
//  2. read_key() walks through pauses (each advances the clock by its length) and
//     consumes the first key after them.
//  3. peek_key(t) returns a key at the front without consuming it and without moving
//     the clock. Otherwise it lets up to t hundredths pass: pauses at the front are
//     consumed, a pause longer than what is left of t only in part, so a wait uses up
//     min(pause, t); a key reached within t is returned. peek_key(0) never moves the
//     clock (but see 6).
//  4. When the script is empty, read_key() throws ScriptEnded. peek_key(t) lets t pass
//     and returns kNoKey, so that timed waits (a locator's half second, a clock loop)
//     still run out after the last key; once the clock has moved idle_limit()
//     hundredths (default one minute) since the script ran out, it throws ScriptEnded.
//     A program that only polls with peek_key(0) (the clock stands still, so no pause
//     ever ends) is stopped the same way after kMaxIdlePolls such polls in a row that
//     found no key.
//  5. The clock starts at the date and time given to set_clock() (default 2024-01-01,
//     midnight) and passes midnight into the next day.
//  6. wait_key_or_ready(fd, events, t): a key at the front is returned at once.
//     Otherwise the real descriptor `fd` gets up to descriptor_patience() of real time
//     to be ready (default 5 s: the printers of tests answer promptly, and the clock
//     should not run ahead of them); then it is peek_key(t), and `fd` is looked at
//     again after the pauses it went through. A test of a printer that keeps the
//     program waiting sets the patience to 0: the clock then drives the wait.
//  7. An item may also be terminal bytes (bytes()), which go the terminal backend's way
//     (KeyInput, xterm-256color) when the script reaches them: bytes items with no
//     pause between them arrive together. Their keys come before the script's next
//     item; a held lone Esc is taken as it stands once the clock has passed its delay,
//     and a look at the keys meanwhile lets the clock run to that point (so peek_key(0)
//     moves the clock then). A key item reached while bytes are held ends the hold.
//     Refused characters beep; Ctrl-Z is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/backend.h"
#include "platform/terminal/cell_screen.h"
#include "platform/terminal/key_input.h"

namespace zentory::terminal {

class ScriptedBackend final : public Backend {
 public:
  static constexpr std::int32_t kDefaultIdleLimit = 6000;
  static constexpr long kMaxIdlePolls = 1'000'000;
  static constexpr std::size_t kMaxFramesKept = 10'000;

  ScriptedBackend();

  // Script building; each returns *this so a script reads as one expression.
  ScriptedBackend& key(int code);
  ScriptedBackend& keys(std::initializer_list<int> codes);
  // Each byte of `cp437` as the key of that character.
  ScriptedBackend& type(std::string_view cp437);
  ScriptedBackend& pause(int hundredths);
  // Bytes as a terminal sends them, decoded as the terminal backend decodes them.
  ScriptedBackend& bytes(std::string_view terminal_bytes);

  // day: day number (4 = 1801-01-01); time: hundredths since midnight plus 1.
  void set_clock(std::int32_t day, std::int32_t time);
  void set_idle_limit(std::int32_t hundredths) { idle_limit_ = hundredths; }
  void set_descriptor_patience(int milliseconds) { descriptor_patience_ = milliseconds; }
  int descriptor_patience() const { return descriptor_patience_; }
  std::int32_t idle_limit() const { return idle_limit_; }

  // What the test reads back.
  const CellScreen& frame() const { return frame_; }  // the last presented screen
  // Presented screens that differ from the one before, oldest first (at most
  // kMaxFramesKept; older ones are dropped first).
  const std::vector<CellScreen>& frames() const { return frames_; }
  long presents() const { return presents_; }
  long beeps() const { return beeps_; }
  std::size_t keys_left() const;  // keys (not pauses) still in the script
  bool script_empty() const { return script_.empty(); }

  void present(const CellScreen& screen) override;
  int peek_key(int timeout_hundredths) override;
  int read_key() override;
  int wait_key_or_ready(int fd, short events, int timeout_hundredths) override;
  void beep() override { ++beeps_; }
  std::int32_t today() override { return day_; }
  std::int32_t time_of_day() override { return hundredths_ + 1; }

 private:
  enum class Kind { kKey, kPause, kBytes };
  struct Item {
    Kind kind;
    int value;  // key code, or hundredths left of the pause
  };

  void advance(std::int32_t hundredths);
  std::int64_t now_ms() const;
  // Hands bytes items at the front to the input, and settles what it holds.
  void take_arrivals();
  // The first key the input has, acting on refused characters; kNoKey for none.
  int input_key();
  // Hundredths until held bytes are taken as they stand; 0 when none are held.
  int hold_left() const;
  [[noreturn]] void end_of_script();

  std::deque<Item> script_;
  std::deque<std::string> bytes_;    // of the bytes items, in script order
  std::unique_ptr<KeyInput> input_;  // made with the first bytes item
  CellScreen frame_;
  std::vector<CellScreen> frames_;
  long presents_ = 0;
  long beeps_ = 0;
  std::int32_t day_;
  std::int32_t hundredths_ = 0;  // since midnight
  std::int32_t idle_limit_ = kDefaultIdleLimit;
  std::int64_t idle_elapsed_ = 0;  // clock moved since the script ran out
  long idle_polls_ = 0;
  int descriptor_patience_ = 5000;
};

}  // namespace zentory::terminal
