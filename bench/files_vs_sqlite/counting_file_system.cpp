/*
 * Forwards file operations to the operating system's file system and adds up sync requests in one
 * total. A successful open wraps the handle in a CountingFile, which refers back to the
 * CountingFileSystem that made it. Syncs of files and of directories therefore raise the same
 * counter.
 */
#include "counting_file_system.h"

#include "platform/files/forwarding_file.h"

namespace zentory::bench {

// Counts the syncs; every other call goes to the file as it is.
class CountingFile final : public files::ForwardingFile {
 public:
  CountingFile(std::unique_ptr<files::FileHandle> inner, CountingFileSystem& fs)
      : ForwardingFile(std::move(inner)), fs_(fs) {}
  int sync() override {
    // Counted before the call, so a sync that fails counts too.
    ++fs_.syncs_;
    return ForwardingFile::sync();
  }

 private:
  CountingFileSystem& fs_;
};

int CountingFileSystem::open(const std::string& path, files::OpenMode mode,
                             std::unique_ptr<files::FileHandle>* out) {
  std::unique_ptr<files::FileHandle> inner;
  const int e = files::os_file_system().open(path, mode, &inner);
  // On an error *out is left as it was.
  if (e == 0) *out = std::make_unique<CountingFile>(std::move(inner), *this);
  return e;
}
int CountingFileSystem::rename(const std::string& from, const std::string& to) {
  return files::os_file_system().rename(from, to);
}
int CountingFileSystem::remove(const std::string& path) {
  return files::os_file_system().remove(path);
}
int CountingFileSystem::exists(const std::string& path) {
  return files::os_file_system().exists(path);
}
int CountingFileSystem::sync_directory(const std::string& path) {
  ++syncs_;
  return files::os_file_system().sync_directory(path);
}

}  // namespace zentory::bench
