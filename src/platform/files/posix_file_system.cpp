// The operating system's files: pread/pwrite on descriptors, fdatasync, flock.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/file_system.h"

namespace zentory::files {
namespace {

int retry_eintr(int result) {
  return result < 0 ? errno : 0;
}

class PosixFile final : public FileHandle {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    std::size_t done = 0;
    // pread may return less than asked, so the rest is asked for again from offset + done. With a
    // result of 0, *got falls short of out.size() only at the end of the file.
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        *got = done;
        return errno;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    *got = done;
    return 0;
  }

  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    // A short pwrite goes on from where it stopped. After an error, bytes already written stay in
    // the file and the caller is not told how many.
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<std::size_t>(n);
    }
    return 0;
  }

  int sync() override {
    // fdatasync: the size and the data; the inode times need not be durable.
    return retry_eintr(::fdatasync(fd_));
  }

  int truncate(std::uint64_t size) override {
    return retry_eintr(::ftruncate(fd_, static_cast<off_t>(size)));
  }

  int size(std::uint64_t* out) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    *out = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }

  int lock_exclusive() override {
    for (;;) {
      // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The lock belongs to
      // the open file, so a second open of it conflicts even within one process.
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return 0;
      if (errno != EINTR) return errno == EAGAIN ? EWOULDBLOCK : errno;
    }
  }

  int set_access(const FileAccess& access) override {
    if (access.has_owner) {
      // Giving the file to another owner needs the right to; the group often does not.
      // Before the bits: a change of owner may clear the set-id ones.
      if (::fchown(fd_, access.owner, access.group) != 0)
        (void)::fchown(fd_, static_cast<uid_t>(-1), access.group);
    }
    if (::fchmod(fd_, static_cast<mode_t>(access.mode & 07777)) == 0) return 0;
    const int err = errno;
    // A file system that keeps no permissions (a memory stick's) refuses even the
    // owner, or says it cannot: its files are as its mount makes them.
    struct stat st {};
    if (err == ENOTSUP || (err == EPERM && ::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid()))
      return 0;
    return err;
  }

  int identity(FileIdentity* out) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    *out = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
  }

 private:
  int fd_;
};

int open_retrying(const std::string& path, int flags, mode_t permissions) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The user's file-creation mask, read without changing it (setting it to read it back
// would leave a moment in which files are made with another). Where it cannot be read,
// the narrowest one, so that nothing is made more open than the user asked for.
mode_t creation_mask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return 077;
  mode_t mask = 077;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

// Whether the name is a symbolic link (after an open said ENOENT: one leading nowhere).
bool is_link(const std::string& path) {
  struct stat st {};
  const int saved = errno;
  const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  errno = saved;
  return link;
}

class PosixFileSystem final : public FileSystem {
 public:
  int open(const std::string& path, OpenMode mode, std::unique_ptr<FileHandle>* out) override {
    // O_NONBLOCK: a FIFO of that name must not hang the open; regular files ignore it.
    int flags = O_CLOEXEC | O_NONBLOCK;
    mode_t permissions = 0644;
    switch (mode) {
      case OpenMode::kReadOnly:
        flags |= O_RDONLY;
        break;
      case OpenMode::kReadWrite:
      case OpenMode::kCreate:  // made below, once the name is known to hold nothing
        flags |= O_RDWR;
        break;
      case OpenMode::kCreateNew:
      case OpenMode::kCreateNewForUser:
        // The owner's alone until copy_access gives it its access.
        permissions = 0600;
        // Made new, so that nothing a link or another's file leads to is ever written.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
    }
    int fd = open_retrying(path, flags, permissions);
    int err = fd < 0 ? errno : 0;
    if (err == ENOENT) {
      if (is_link(path)) return ENOLINK;
      // O_EXCL: a link that took the name in between is not followed either.
      if (mode == OpenMode::kCreate) {
        fd = open_retrying(path, flags | O_CREAT | O_EXCL, permissions);
        err = fd < 0 ? errno : 0;
      }
    }
    if (fd < 0) return err;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      ::close(fd);
      return err;
    }
    *out = std::make_unique<PosixFile>(fd);
    return 0;
  }

  int rename(const std::string& from, const std::string& to) override {
    return retry_eintr(::rename(from.c_str(), to.c_str()));
  }

  int remove(const std::string& path) override { return retry_eintr(::unlink(path.c_str())); }

  int copy_access(const std::string& from, FileHandle& to, OpenMode made) override {
    struct stat st {};
    FileAccess access;
    if (!from.empty() && ::stat(from.c_str(), &st) == 0) {
      access = {static_cast<std::uint32_t>(st.st_mode & 0777), true, st.st_uid, st.st_gid};
    } else if (!from.empty() && errno != ENOENT) {
      return errno;
    } else {
      access.mode = made == OpenMode::kCreateNewForUser ? 0666 & ~creation_mask() : 0644;
    }
    return to.set_access(access);
  }

  int identity(const std::string& path, FileIdentity* out) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    *out = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return 0;
  }

  // Returns 0 when the path is there and an errno value otherwise, so the result must not be read
  // as a bool.
  int exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
  }

  // Takes a file's path and syncs the directory that holds it, so that a created or renamed entry
  // is durable: logs/a gives logs, /a gives /, and a gives the current directory.
  int sync_directory(const std::string& path) override {
    const std::size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = retry_eintr(::fsync(fd));
    ::close(fd);
    return err;
  }
};

}  // namespace

FileSystem& os_file_system() {
  // Stateless: one shared instance is no shared state.
  static PosixFileSystem instance;
  return instance;
}

}  // namespace zentory::files
