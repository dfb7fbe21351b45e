// Code page 437, the character set of the cells, and Unicode, the terminal's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentory::terminal {

// The glyph a cell byte shows: every byte has one, the control range included, so a
// byte from a data file can never act on the terminal. 0x00 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte for a typed character, or nothing when code page 437 has no such character.
// A blank gives 0x20, never 0x00.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Cell bytes as UTF-8, for diagnostics and tests.
std::string cp437_to_utf8(std::string_view cp437);
// Typed UTF-8 as cell bytes; nothing when the text is not valid UTF-8 or holds a
// character without a code page 437 form.
std::optional<std::string> utf8_to_cp437(std::string_view utf8);

// Appends one code point as UTF-8 (at most 4 bytes).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace zentory::terminal
