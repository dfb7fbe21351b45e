/*
 * Creates a uniquely named directory with mkdtemp(), aborting if that fails, and deletes the tree
 * in the destructor.
 */
#include "temp_dir.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zentory::files::testing {

TempDir::TempDir(const std::string& base) {
  const std::string root = base.empty() ? std::filesystem::temp_directory_path().string() : base;
  std::string pattern = root + "/zentory-files-XXXXXX";
  // mkdtemp() fills in the X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string fast_temp_base() {
  constexpr long kTmpfsMagic = 0x01021994;
  struct statfs st {};
  if (::statfs("/dev/shm", &st) == 0 && st.f_type == kTmpfsMagic && ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  // Empty makes TempDir use the system's temporary directory.
  return {};
}

}  // namespace zentory::files::testing
