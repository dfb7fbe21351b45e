// The passes of the file check share what the data file pass read: every live
// record's bytes, and how to name a record to the user.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/key_file.h"
#include "platform/files/keyed_file.h"
#include "tools/file_check.h"

namespace zentory::tools {

struct DataSnapshot {
  const files::FileDeclaration* declaration = nullptr;
  files::KeyStamp stamp;
  std::uint32_t slot_count = 0;
  std::vector<std::uint8_t> live;     // by record number (index 0 unused): 1 when live
  std::vector<std::uint8_t> records;  // the record bytes of every slot, one after another
  // " (item 7)" and the like, from a record's bytes.
  std::function<std::string(std::span<const std::uint8_t>)> about;

  bool is_live(std::uint32_t n) const { return n >= 1 && n <= slot_count && live[n] != 0; }
  std::span<const std::uint8_t> record(std::uint32_t n) const {
    const std::size_t length = declaration->record_length;
    return {records.data() + (n - 1) * length, length};
  }
  std::string about_record(std::uint32_t n) const {
    return is_live(n) && about ? about(record(n)) : std::string();
  }
};

// What the user calls each key's order, by key (from 0), and the field it is built on.
struct KeyMeaning {
  std::string order;  // "the order by product name"
  std::string field;  // "product name"
};

// Compares each key file with the entries a rebuild from `data` would give it.
void check_key_files(files::FileSystem& view, const DataSnapshot& data,
                     const std::vector<KeyMeaning>& meanings, FileReport* report);

void add_finding(FileReport* report, std::string file, std::string problem, Remedy remedy,
                 std::int32_t record = 0, std::string about = {});

}  // namespace zentory::tools
