// Checking the data files of the current directory without changing them: the data
// file's header and every record slot, the notes chain of every record, each key file
// against the entries a rebuild would give it, and the site file's one record. Each
// fault found is a finding in words a user understands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/inspect/file_check.h"

namespace zentory::tools::check {

// What mends a fault: kRebuild is zentory --repair (the key files are rebuilt from the
// data file); kOpen, ZenTory by itself at its next start (so does --repair).
using Remedy = files::inspect::Remedy;

struct Finding {
  std::string file;         // "ZENTORY.K03"
  std::int32_t record = 0;  // the record concerned; 0 for the file as a whole
  std::string about;        // what the record is, " (item 7)"; may be empty
  std::string problem;      // in words
  Remedy remedy = Remedy::kBackup;
};

// What the file manager's check says of the file as a whole, and its findings in words.
struct FileReport : files::inspect::CheckSummary {
  std::string name;  // the data file
  std::vector<Finding> findings;

  bool sound() const { return opened && findings.empty(); }
  bool needs(Remedy remedy) const;
};

// A file that a start (or an import) moved aside when it had to make a data file anew:
// kept for the user, never read by ZenTory.
struct SetAsideFile {
  std::string name;  // "ZENTORY.MEM.1"
  std::string what;  // "the notes file of an earlier ZENTORY.DAT"
};

struct CheckReport {
  FileReport inventory;
  FileReport site;
  std::vector<SetAsideFile> set_aside;  // in name order
};

// `view` must be a file system that writes nothing (UnwrittenFileSystem): the log a
// crash left is replayed into it, so the files are judged as the next start sees them.
// The data files are locked while they are checked.
CheckReport check_files(files::FileSystem& view);

}  // namespace zentory::tools::check
