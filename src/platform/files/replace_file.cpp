#include "platform/files/replace_file.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>

namespace zentory::files {

int rename_made_file(FileSystem& fs, const FileIdentity& made, const std::string& from,
                     const std::string& to) {
  if (made.known) {
    // Whoever can write the folder could have put a link or a file of their own under
    // the scratch name since it was made: that must not take the name of ours.
    FileIdentity named;
    if (const int e = fs.identity(from, &named); e != 0) return e;
    if (!(named == made)) return ELOOP;
  }
  if (const int e = fs.rename(from, to); e != 0) return e;
  if (made.known) {
    // The name can still be taken between the look and the rename: then what now holds
    // `to` is not ours, and the replacement must not be reported done.
    FileIdentity named;
    if (const int e = fs.identity(to, &named); e != 0) return e;
    if (!(named == made)) return ELOOP;
  }
  return 0;
}

Fault replace_file(FileSystem& fs, const Replacement& replacement,
                   const std::function<Fault(FileHandle& file)>& fill, ReplaceError* error) {
  ReplaceError ignored;
  ReplaceError& failed = error != nullptr ? *error : ignored;
  failed = {};
  const std::string& temporary = replacement.temporary;
  std::unique_ptr<FileHandle> file;
  if (const int e = fs.open(temporary, replacement.create, &file); e != 0) {
    failed = {e, true};
    return Fault::from_errno(e, temporary);
  }
  FileIdentity made;
  const auto written = [&]() -> Fault {
    if (const int e = file->identity(&made); e != 0) {
      failed.err = e;
      return Fault::from_errno(e, temporary);
    }
    // Before the content, and through the open file: it was made private, and takes
    // the access of the file it replaces only now.
    if (const int e = fs.copy_access(replacement.access_of, *file, replacement.create); e != 0) {
      failed.err = e;
      return Fault::from_errno(e, temporary);
    }
    if (Fault f = fill(*file); f.failed()) return f;
    if (const int e = file->sync(); e != 0) {
      failed.err = e;
      return Fault::from_errno(e, temporary);
    }
    return {};
  };
  Fault f = written();
  bool name_taken = false;
  if (!f.failed()) {
    // Still open: a file closed and gone could hand its identity on to the next one made.
    if (const int e = rename_made_file(fs, made, temporary, replacement.path); e != 0) {
      failed.err = e;
      name_taken = e == ELOOP;
      f = Fault::from_errno(e, replacement.path);
    }
  }
  file.reset();
  // A file that could not be made whole (a full disk, say) leaves nothing behind: the old
  // one keeps its name, and the scratch file would only take room and confuse. What
  // another put under the scratch name is not ours to remove.
  if (f.failed()) {
    if (!name_taken) (void)fs.remove(temporary);
    return f;
  }
  // Until the directory says so, a power cut can still bring the old file back.
  if (const int e = fs.sync_directory(replacement.path); e != 0) {
    failed.err = e;
    return Fault::from_errno(e, replacement.path);
  }
  return {};
}

Fault replace_file(FileSystem& fs, const Replacement& replacement, std::string_view bytes,
                   ReplaceError* error) {
  ReplaceError ignored;
  ReplaceError& failed = error != nullptr ? *error : ignored;
  return replace_file(
      fs, replacement,
      [&](FileHandle& file) -> Fault {
        const std::span<const std::uint8_t> span{
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
        if (const int e = file.write_at(0, span); e != 0) {
          failed.err = e;
          return Fault::from_errno(e, replacement.temporary);
        }
        return {};
      },
      &failed);
}

}  // namespace zentory::files
