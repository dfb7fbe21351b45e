// A fresh, empty data directory for a screen test: the test runs in it (the program's files
// live in the current directory) and prints to ZENTORY.PRN there (ZENTORY_PRINTER unset for
// the test's lifetime). Everything is put back and removed when it goes, the program's
// files closed first, while they are still where they were opened.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/printer/destination.h"
#include "records/files.h"

namespace zentory::testing {

// Every file of `dir` with its bytes (to show that a run wrote nothing).
inline std::map<std::string, std::string> files_and_bytes(const std::filesystem::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    all[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
  }
  return all;
}

class DataDirectory {
 public:
  explicit DataDirectory(std::string_view prefix) : previous_(std::filesystem::current_path()) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
    if (const char* value = ::getenv(printer::kPrinterVariable)) saved_printer_ = value;
    ::unsetenv(printer::kPrinterVariable);
  }
  ~DataDirectory() {
    records::close_files();
    if (saved_printer_) {
      ::setenv(printer::kPrinterVariable, saved_printer_->c_str(), 1);
    } else {
      ::unsetenv(printer::kPrinterVariable);
    }
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
  std::optional<std::string> saved_printer_;
};

}  // namespace zentory::testing
