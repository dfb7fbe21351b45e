/*
 * Checks the code page 437 tables and the UTF-8 conversions built on them. The first tests walk
 * all 256 bytes to see that the glyphs are printable, distinct and reversible, with byte 0 as the
 * one exception because it shows as a blank. A table of known points then pins single glyphs,
 * which the walks cannot do, as a consistent but shuffled table would pass them. The rest covers
 * the way back: what is refused, which aliases are taken, and how malformed UTF-8 fails the whole
 * string.
 */
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace zentory::terminal {
namespace {

TEST(Cp437, EveryByteShowsAPrintableNonControlGlyph) {
  for (int b = 0; b < 256; ++b) {
    const char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_GE(u, U' ') << b;
    EXPECT_FALSE(u >= 0x7F && u < 0xA0) << b;  // C1 controls and DEL act on terminals
  }
}

TEST(Cp437, GlyphsAreDistinctExceptThatZeroShowsAsBlank) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shares the space glyph with 0x20, so its insert would make the
  // later one report a duplicate.
  for (int b = 1; b < 256; ++b) {
    EXPECT_TRUE(seen.insert(cp437_to_unicode(static_cast<std::uint8_t>(b))).second) << b;
  }
  EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(Cp437, EveryByteButZeroRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    const auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  // Two bytes show as a space, 0 and 0x20; the reverse lookup has to settle on 0x20.
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
}

struct Known {
  std::uint8_t byte;
  char32_t glyph;
};
class Cp437Known : public testing::TestWithParam<Known> {};

TEST_P(Cp437Known, ByteShowsItsPcGlyph) {
  EXPECT_EQ(cp437_to_unicode(GetParam().byte), GetParam().glyph);
}

// Points of the character set the screens and printed pages depend on.
INSTANTIATE_TEST_SUITE_P(
    Anchors, Cp437Known,
    testing::Values(Known{0x01, U'\u263A'}, Known{0x07, U'\u2022'}, Known{0x0A, U'\u25D9'},
                    Known{0x0D, U'\u266A'}, Known{0x10, U'\u25BA'}, Known{0x18, U'\u2191'},
                    Known{0x1B, U'\u2190'}, Known{0x1F, U'\u25BC'}, Known{0x41, U'A'},
                    Known{0x7E, U'~'}, Known{0x7F, U'\u2302'}, Known{0x80, U'\u00C7'},
                    Known{0x9B, U'\u00A2'}, Known{0xB0, U'\u2591'}, Known{0xB3, U'\u2502'},
                    Known{0xBA, U'\u2551'}, Known{0xC4, U'\u2500'}, Known{0xC9, U'\u2554'},
                    Known{0xDB, U'\u2588'}, Known{0xE1, U'\u00DF'}, Known{0xFA, U'\u00B7'},
                    Known{0xFE, U'\u25A0'}, Known{0xFF, U'\u00A0'}));

TEST(Cp437, CharactersWithoutAFormAreRefused) {
  // The control characters are refused although bytes 1 and 0x7F have glyphs: byte 1 is reached
  // through U+263A, not through U+0001.
  for (char32_t u : {U'\u0001', U'\u0009', U'\u001B', U'\u007F', U'\u0085', U'\u20AC', U'\u00C0',
                     U'\u4E2D', U'\U0001F600'}) {
    EXPECT_FALSE(unicode_to_cp437(u).has_value()) << static_cast<unsigned>(u);
  }
}

TEST(Cp437, AliasesOfGreekLettersAreAccepted) {
  // Works one way only: byte 0xE1 shows as U+00DF, so a beta does not come back as a beta.
  EXPECT_EQ(unicode_to_cp437(U'\u03B2'), 0xE1);
  EXPECT_EQ(unicode_to_cp437(U'\u2126'), 0xEA);
}

struct Utf8Case {
  const char* name;
  std::string_view utf8;
  // Empty optional when any part has no form or is malformed; "5" before a euro sign is not
  // returned on its own.
  std::optional<std::string> cp437;
};
class Utf8ToCp437 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToCp437, Converts) {
  EXPECT_EQ(utf8_to_cp437(GetParam().utf8), GetParam().cp437);
}

// The overlong no-break space would decode to U+00A0, which has byte 0xFF, so nothing but the
// length check can refuse it. The surrogate bytes spell U+D800, and the last four-byte case spells
// U+110000, one past the end of Unicode.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToCp437,
    testing::Values(Utf8Case{"ascii", "Disk 3", std::string("Disk 3")},
                    Utf8Case{"empty", "", std::string()},
                    Utf8Case{"latin", "\xC3\xA9t\xC3\xA9", std::string("\x82t\x82")},
                    Utf8Case{"box", "\xE2\x95\x94\xE2\x95\x90", std::string("\xC9\xCD")},
                    Utf8Case{"no_form_euro", "5\xE2\x82\xAC", std::nullopt},
                    Utf8Case{"control", "a\tb", std::nullopt},
                    Utf8Case{"lone_continuation", "\x80", std::nullopt},
                    Utf8Case{"truncated", "\xC3", std::nullopt},
                    Utf8Case{"truncated_three", "\xE2\x95", std::nullopt},
                    Utf8Case{"bad_continuation", "\xC3\x41", std::nullopt},
                    Utf8Case{"overlong_slash", "\xC0\xAF", std::nullopt},
                    Utf8Case{"overlong_nbsp", "\xE0\x82\xA0", std::nullopt},
                    Utf8Case{"surrogate", "\xED\xA0\x80", std::nullopt},
                    Utf8Case{"beyond_unicode", "\xF4\x90\x80\x80", std::nullopt},
                    Utf8Case{"invalid_lead", "\xFF", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp437, ToUtf8AndBackIsTheIdentityForNonZeroBytes) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = cp437_to_utf8(all);
  EXPECT_EQ(utf8_to_cp437(utf8), all);
}

TEST(Cp437, AppendUtf8EncodesEachLength) {
  std::string out;
  // One character for each UTF-8 length from one to four bytes, all added to the same string, so
  // overwriting earlier output would show.
  for (char32_t u : {U'A', U'\u00E9', U'\u2554', U'\U0001F600'}) append_utf8(out, u);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zentory::terminal
