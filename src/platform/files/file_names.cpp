/*
 * Checks, builds and takes apart file names purely as text, without touching the disk. Everything
 * about extensions rests on extension_of(): check_data_file_name() uses it to refuse the endings
 * kept for companions, and companion_of() to swap one ending for another. set_aside_name() and
 * set_aside_number() are a pair, the second reading back the number the first appended.
 */
#include "platform/files/file_names.h"

#include <array>
#include <cctype>
#include <climits>
#include <string>

#include "data/ascii_case.h"
#include "data/error_codes.h"

namespace zentory::files {
namespace {

constexpr std::size_t kMaxComponent = 255;

// A name ending in '/' gives an empty component, which check_data_file_name() refuses. The view
// points into `name`.
std::string_view last_component(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The extension of the last component including its '.', or empty.
std::string_view extension_of(std::string_view name) {
  const std::string_view base = last_component(name);
  const std::size_t dot = base.rfind('.');
  // A leading dot starts no extension: ".stock" has none, so its memo file would be ".stock.MEM".
  if (dot == std::string_view::npos || dot == 0) return {};
  return base.substr(dot);
}

bool equal_folded(std::string_view a, std::string_view b) {
  return data::equal_ignoring_case(a, b);
}

// The length is tested first so that the indexing stays in range; ".K07" and ".k07" match, ".K7"
// and ".KEY" do not.
bool is_key_extension(std::string_view ext) {
  return ext.size() == 4 && (ext[1] == 'K' || ext[1] == 'k') &&
         std::isdigit(static_cast<unsigned char>(ext[2])) &&
         std::isdigit(static_cast<unsigned char>(ext[3]));
}

}  // namespace

int check_data_file_name(std::string_view name) {
  // PATH_MAX counts the terminating null, so a name of exactly that length is already too long.
  if (name.empty() || name.size() >= PATH_MAX) return data::kInvalidFilename;
  for (const char c : name) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not negative and taken for
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    // Control characters and wildcards name no file the program could mean.
    if (u < 0x20 || u == 0x7F || c == '*' || c == '?') return data::kInvalidFilename;
  }
  const std::string_view base = last_component(name);
  if (base.empty() || base == "." || base == ".." || base.size() > kMaxComponent)
    return data::kInvalidFilename;
  // A data file "STOCK.MEM" would be its own memo file, as companion_of() would give the same name
  // back.
  const std::string_view ext = extension_of(name);
  constexpr std::array<std::string_view, 6> kReserved = {
      kMemoExtension, kLogExtension,         kHistoryExtension,
      kSideExtension, kBuildReportExtension, kTemporaryExtension};
  for (const std::string_view reserved : kReserved)
    if (equal_folded(ext, reserved)) return data::kInvalidFileExtension;
  if (is_key_extension(ext)) return data::kInvalidFileExtension;
  return data::kNoError;
}

std::string companion_of(std::string_view name, std::string_view extension) {
  const std::string_view ext = extension_of(name);
  // The extension is always the tail of `name`, so cutting its length keeps the folder:
  // "/a.b/STOCK.DAT" becomes "/a.b/STOCK".
  std::string result(name.substr(0, name.size() - ext.size()));
  result += extension;
  return result;
}

std::string base_name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string key_extension(std::size_t key) {
  // Key 11 gives n = 12 and ".K12". Two digits keep the names distinct for keys 0 to 99.
  const std::size_t n = key + 1;
  std::string ext = ".K";
  ext += static_cast<char>('0' + (n / 10) % 10);
  ext += static_cast<char>('0' + n % 10);
  return ext;
}

std::string set_aside_name(std::string_view path, unsigned number) {
  return std::string(path) + "." + std::to_string(number);
}

unsigned set_aside_number(std::string_view file_name, std::string_view original) {
  // The length test leaves at least one character after the dot, which digits.front() below needs.
  if (file_name.size() < original.size() + 2 || !file_name.starts_with(original) ||
      file_name[original.size()] != '.')
    return 0;
  const std::string_view digits = file_name.substr(original.size() + 1);
  // Nine digits at most: no number the create gives can be longer, and none overflows.
  if (digits.size() > 9 || digits.front() == '0') return 0;
  unsigned number = 0;
  // One other character refuses the whole name, so "ZENTORY.MEM.2a" gives 0, not 2.
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

}  // namespace zentory::files
