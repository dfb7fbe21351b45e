// The file layer the keyed-file manager does all its I/O through. The operating system's
// implementation is the default; tests put a simulated one in its place to inject faults
// and to cut the power. Every call returns 0 or an errno value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zentory::files {

enum class OpenMode : std::uint8_t {
  kReadOnly,   // the file must exist
  kReadWrite,  // the file must exist
  kCreate,     // read-write; made when missing, an existing file is left as it is. A
               // symbolic link leading nowhere is not missing: nothing is made through it
  // The program's own scratch file, read-write and made new: whatever holds the name (a
  // file a crash left, a symbolic link) is removed first, and the file is then created
  // where none is, never through a link nor into a file that exists. Readable by all, as
  // kCreate's files; kCreateNewForUser's as the user's file-creation mask allows.
  kCreateNew,
  kCreateNewForUser,
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to out.size() bytes at `offset`; *got receives how many (fewer at the end).
  virtual int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) = 0;
  // Writes all of `bytes` at `offset` or fails.
  virtual int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Makes every write so far durable. A failure leaves it unknown what reached the disk.
  virtual int sync() = 0;
  virtual int truncate(std::uint64_t size) = 0;
  virtual int size(std::uint64_t* out) = 0;
  // Takes the exclusive lock of the file without waiting: EWOULDBLOCK when another open
  // holds it. Released when the handle is destroyed.
  virtual int lock_exclusive() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // ENOLINK when the name is a symbolic link that leads nowhere: such a name is not
  // missing (a file of that name must not be made elsewhere through it).
  virtual int open(const std::string& path, OpenMode mode, std::unique_ptr<FileHandle>* out) = 0;
  // Replaces `to` by `from` in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // 0 when the path exists, ENOENT when not, another errno when it cannot be told.
  virtual int exists(const std::string& path) = 0;
  // Makes the directory entries of the folder holding `path` durable (after a rename).
  virtual int sync_directory(const std::string& path) = 0;
  // Gives `to` the permission bits of `from` and, where allowed, its owner and group, so
  // that a file written anew is as private (or as shared) as the inventory. 0 when `from`
  // does not exist; file systems without owners need not do anything.
  virtual int copy_access(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return 0;
  }
};

// The operating system's files (stateless; shared by every keyed file).
FileSystem& os_file_system();

}  // namespace zentory::files
