// Helpers for the printer tests: a scratch directory, the printer variable set for the
// length of a test, and file contents read back as bytes.
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/printer/waiter.h"

namespace zentory::printer::testing {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zentory-print-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets) ZENTORY_PRINTER and puts back what was there before.
class PrinterVariable {
 public:
  PrinterVariable() {
    if (const char* value = getenv("ZENTORY_PRINTER")) saved_ = value;
  }
  ~PrinterVariable() {
    if (saved_) {
      setenv("ZENTORY_PRINTER", saved_->c_str(), 1);
    } else {
      unsetenv("ZENTORY_PRINTER");
    }
  }
  PrinterVariable(const PrinterVariable&) = delete;
  PrinterVariable& operator=(const PrinterVariable&) = delete;

  void set(const std::string& value) { setenv("ZENTORY_PRINTER", value.c_str(), 1); }
  void unset() { unsetenv("ZENTORY_PRINTER"); }

 private:
  std::optional<std::string> saved_;
};

// Works in `directory` and goes back on the way out.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte value once, then again and again up to `size` bytes.
inline std::string every_byte_value(std::size_t size = 256) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
  return bytes;
}

// Quoted for /bin/sh.
inline std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A waiter for tests that nobody watches: waits as a PlainWait does (for at most a
// second at a time), counts its waits and gives up at the wait numbered `give_up_at`
// (0: never).
class CountingWait final : public Waiter {
 public:
  explicit CountingWait(int give_up_at = 0) : give_up_at_(give_up_at) {}
  bool wait(int fd, short events) override {
    ++waits_;
    if (give_up_at_ > 0 && waits_ >= give_up_at_) return false;
    if (fd >= 0) {
      pollfd target{fd, events, 0};
      poll(&target, 1, 1000);
    } else {
      usleep(10'000);
    }
    return true;
  }
  void went_on() override { ++went_on_; }
  int waits() const { return waits_; }
  int times_went_on() const { return went_on_; }

 private:
  int give_up_at_;
  int waits_ = 0;
  int went_on_ = 0;
};

}  // namespace zentory::printer::testing
