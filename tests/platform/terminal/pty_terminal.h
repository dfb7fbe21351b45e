// A pseudo-terminal for the backend tests: the backend draws on the slave side, the
// test reads what it sent from the master side (a thread drains it, so the backend
// never blocks on a full buffer) and types keys into it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

  // Everything the slave side was sent since the last call. The backend writes before
  // its calls return, so a marker written to the slave now comes after all of it: the
  // output is whole when the marker has come through, however slow the machine.
  std::string take_output() {
    const std::string marker = "\x1b]pty-marker;" + std::to_string(++markers_) + "\x07";
    [[maybe_unused]] ssize_t n = write(slave_, marker.data(), marker.size());
    std::unique_lock lock(mutex_);
    // The bound only keeps a broken backend from hanging the test; the marker decides.
    arrived_.wait_for(lock, std::chrono::seconds(60),
                      [&] { return received_.find(marker) != std::string::npos; });
    const std::size_t at = std::min(received_.find(marker), received_.size());
    std::string out = received_.substr(0, at);
    received_.erase(0, at + marker.size());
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
      arrived_.notify_all();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  int markers_ = 0;
  std::thread reader_;
};

}  // namespace zentory::terminal::testing_vt
