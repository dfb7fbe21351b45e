#include "counting_file_system.h"

namespace zentory::bench {

class CountingFile final : public files::FileHandle {
 public:
  CountingFile(std::unique_ptr<files::FileHandle> inner, CountingFileSystem& fs)
      : inner_(std::move(inner)), fs_(fs) {}
  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    return inner_->read_at(offset, out, got);
  }
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    return inner_->write_at(offset, bytes);
  }
  int allocate(std::uint64_t offset, std::uint64_t length) override {
    return inner_->allocate(offset, length);
  }
  int sync() override {
    ++fs_.syncs_;
    return inner_->sync();
  }
  int truncate(std::uint64_t size) override { return inner_->truncate(size); }
  int size(std::uint64_t* out) override { return inner_->size(out); }
  int lock_exclusive() override { return inner_->lock_exclusive(); }
  int set_access(const files::FileAccess& access) override { return inner_->set_access(access); }
  int identity(files::FileIdentity* out) override { return inner_->identity(out); }

 private:
  std::unique_ptr<files::FileHandle> inner_;
  CountingFileSystem& fs_;
};

int CountingFileSystem::open(const std::string& path, files::OpenMode mode,
                             std::unique_ptr<files::FileHandle>* out) {
  std::unique_ptr<files::FileHandle> inner;
  const int e = files::os_file_system().open(path, mode, &inner);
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
