/*
 * Walks the text one code point at a time, copying ordinary ones through byte for byte and writing
 * the others as bracketed numbers.
 */
#include "data/shown_text.h"

#include <cstdio>

#include "data/code_page_437.h"

namespace zentory::data {
namespace {

bool is_shown_by_number(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const auto cp = next_code_point(text, &at);
    // Holds either form: "<byte 0x9B>" is the longest, 11 characters plus the terminator.
    char name[16];
    if (!cp) {
      std::snprintf(name, sizeof name, "<byte 0x%02X>", static_cast<unsigned char>(text[at]));
      out += name;
      // Steps over just the one bad byte, so decoding resumes at the next and the loop still ends.
      ++at;
    } else if (is_shown_by_number(*cp)) {
      std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(*cp));
      out += name;
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

std::string quoted_text(std::string_view text) {
  return "\"" + shown_text(text) + "\"";
}

}  // namespace zentory::data
