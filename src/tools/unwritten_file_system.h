// A view of the operating system's files that never changes them: every file is opened
// for reading only, and whatever the file manager writes through the view (a crash log
// replayed at open, say) is kept in memory and read back over the file's own bytes.
// The check and the dry run of an import see the files as the next start would,
// without writing a byte.
#pragma once

#include <memory>
#include <string>

#include "platform/files/file_system.h"

namespace zentory::tools {

class UnwrittenFileSystem final : public files::FileSystem {
 public:
  explicit UnwrittenFileSystem(files::FileSystem& base = files::os_file_system()) : base_(base) {}

  // Any mode opens the file for reading; a file that does not exist is not made (the
  // error is the one a read-only open gives), nor one made new (EROFS).
  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override;
  // Renaming and removing would change the directory: refused with EROFS.
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int exists(const std::string& path) override { return base_.exists(path); }
  int sync_directory(const std::string&) override { return 0; }

 private:
  files::FileSystem& base_;
};

}  // namespace zentory::tools
