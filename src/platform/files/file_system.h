// The file layer the keyed-file manager does all its I/O through. The operating system's
// implementation is the default; tests put a simulated one in its place to inject faults
// and to cut the power. Every call returns 0 or an errno value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zentory::files {

enum class OpenMode : std::uint8_t {
  kReadOnly,   // the file must exist
  kReadWrite,  // the file must exist
  kCreate,     // read-write; made when missing, an existing file is left as it is. A
               // symbolic link leading nowhere is not missing: nothing is made through it
  // The program's own scratch file, read-write and made new: whatever holds the name (a
  // file a crash left, a symbolic link) is removed first, and the file is then created
  // where none is, never through a link nor into a file that exists. Made readable by
  // its owner alone, so that a private file's content is never open to others on its
  // way in; FileSystem::copy_access then gives it its access: kCreateNew's readable by
  // all, as kCreate's files, kCreateNewForUser's as the user's file-creation mask allows.
  kCreateNew,
  kCreateNewForUser,
};

// Which file a name or an open file is, to tell whether a name still holds the file
// opened under it. `known` is false where the file system cannot tell.
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The permission bits and the owner a file is given.
struct FileAccess {
  std::uint32_t mode = 0;
  bool has_owner = false;  // false: the owner and group are left as they are
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to out.size() bytes at `offset`; *got receives how many (fewer at the end).
  virtual int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) = 0;
  // Writes all of `bytes` at `offset` or fails.
  virtual int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Makes [offset, offset + length), past the file's end, part of the file, reading as
  // zeros, with its room on the disk taken. The operating system's files write the zeros:
  // room allocated without them (fallocate) measured no faster, and leaves extents that
  // every durable change's sync must then convert.
  virtual int allocate(std::uint64_t offset, std::uint64_t length) {
    // From one block of zeros made once: room is taken ahead for every few changes.
    static const std::vector<std::uint8_t> zeros(64 * 1024, 0);
    for (std::uint64_t done = 0; done < length;) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(length - done, zeros.size()));
      if (const int e = write_at(offset + done, {zeros.data(), n}); e != 0) return e;
      done += n;
    }
    return 0;
  }
  // Makes every write so far durable. A failure leaves it unknown what reached the disk.
  virtual int sync() = 0;
  virtual int truncate(std::uint64_t size) = 0;
  virtual int size(std::uint64_t* out) = 0;
  // Takes the exclusive lock of the file without waiting: EWOULDBLOCK when another open
  // holds it. Released when the handle is destroyed.
  virtual int lock_exclusive() = 0;
  // Gives the open file the permission bits and, where allowed, the owner and group:
  // through the file itself, so that nothing another put under its name is changed.
  // Failing to give the group is not an error (it often needs rights a user lacks);
  // failing to set the bits is. File systems without owners need not do anything.
  virtual int set_access(const FileAccess& access) {
    (void)access;
    return 0;
  }
  // Which file this is; not `known` where the file system cannot tell.
  virtual int identity(FileIdentity* out) {
    *out = {};
    return 0;
  }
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
  // Gives the scratch file `to`, made with `made`, the permission bits of `from` and,
  // where allowed, its owner and group, so that a file written anew is as private (or as
  // shared) as the inventory. When `from` is empty or does not exist, the file gets the
  // access `made` stands for. File systems without owners need not do anything.
  virtual int copy_access(const std::string& from, FileHandle& to, OpenMode made) {
    (void)from;
    (void)to;
    (void)made;
    return 0;
  }
  // Which file the name itself holds, a symbolic link not followed (so a link is never
  // the file it leads to); not `known` where the file system cannot tell.
  virtual int identity(const std::string& path, FileIdentity* out) {
    (void)path;
    *out = {};
    return 0;
  }
};

// The operating system's files (stateless; shared by every keyed file).
FileSystem& os_file_system();

}  // namespace zentory::files
