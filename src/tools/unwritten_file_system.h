// A view of the operating system's files that never changes them: every file is opened
// for reading only, and whatever the file manager writes through the view (a crash log
// replayed at open, say) is kept in memory and read back over the file's own bytes.
// The check and the dry run of an import see the files as the next start would,
// without writing a byte.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/files/file_system.h"

namespace zentory::tools {

class UnwrittenFileSystem final : public files::FileSystem {
 public:
  // What the view does with the files the manager makes, renames and removes.
  enum class NewFiles {
    // Refused (EROFS; a file that does not exist is not made, with the error a
    // read-only open gives), and every open sees the file's own bytes afresh.
    kRefused,
    // Made, renamed and removed in memory: an open finds what was written under that
    // name through the view, so key files rebuilt through it can be read back. Used to
    // list from key files that missed what a crash left in the log.
    kInMemory,
  };

  explicit UnwrittenFileSystem(files::FileSystem& base = files::os_file_system(),
                               NewFiles new_files = NewFiles::kRefused)
      : base_(base), new_files_(new_files) {}
  ~UnwrittenFileSystem() override;

  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int exists(const std::string& path) override;
  int sync_directory(const std::string&) override { return 0; }

  struct Content;  // one file as the view shows it

 private:
  int open_base(const std::string& path, std::shared_ptr<Content>* out);

  files::FileSystem& base_;
  NewFiles new_files_;
  // kInMemory: every name the view has seen, with what it holds (null: removed).
  std::map<std::string, std::shared_ptr<Content>> names_;
};

}  // namespace zentory::tools
