// The file manager's findings in the words --check and --repair print.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_check.h"
#include "tools/file_check.h"

namespace zentory::tools {

// What the user calls a key's order, and the field it is built on.
struct KeyMeaning {
  std::string order;  // "the order by product name"
  std::string field;  // "product name"
};

// What the words of one data file's findings need besides the findings.
struct FileWords {
  std::string name;          // the data file
  std::string when_missing;  // what the next start does about a missing data file
  std::vector<KeyMeaning> keys;
  std::vector<std::string> field_faults;  // by the code of a kFieldDamaged finding, from 1
  // " (item 7)" and the like, from a record's bytes; empty: records by number only.
  std::function<std::string(std::span<const std::uint8_t>)> about;
};

Finding finding_in_words(const files::Finding& finding, const files::CheckedFile& checked,
                         const FileWords& words);

}  // namespace zentory::tools
