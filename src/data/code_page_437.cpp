/*
 * Translates text between code page 437 and Unicode, with UTF-8 as the outside form. One table,
 * kGlyphs, serves both directions: indexed by byte on the way out, searched by character on the
 * way in, where kAliases adds a few more accepted spellings. Going out cannot fail, as each byte
 * has a glyph; coming in is all or nothing, and utf8_to_cp437 gives up at the first malformed
 * sequence or character without a byte.
 */
#include "data/code_page_437.h"

#include <array>

namespace zentory::data {

namespace {

// Row n holds bytes 8n .. 8n+7. The low range shows the glyphs the PC display drew for
// those bytes instead of acting on them.
constexpr std::array<char16_t, 256> kGlyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',  // 00
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',  // 08
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',  // 10
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',  // 18
    u' ',      u'!',      u'"',      u'#',      u'$',      u'%',      u'&',      u'\'',      // 20
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',       // 28
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',       // 30
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',       // 38
    u'@',      u'A',      u'B',      u'C',      u'D',      u'E',      u'F',      u'G',       // 40
    u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',       // 48
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',       // 50
    u'X',      u'Y',      u'Z',      u'[',      u'\\',     u']',      u'^',      u'_',       // 58
    u'`',      u'a',      u'b',      u'c',      u'd',      u'e',      u'f',      u'g',       // 60
    u'h',      u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',       // 68
    u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',       // 70
    u'x',      u'y',      u'z',      u'{',      u'|',      u'}',      u'~',      u'\u2302',  // 78
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',  // 80
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',  // 88
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',  // 90
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',  // 98
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',  // A0
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',  // A8
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',  // B0
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',  // B8
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',  // C0
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',  // C8
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',  // D0
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',  // D8
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',  // E0
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',  // E8
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',  // F0
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',  // F8
};

// Other spellings of a few characters that keyboards and input methods commonly send.
struct Alias {
  char32_t code_point;
  std::uint8_t byte;
};
// Used only from Unicode to bytes, so these do not survive a round trip: Greek beta is stored as
// 0xE1 and comes back as U+00DF, the sharp s.
constexpr std::array<Alias, 5> kAliases = {{
    {U'\u03B2', 0xE1},  // Greek beta for the sharp s
    {U'\u2126', 0xEA},  // ohm sign for omega
    {U'\u2208', 0xEE},  // element-of for epsilon
    {U'\u220A', 0xEE},
    {U'\u2205', 0xED},  // empty set for phi
}};

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
  // A byte cannot index outside the 256 entries, so no range check is needed.
  return kGlyphs[byte];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point) {
  // Printable ASCII stands for itself; only the rest needs the table.
  if (code_point >= U' ' && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  // Starts at 1 because entry 0 is a blank too, and a blank must give 0x20. Control characters
  // such as a line feed are not in the table, which holds the glyphs drawn for those bytes, so
  // they find no byte.
  for (int b = 1; b < 256; ++b) {
    if (kGlyphs[static_cast<std::size_t>(b)] == code_point) return static_cast<std::uint8_t>(b);
  }
  // Tried after the table, so an alias cannot displace a character that has its own byte.
  for (const Alias& alias : kAliases) {
    if (alias.code_point == code_point) return alias.byte;
  }
  return std::nullopt;
}

// The size of the code point picks the length, and each byte after the first carries six bits.
// U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29. The value is not checked, so the caller must
// pass a real character.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+2502 gives E2 94 82: the top four bits are 2, the middle six 0x14, the low six 2.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  // A lower bound only: glyphs outside ASCII take two or three bytes each.
  out.reserve(cp437.size());
  for (char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six
// more. Work is done on a copy of the position, and *at is written only once the whole sequence
// has passed.
std::optional<char32_t> next_code_point(std::string_view utf8, std::size_t* at) {
  std::size_t i = *at;
  // The end of the text gives nothing, just as a bad sequence does, so a caller must compare *at
  // with the size to tell them apart.
  if (i >= utf8.size()) return std::nullopt;
  // Unsigned, because a plain char may be signed, and a byte from 0x80 up would then be negative
  // and pass for ASCII.
  const auto lead = static_cast<unsigned char>(utf8[i]);
  int extra;
  char32_t cp;
  if (lead < 0x80) {
    extra = 0;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    // A continuation byte (0x80..0xBF) or 0xF8 and above cannot start a character.
    return std::nullopt;
  }
  // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
  // text is refused before it is read.
  if (i + static_cast<std::size_t>(extra) >= utf8.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
    // Each following byte must have the form 10xxxxxx; otherwise the next character has begun too
    // early.
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // kMinimum is indexed by the number of following bytes. C0 80 decodes to 0, below the 0x80 a
  // two-byte form must reach, and is refused.
  if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    return std::nullopt;
  }
  *at = i + static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::optional<std::string> utf8_to_cp437(std::string_view utf8) {
  std::string out;
  // Enough for the whole result: each character takes at least one byte of UTF-8 and gives exactly
  // one.
  out.reserve(utf8.size());
  std::size_t i = 0;
  // Ends because each decoded character moves i on by at least one byte, and a failed one returns.
  while (i < utf8.size()) {
    const auto cp = next_code_point(utf8, &i);
    if (!cp) return std::nullopt;
    const auto byte = unicode_to_cp437(*cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace zentory::data
