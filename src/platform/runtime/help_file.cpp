/*
 * Finds a help file on disk, reads it and cuts one topic out of it as lines of code page 437 text,
 * which can then be wrapped to a width. The steps feed one another: the search places lead to a
 * path, the path to the file's bytes, the bytes to a topic, and its lines to wrapped rows. They
 * share no state; a file or topic that is not found comes back as an empty optional.
 */
#include "platform/runtime/help_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "data/ascii_case.h"
#include "platform/terminal/cp437.h"

namespace zentory::runtime::help {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTopicMarker = "@topic";
constexpr std::string_view kDefaultExtension = ".HLP";
constexpr int kTabStop = 8;

// The error_code overload reports failure instead of throwing, so a path that cannot be examined
// counts as no file and the search moves on. A directory of the same name does not match either.
bool exists_as_file(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

std::string upper(std::string_view text) {
  return data::ascii_upper(text);
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One UTF-8 character at a time, so that a single character without a code page 437
// form costs only itself.
std::string to_cp437(std::string_view utf8) {
  if (auto whole = terminal::utf8_to_cp437(utf8)) return *whole;
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // The lead byte gives the length: 0xC3 means two bytes, 0xE2 three. A stray continuation byte
    // such as 0x80 counts as one, so the loop still advances.
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    // A sequence cut off by the end of the text must not carry the index past it.
    length = std::min(length, utf8.size() - i);
    const auto one = terminal::utf8_to_cp437(utf8.substr(i, length));
    out += one && one->size() == 1 ? *one : std::string("?");
    i += length;
  }
  return out;
}

// Tabs have no code page 437 form of their own: kept apart so they can be expanded
// by the columns of the converted text.
std::string to_cp437_keeping_tabs(std::string_view utf8) {
  std::string out;
  for (;;) {
    const auto tab = utf8.find('\t');
    out += to_cp437(utf8.substr(0, tab));
    if (tab == std::string_view::npos) return out;
    out.push_back('\t');
    utf8.remove_prefix(tab + 1);
  }
}

std::string expand_tabs(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      // The output size serves as the column, which holds because the text is already one byte per
      // character. After "ab" a tab adds 8 - 2 = 6 blanks; at column 8 it adds a full 8.
      out.append(static_cast<std::size_t>(kTabStop - static_cast<int>(out.size()) % kTabStop), ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The topic name of a topic line, or nothing when `line` is not one; `title` gets the rest.
std::optional<std::string> topic_line(std::string_view line, std::string& title) {
  if (!line.starts_with(kTopicMarker)) return std::nullopt;
  std::string_view rest = line.substr(kTopicMarker.size());
  // "@topics" is ordinary text. A bare "@topic" still counts, with an empty name, and so ends the
  // topic before it.
  if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
  rest = trim(rest);
  const auto end = rest.find_first_of(" \t");
  const std::string_view name = rest.substr(0, end);
  title = end == std::string_view::npos ? std::string() : std::string(trim(rest.substr(end)));
  return upper(name);
}

}  // namespace

SearchPlaces search_places_of_this_process() {
  SearchPlaces places;
  if (const char* path = std::getenv("PATH")) places.path_variable = path;
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) places.executable_dir = executable.parent_path();
  return places;
}

std::string with_default_extension(std::string_view name) {
  std::string file(name);
  if (!fs::path(file).has_extension()) file += kDefaultExtension;
  return file;
}

std::optional<fs::path> find_help_file(std::string_view name, const SearchPlaces& places) {
  if (trim(name).empty()) return std::nullopt;
  const std::string file = with_default_extension(trim(name));
  // A name with a slash is taken as a path and never looked up in the search places.
  if (file.find('/') != std::string::npos) {
    if (exists_as_file(file)) return fs::path(file);
    return std::nullopt;
  }
  // The order is the precedence, since the first match wins: current directory, PATH, the
  // executable's directory, then the share directory beside it.
  std::vector<fs::path> directories{"."};
  std::string_view path = places.path_variable;
  while (!path.empty()) {
    const auto colon = path.find(':');
    const std::string_view entry = path.substr(0, colon);
    directories.emplace_back(entry.empty() ? fs::path(".") : fs::path(entry));
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  if (!places.executable_dir.empty()) {
    directories.push_back(places.executable_dir);
    directories.push_back(places.executable_dir.parent_path() / "share" / "zentory");
  }
  for (const auto& directory : directories) {
    if (exists_as_file(directory / file)) return directory / file;
  }
  return std::nullopt;
}

std::optional<std::string> read_help_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // At most kMaxHelpFileBytes are read. A shorter file sets eof and fail but not bad, and gcount()
  // then gives the true length.
  std::string text(kMaxHelpFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::optional<Topic> find_topic(std::string_view file_text, std::string_view name) {
  const std::string wanted = upper(trim(name));
  if (wanted.empty()) return std::nullopt;
  std::optional<Topic> found;
  while (!file_text.empty()) {
    const auto newline = file_text.find('\n');
    std::string_view line = file_text.substr(0, newline);
    // Without the npos case, npos + 1 would wrap to 0 and a last line lacking a newline would
    // repeat forever.
    file_text.remove_prefix(newline == std::string_view::npos ? file_text.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string title;
    if (auto topic = topic_line(line, title)) {
      if (found) break;  // the next topic ends the one wanted
      if (*topic == wanted) found = Topic{to_cp437(title), {}};
      continue;
    }
    if (found) found->lines.push_back(expand_tabs(to_cp437_keeping_tabs(line)));
  }
  if (found) {
    auto& lines = found->lines;
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  }
  return found;
}

std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, int width) {
  // At least 1, so that each pass removes something and the loop ends.
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string_view rest = line;
    while (rest.size() > limit) {
      // Looks one character past the limit, so a word that just fits stays whole: at width 5,
      // "hello world" breaks at index 5 into "hello" and "world".
      std::size_t cut = rest.substr(0, limit + 1).find_last_of(' ');
      std::string_view head;
      if (cut != std::string_view::npos) {
        head = rest.substr(0, cut);
        while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
      }
      if (head.empty()) {  // no blank to break at after the indentation: break mid-word
        cut = limit;
        head = rest.substr(0, limit);
      }
      out.emplace_back(head);
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    out.emplace_back(rest);
  }
  return out;
}

}  // namespace zentory::runtime::help
