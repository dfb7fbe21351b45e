#include "platform/files/replace_file.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zentory::files {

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
  const auto written = [&]() -> Fault {
    // Before the content: a private file's replacement is never readable by others.
    (void)fs.copy_access(replacement.access_of, temporary);
    if (Fault f = fill(*file); f.failed()) return f;
    if (const int e = file->sync(); e != 0) {
      failed.err = e;
      return Fault::from_errno(e, temporary);
    }
    return {};
  };
  Fault f = written();
  file.reset();
  if (!f.failed()) {
    if (const int e = fs.rename(temporary, replacement.path); e != 0) {
      failed.err = e;
      f = Fault::from_errno(e, replacement.path);
    }
  }
  // A file that could not be made whole (a full disk, say) leaves nothing behind: the old
  // one keeps its name, and the scratch file would only take room and confuse.
  if (f.failed()) {
    (void)fs.remove(temporary);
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
