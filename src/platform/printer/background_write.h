// Writing a print to a regular file while the print goes on: a file takes every byte
// at once (it never keeps a print waiting), so its writes can run beside the reading
// and formatting that make the next bytes instead of after them. A listing of a full
// inventory is tens of megabytes; writing them costs as much again as making them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zentory::printer {

class BackgroundWrite {
 public:
  // Writes to `fd`, a regular file, which stays open at least until finish().
  explicit BackgroundWrite(int fd);
  ~BackgroundWrite();  // finishes
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;

  // Takes the bytes of `bytes` to be written after those handed over before; `bytes`
  // comes back empty, with room for the next piece. Waits while the piece before is
  // still waiting to be written. Returns the system error number of the first write
  // that failed so far (0 = none); after a failure nothing more is written.
  int hand_over(std::string& bytes);
  // Waits until everything handed over is written (or dropped after a failure); the
  // first failure's error number, 0 for none. Nothing may be handed over afterwards.
  int finish();

 private:
  void run();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;  // handed over, not yet taken by the writer
  bool has_pending_ = false;
  bool finishing_ = false;
  int error_ = 0;
  std::thread writer_;  // started by the constructor, once everything above is ready
};

}  // namespace zentory::printer
