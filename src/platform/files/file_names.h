// The data file's name and the names of its companion files (key, memo, log, ...).
#pragma once

#include <string>
#include <string_view>

namespace zentory::files {

inline constexpr std::string_view kMemoExtension = ".MEM";
inline constexpr std::string_view kLogExtension = ".LOG";
inline constexpr std::string_view kHistoryExtension = ".HST";
inline constexpr std::string_view kSideExtension = ".TRM";
inline constexpr std::string_view kBuildReportExtension = ".BLD";
inline constexpr std::string_view kTemporaryExtension = ".TMP";

// 0 when `name` can name a data file; otherwise 45 (not a valid name) or 66 (it carries
// an extension the manager keeps for its companion files).
int check_data_file_name(std::string_view name);

// `name` with its extension (after the last '.' of the last path component) replaced by
// `extension` (".K01"), or with `extension` appended when it has none.
std::string companion_of(std::string_view name, std::string_view extension);

// `path` without its folder: "ZENTORY.LOG" for "/srv/inventory/ZENTORY.LOG".
std::string base_name_of(std::string_view path);

// ".K01" for key 0, ".K02" for key 1, ...
std::string key_extension(std::size_t key);

// A file of an earlier inventory that a create moved aside rather than replace it.
struct SetAside {
  std::string from;  // "ZENTORY.MEM"
  std::string to;    // "ZENTORY.MEM.1"
};

// The name `path` is moved aside to: "ZENTORY.MEM" and 2 give "ZENTORY.MEM.2".
std::string set_aside_name(std::string_view path, unsigned number);
// The number `file_name` carries as a name `original` was moved aside to (2 for
// "ZENTORY.MEM.2" and "ZENTORY.MEM"; letter case as the create wrote it), 0 when it is not one.
unsigned set_aside_number(std::string_view file_name, std::string_view original);

}  // namespace zentory::files
