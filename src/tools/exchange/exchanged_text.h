// Stored texts (code page 437 bytes) as the UTF-8 of exchanged files, and back.
//
// Every byte is written as the glyph the screens show for it, so no control byte ever
// reaches a CSV file. The one byte whose glyph is shared, 0x00 (shown as a blank like
// 0x20), is written as U+2400 SYMBOL FOR NULL, so that every byte value survives the
// round trip.
#pragma once

#include <string>
#include <string_view>

namespace zentory::tools::exchange {

inline constexpr char32_t kNulSymbol = U'\u2400';

std::string stored_to_utf8(std::string_view stored);

// The stored bytes of `utf8`; false with `problem` in words (naming the character and
// where it stands) when the text is not UTF-8 or holds a character code page 437 lacks.
bool utf8_to_stored(std::string_view utf8, std::string* stored, std::string* problem);

// Outside input as a message may quote it: in double quotes, each control character
// written as its number in angle brackets ("<U+001B>") and each byte that is not
// UTF-8 likewise ("<byte 0x9B>"), so that nothing read reaches the terminal as a
// command to it (data::quoted_text, which also numbers the bidirectional controls).
std::string quoted_input(std::string_view text);

}  // namespace zentory::tools::exchange
