/*
 * Moves the whole process into a uniquely named temporary directory for as long as the object
 * lives, then puts the old directory back and deletes the new one. A test may lay a tmpfs over the
 * directory, switch it between read-only and writable, or use up its space. Those steps build on
 * each other: the mount records its size and the fact that it happened, the remount reuses the
 * size, and the destructor unmounts only what was mounted. The working directory belongs to the
 * process, so two objects alive at once would compete for it.
 */
#include "data_directory.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "support/test_data_directory.h"

namespace zentory::hardening {

namespace fs = std::filesystem;

DataDirectory::DataDirectory() : previous_(fs::current_path()) {
  std::random_device random;
  path_ = fs::temp_directory_path() /
          ("zentory-hardening-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  fs::create_directories(path_);
  fs::current_path(path_);
}

DataDirectory::~DataDirectory() {
  // Leaves the directory before unmounting and deleting it. MNT_DETACH lets the unmount go through
  // even while a file there is still open, and the removal then reports errors through a code
  // instead of throwing from a destructor.
  fs::current_path(previous_);
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

bool DataDirectory::mount_tmpfs(std::size_t bytes, std::string* why) {
  if (::geteuid() != 0) {
    *why = "not running as root, so no tmpfs can be mounted";
    return false;
  }
  // In a mount namespace of this process's own, where it can have one, so that a test
  // that dies leaves no mount behind; else in the shared one, unmounted at the end.
  if (::unshare(CLONE_NEWNS) == 0) ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    *why = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
    return false;
  }
  mounted_ = true;
  mount_bytes_ = bytes;
  fs::current_path(path_);  // the directory on top of which the tmpfs now lies
  return true;
}

bool DataDirectory::remount(bool read_only, std::string* why) {
  const std::string options = "size=" + std::to_string(mount_bytes_);
  // A remount replaces the read-only state instead of adding to it, so leaving MS_RDONLY out is
  // what makes the mount writable again.
  unsigned long flags = MS_REMOUNT;
  if (read_only) flags |= MS_RDONLY;
  if (::mount("tmpfs", path_.c_str(), "tmpfs", flags, options.c_str()) != 0) {
    *why = std::string("remounting the tmpfs failed: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::size_t DataDirectory::fill_up(std::string_view name) {
  const fs::path file = path_ / name;
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return 0;
  // Without a buffer each fwrite reaches the file system at once, so its result counts bytes
  // really accepted. With one, the failure would show only at a later flush and the total would be
  // too high.
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::vector<char> block(4096, 'F');
  std::size_t written = 0;
  for (;;) {
    const std::size_t n = std::fwrite(block.data(), 1, block.size(), out);
    written += n;
    if (n < block.size()) break;
  }
  // Whatever is left below a page.
  while (std::fwrite(block.data(), 1, 1, out) == 1) ++written;
  std::fclose(out);
  return written;
}

void DataDirectory::copy_help_file() {
  fs::copy_file(fs::path(ZENTORY_SOURCE_DIR) / "help" / "ZENTORY.HLP", path_ / "ZENTORY.HLP",
                fs::copy_options::overwrite_existing);
}

std::string DataDirectory::bytes_of(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A file that cannot be opened gives an empty string, just as an empty file does; exists() tells
  // the two apart.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> DataDirectory::contents() const {
  return zentory::testing::files_and_bytes(path_);
}

bool DataDirectory::exists(std::string_view name) const {
  return fs::exists(path_ / name);
}

}  // namespace zentory::hardening
