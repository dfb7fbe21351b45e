#include "platform/printer/background_write.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zentory::printer {
namespace {

// Every byte of `bytes` to `fd`: 0, or the system error number.
int write_whole(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return written < 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace

BackgroundWrite::BackgroundWrite(int fd) : fd_(fd) {
  // The writer takes no signal sent to the program: they stay the main thread's, whose
  // handlers and key reads expect them, so it is started with them blocked (a new thread
  // takes its mask from the thread that starts it). The signals of a fault in its own
  // code stay open, for a crash report (or the sanitizers') to catch.
  sigset_t blocked;
  sigset_t before;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    sigdelset(&blocked, fault);
  pthread_sigmask(SIG_SETMASK, &blocked, &before);
  writer_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

BackgroundWrite::~BackgroundWrite() {
  finish();
}

int BackgroundWrite::hand_over(std::string& bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !has_pending_; });
  if (error_ == 0 && !finishing_ && !bytes.empty()) {
    std::swap(pending_, bytes);
    has_pending_ = true;
    changed_.notify_all();
  }
  bytes.clear();
  return error_;
}

int BackgroundWrite::finish() {
  {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
  }
  if (writer_.joinable()) writer_.join();
  return error_;
}

void BackgroundWrite::run() {
  std::string piece;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return has_pending_ || finishing_; });
    if (!has_pending_) return;  // finishing, and everything is written
    // The emptied buffer of the last piece goes back for the one after.
    std::swap(piece, pending_);
    has_pending_ = false;
    changed_.notify_all();
    lock.unlock();
    const int err = error_ == 0 ? write_whole(fd_, piece) : 0;
    piece.clear();
    lock.lock();
    if (error_ == 0) error_ = err;
  }
}

}  // namespace zentory::printer
