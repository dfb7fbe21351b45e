// ASCII case folding: only a-z and A-Z change; the code page 437 letters above 127 (which
// a locale would fold, or take for other letters) and every other byte stay as they are.
#include "data/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace zentory::data {
namespace {

TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    EXPECT_EQ(ascii_upper(c), lower ? c - 32 : c) << c;
    EXPECT_EQ(ascii_lower(c), upper ? c + 32 : c) << c;
    const char ch = static_cast<char>(c);
    EXPECT_EQ(ascii_upper(ch), static_cast<char>(ascii_upper(c))) << c;
  }
}

TEST(AsciiCase, TextsAndComparisons) {
  EXPECT_EQ(ascii_upper("zentory.k01 \x81\x84"), "ZENTORY.K01 \x81\x84");
  EXPECT_EQ(ascii_lower("Item NUMBER"), "item number");
  EXPECT_TRUE(equal_ignoring_case("UPDATE_1", "update_1"));
  EXPECT_FALSE(equal_ignoring_case("\x81", "\x9A"));  // u umlaut and its capital: not ASCII
  EXPECT_FALSE(equal_ignoring_case("abc", "abcd"));
  EXPECT_FALSE(equal_ignoring_case("[", "{"));  // 0x5B and 0x7B differ by 32 but are no letters
}

}  // namespace
}  // namespace zentory::data
