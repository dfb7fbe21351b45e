// Replacing a file whole. The new content goes to a scratch file beside it, made new
// (never opened through a link nor into a file that was there), given the access of the
// file it replaces, written, synced and renamed over the name; then the directory is
// synced. So the name never holds a file cut short, a failure leaves the old file as it
// was and no scratch file behind, and a replacement reported done survives a power cut.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files {

struct Replacement {
  std::string path;       // the file replaced, or made when missing
  std::string temporary;  // the scratch name beside it, in the same directory
  // Whose permissions and owner the new file takes, as far as the file system allows
  // (one without them, a memory stick, keeps its own); nothing when it does not exist.
  std::string access_of;
  OpenMode create = OpenMode::kCreateNew;  // or kCreateNewForUser
};

// What failed, for a caller that words the failure in the system's own terms: the errno
// of the call (0 when `fill` failed), and whether it was making the scratch file.
struct ReplaceError {
  int err = 0;
  bool making_temporary = false;
};

// Renames the scratch file `from` over `to` only while `from` still names the file that
// was made under it (`made`, its identity when opened; the file still open): ELOOP when
// another file or a link has taken the name, which is then left alone. ELOOP too when
// the name was taken in the moment between that look and the rename, and `to` holds
// another's file after it.
int rename_made_file(FileSystem& fs, const FileIdentity& made, const std::string& from,
                     const std::string& to);

// `fill` writes the content into the scratch file; its failure is returned as it is.
Fault replace_file(FileSystem& fs, const Replacement& replacement,
                   const std::function<Fault(FileHandle& file)>& fill,
                   ReplaceError* error = nullptr);

// The same with the whole content at hand.
Fault replace_file(FileSystem& fs, const Replacement& replacement, std::string_view bytes,
                   ReplaceError* error = nullptr);

}  // namespace zentory::files
