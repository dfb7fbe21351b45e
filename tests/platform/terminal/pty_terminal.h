// A pseudo-terminal for the backend tests: the backend draws on the slave side, the
// test reads what it sent from the master side (a thread drains it, so the backend
// never blocks on a full buffer) and types keys into it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zentory::terminal::testing_vt {

class PtyTerminal {
 public:
  explicit PtyTerminal(int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) master_ = slave_ = -1;
    reader_ = std::thread([this] { drain_loop(); });
  }
  ~PtyTerminal() {
    stop_ = true;
    reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  int slave() const { return slave_; }

  // Everything received since the last call, once the output has been quiet a while.
  std::string take_output() {
    std::size_t size = 0;
    for (int quiet = 0; quiet < 5;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard lock(mutex_);
      if (received_.size() == size) {
        ++quiet;
      } else {
        size = received_.size();
        quiet = 0;
      }
    }
    std::lock_guard lock(mutex_);
    std::string out;
    out.swap(received_);
    return out;
  }

  void type(std::string_view bytes) {
    [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
  }

  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

 private:
  void drain_loop() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (master_ < 0 || poll(&p, 1, 5) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      received_.append(buf, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::thread reader_;
};

}  // namespace zentory::terminal::testing_vt
