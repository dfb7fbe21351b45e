// A fresh temporary directory that is the current directory while a test runs, as the
// program expects its data there. It can be a small tmpfs of its own (a disk that
// fills up, a file system that goes read-only), where this process may mount one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zentory::hardening {

class DataDirectory {
 public:
  DataDirectory();
  ~DataDirectory();
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Mounts a tmpfs of `bytes` on the (still empty) directory and makes it the current
  // directory again. False, with the reason in `why`, when this process may not mount.
  bool mount_tmpfs(std::size_t bytes, std::string* why);
  // Remounts the tmpfs read-only or writable again. REQUIRES: mount_tmpfs succeeded.
  bool remount(bool read_only, std::string* why);
  bool mounted() const { return mounted_; }

  // Fills the tmpfs until a write fails, in a file `name`; returns the bytes written.
  std::size_t fill_up(std::string_view name);

  // The help file of the source tree, copied in, so F1 shows real topics.
  void copy_help_file();

  std::string bytes_of(std::string_view name) const;
  // Every file's name and bytes (to show that a run wrote nothing).
  std::map<std::string, std::string> contents() const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  std::size_t mount_bytes_ = 0;
  bool mounted_ = false;
};

}  // namespace zentory::hardening
