// A fresh directory for one test's files, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace zentory::files::testing {

class TempDir {
 public:
  // Under `base` when given (e.g. /dev/shm, where syncs cost nothing), else the
  // system's temporary directory.
  explicit TempDir(const std::string& base = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A directory on a memory file system when there is one, for tests that sync a lot.
std::string fast_temp_base();

}  // namespace zentory::files::testing
