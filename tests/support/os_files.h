// The operating system's files, for a test's file system that changes some of the calls:
// derive from it and override those.
#pragma once

#include <memory>
#include <string>

#include "platform/files/file_system.h"

namespace zentory::testing {

class OsFiles : public files::FileSystem {
 public:
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override {
    return files::os_file_system().open(path, mode, out);
  }
  int rename(const std::string& from, const std::string& to) override {
    return files::os_file_system().rename(from, to);
  }
  int remove(const std::string& path) override { return files::os_file_system().remove(path); }
  int exists(const std::string& path) override { return files::os_file_system().exists(path); }
  int sync_directory(const std::string& path) override {
    return files::os_file_system().sync_directory(path);
  }
  int copy_access(const std::string& from, files::FileHandle& to, files::OpenMode made) override {
    return files::os_file_system().copy_access(from, to, made);
  }
  int identity(const std::string& path, files::FileIdentity* out) override {
    return files::os_file_system().identity(path, out);
  }
};

}  // namespace zentory::testing
