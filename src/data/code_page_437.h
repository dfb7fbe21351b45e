// Code page 437, the character set of every stored text and of the screen cells, and
// Unicode, the character set of terminals and of exchanged files (UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentory::data {

// The glyph a byte shows: every byte has one, the control range included, so a byte
// from a data file can never act on a terminal. 0x00 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte for a character, or nothing when code page 437 has no such character.
// A blank gives 0x20, never 0x00.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Bytes as UTF-8, each byte as its glyph.
std::string cp437_to_utf8(std::string_view cp437);
// UTF-8 as bytes; nothing when the text is not valid UTF-8 or holds a character
// without a code page 437 form.
std::optional<std::string> utf8_to_cp437(std::string_view utf8);

// Decodes the character at utf8[*at] and moves *at past it; nothing (and *at
// unchanged) when no valid UTF-8 sequence starts there (overlong forms and surrogates
// included).
std::optional<char32_t> next_code_point(std::string_view utf8, std::size_t* at);

// Appends one code point as UTF-8 (at most 4 bytes).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace zentory::data
