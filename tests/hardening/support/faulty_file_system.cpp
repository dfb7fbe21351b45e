/*
 * Passes file operations on to an inner file system and its handles, and returns errno values for
 * those the test's switches rule out. Handles share one State with the file system that opened
 * them, so a switch flipped in mid-run also affects files already open. A refusal is decided
 * before the inner call, which is then not made, so the file stays as it was. Access and identity
 * calls pass through uncounted.
 */
#include "faulty_file_system.h"

#include <cerrno>
#include <filesystem>

namespace zentory::hardening {

namespace {

class FaultyHandle final : public files::FileHandle {
 public:
  FaultyHandle(std::unique_ptr<files::FileHandle> inner,
               std::shared_ptr<FaultyFileSystem::State> state, std::string name)
      : inner_(std::move(inner)), state_(std::move(state)), name_(std::move(name)) {}

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    ++state_->calls;
    return inner_->read_at(offset, out, got);
  }
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    ++state_->calls;
    if (state_->read_only) return refuse(EROFS);
    // Only the start of the write counts: in a file of 100 bytes, 20 bytes at offset 90 fail
    // although they run past the end, while a write at 100 is an append and passes.
    if (!state_->failing_name.empty() && name_ == state_->failing_name && offset < current_size()) {
      return refuse(state_->failing_err);
    }
    // Refused whole, never cut short: with 4096 bytes present, 512 bytes at 3584 fit, but at 3840
    // they would end at 4352 and nothing is written.
    if (full() && offset + bytes.size() > current_size()) return refuse(ENOSPC);
    return inner_->write_at(offset, bytes);
  }
  int sync() override {
    ++state_->calls;
    if (state_->read_only) return refuse(EROFS);
    return inner_->sync();
  }
  int truncate(std::uint64_t size) override {
    ++state_->calls;
    if (state_->read_only) return refuse(EROFS);
    // Shrinking still works on a full disk.
    if (full() && size > current_size()) return refuse(ENOSPC);
    return inner_->truncate(size);
  }
  int size(std::uint64_t* out) override {
    ++state_->calls;
    return inner_->size(out);
  }
  int lock_exclusive() override {
    ++state_->calls;
    return inner_->lock_exclusive();
  }
  int set_access(const files::FileAccess& access) override { return inner_->set_access(access); }
  int identity(files::FileIdentity* out) override { return inner_->identity(out); }

 private:
  int refuse(int err) {
    ++state_->refused;
    return err;
  }
  bool full() const {
    return state_->full && (state_->full_only.empty() || state_->full_only == name_);
  }
  // Asks the inner handle directly, so these checks do not add to `calls`. A failed query counts
  // as size 0, which makes any non-empty write look like growth.
  std::uint64_t current_size() {
    std::uint64_t n = 0;
    return inner_->size(&n) == 0 ? n : 0;
  }

  std::unique_ptr<files::FileHandle> inner_;
  std::shared_ptr<FaultyFileSystem::State> state_;
  std::string name_;  // the file's name without its directory
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(files::FileSystem& inner)
    : inner_(inner), state_(std::make_shared<State>()) {}

int FaultyFileSystem::open(const std::string& path, files::OpenMode mode,
                           std::unique_ptr<files::FileHandle>* out) {
  ++state_->calls;
  // Opening for reading skips all the refusals below.
  if (mode != files::OpenMode::kReadOnly) {
    if (!denied_.empty() && std::filesystem::path(path).filename() == denied_) {
      ++state_->refused;
      return EACCES;
    }
    if (state_->read_only) {
      ++state_->refused;
      return EROFS;
    }
    // kCreate makes a file only when none exists, so opening an existing one still succeeds on a
    // full disk.
    const bool creates = mode == files::OpenMode::kCreateNew ||
                         mode == files::OpenMode::kCreateNewForUser ||
                         (mode == files::OpenMode::kCreate && inner_.exists(path) == ENOENT);
    // When `full_only` names a file, creation is still allowed, even of that file; only its growth
    // fails.
    if (state_->full && state_->full_only.empty() && creates) {
      ++state_->refused;
      return ENOSPC;
    }
  }
  std::unique_ptr<files::FileHandle> handle;
  if (const int err = inner_.open(path, mode, &handle); err != 0) return err;
  *out = std::make_unique<FaultyHandle>(std::move(handle), state_,
                                        std::filesystem::path(path).filename().string());
  return 0;
}

// A full disk does not stop renames or removals, as neither makes a file longer.
int FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  ++state_->calls;
  if (state_->read_only) {
    ++state_->refused;
    return EROFS;
  }
  return inner_.rename(from, to);
}

int FaultyFileSystem::remove(const std::string& path) {
  ++state_->calls;
  if (state_->read_only) {
    ++state_->refused;
    return EROFS;
  }
  return inner_.remove(path);
}

int FaultyFileSystem::exists(const std::string& path) {
  ++state_->calls;
  return inner_.exists(path);
}

// Counted, but none of the switches refuses it.
int FaultyFileSystem::sync_directory(const std::string& path) {
  ++state_->calls;
  return inner_.sync_directory(path);
}

}  // namespace zentory::hardening
