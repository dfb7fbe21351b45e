// Finding the help file and reading a topic out of it. The file's format is described
// at the top of help/ZENTORY.HLP:
//   - everything before the first topic line is a description, never shown;
//   - a line "@topic NAME Title words" starts topic NAME (matched without regard to
//     case); the title is optional;
//   - the topic's text is every following line up to the next topic line; blank lines
//     at its end are dropped; tabs stand for blanks to the next multiple of 8;
//   - the text is UTF-8; a character without a code page 437 form shows as '?'.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentory::runtime::help {

// Where a help file name without a directory is looked for, after the current
// directory: each directory of `path_variable` (':'-separated, an empty entry meaning
// the current directory), then `executable_dir` and `executable_dir`/../share/zentory.
struct SearchPlaces {
  std::string path_variable;
  std::filesystem::path executable_dir;  // empty: not known
};

// PATH and the directory of the running executable.
SearchPlaces search_places_of_this_process();

// `name` with ".HLP" added when its last component has no extension.
std::string with_default_extension(std::string_view name);

// The first existing regular file named `name` (default extension added) in the places
// above; a name holding a '/' is taken as it is and not searched for.
std::optional<std::filesystem::path> find_help_file(std::string_view name,
                                                    const SearchPlaces& places);

// The text of a help file, at most kMaxHelpFileBytes of it; nothing when it cannot be read.
inline constexpr std::size_t kMaxHelpFileBytes = 1 << 20;
std::optional<std::string> read_help_file(const std::filesystem::path& file);

struct Topic {
  std::string title;               // code page 437
  std::vector<std::string> lines;  // code page 437, tabs expanded, not yet wrapped
};

// The topic `name` of a help file's text; nothing when the file has no such topic or
// `name` is blank.
std::optional<Topic> find_topic(std::string_view file_text, std::string_view name);

// Lines longer than `width` broken at the last blank that fits (or at `width` when
// there is none); the blanks at a break are dropped.
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, int width);

}  // namespace zentory::runtime::help
