// The operating system's files, counting the syncs the manager asks for.
#pragma once

#include <cstdint>

#include "platform/files/file_system.h"

namespace zentory::bench {

// Handles given out by open keep a reference to this object, so it must outlive them: declare it
// before the files that use it.
class CountingFileSystem final : public files::FileSystem {
 public:
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int exists(const std::string& path) override;
  int sync_directory(const std::string& path) override;
  int copy_access(const std::string& from, files::FileHandle& to, files::OpenMode made) override {
    return files::os_file_system().copy_access(from, to, made);
  }
  int identity(const std::string& path, files::FileIdentity* out) override {
    return files::os_file_system().identity(path, out);
  }
  // The total since construction, never reset; for a span, subtract an earlier reading, so 10
  // before and 14 after means 4 syncs.
  std::uint64_t syncs() const { return syncs_; }

 private:
  friend class CountingFile;
  std::uint64_t syncs_ = 0;
};

}  // namespace zentory::bench
