/*
 * Converts text between code page 437 bytes and UTF-8, and words the reasons when a character
 * cannot be stored. The NUL byte travels as kNulSymbol in both directions, so the two conversions
 * must keep treating it alike.
 */
#include "tools/exchange/exchanged_text.h"

#include <cstdio>

#include "data/code_page_437.h"
#include "data/shown_text.h"

namespace zentory::tools::exchange {
namespace {

std::string code_point_name(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

bool is_control(char32_t cp) {
  // Covers the C0 controls, DEL and the C1 range, none of which has a visible form to quote.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

// How a refused character is named to the user: controls by what they are, others as
// themselves and by number.
std::string describe(char32_t cp) {
  switch (cp) {
    case U'\n':
    case U'\r':
      return "a line break";
    case U'\t':
      return "a tab";
    default:
      break;
  }
  if (is_control(cp)) return "the control character " + code_point_name(cp);
  std::string shown = "\"";
  data::append_utf8(shown, cp);
  return shown + "\" (" + code_point_name(cp) + ")";
}

}  // namespace

std::string quoted_input(std::string_view text) {
  return data::quoted_text(text);
}

std::string stored_to_utf8(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (const char c : stored) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      // Bytes below 0x20 and 0x7F also go through the table, so they come out as glyphs and not as
      // controls.
      data::append_utf8(out, byte == 0 ? kNulSymbol : data::cp437_to_unicode(byte));
    }
  }
  return out;
}

bool utf8_to_stored(std::string_view utf8, std::string* stored, std::string* problem) {
  stored->clear();
  std::size_t at = 0;
  int character = 0;
  while (at < utf8.size()) {
    ++character;
    const auto cp = data::next_code_point(utf8, &at);
    // On failure, stored keeps the bytes converted so far, so callers must heed the result.
    if (!cp) {
      *problem = "is not valid UTF-8 (byte " + std::to_string(at + 1) + " of the value)";
      return false;
    }
    // Tested before the table lookup, because code page 437 has no U+2400 and would refuse it.
    if (*cp == kNulSymbol) {
      stored->push_back('\0');
      continue;
    }
    const auto byte = data::unicode_to_cp437(*cp);
    if (!byte) {
      *problem = "holds " + describe(*cp) + " as character " + std::to_string(character) +
                 ", which code page 437 cannot store";
      return false;
    }
    stored->push_back(static_cast<char>(*byte));
  }
  return true;
}

}  // namespace zentory::tools::exchange
