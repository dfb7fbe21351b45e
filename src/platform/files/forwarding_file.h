// A file handle that hands every call to the handle it wraps: the base of the handles
// that change how some calls are served (reads from memory) and pass the rest on.
#pragma once

#include <memory>

#include "platform/files/file_system.h"

namespace zentory::files {

class ForwardingFile : public FileHandle {
 public:
  explicit ForwardingFile(std::unique_ptr<FileHandle> inner) : inner_(std::move(inner)) {}

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    return inner_->read_at(offset, out, got);
  }
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    return inner_->write_at(offset, bytes);
  }
  int allocate(std::uint64_t offset, std::uint64_t length) override {
    return inner_->allocate(offset, length);
  }
  int sync() override { return inner_->sync(); }
  int truncate(std::uint64_t size) override { return inner_->truncate(size); }
  int size(std::uint64_t* out) override { return inner_->size(out); }
  int lock_exclusive() override { return inner_->lock_exclusive(); }
  int set_access(const FileAccess& access) override { return inner_->set_access(access); }
  int identity(FileIdentity* out) override { return inner_->identity(out); }

 protected:
  FileHandle& inner() { return *inner_; }

 private:
  std::unique_ptr<FileHandle> inner_;
};

}  // namespace zentory::files
