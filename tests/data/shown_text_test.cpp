// Outside text as messages show it: every control, bidirectional control and stray byte
// by number, everything else untouched.
#include "data/shown_text.h"

#include <gtest/gtest.h>

namespace zentory::data {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};

class ShownTextTest : public ::testing::TestWithParam<ShownCase> {};

// Controls that decode as valid UTF-8 appear as code points, and bytes that do not decode appear
// singly as bytes.
TEST_P(ShownTextTest, ShowsEveryCommandToTheTerminalByNumber) {
  EXPECT_EQ(shown_text(GetParam().text), GetParam().shown);
  EXPECT_EQ(quoted_text(GetParam().text), "\"" + GetParam().shown + "\"");
}

// A lone 0x9B is a stray byte, but C2 9B is the control U+009B. The split literals matter, because
// a hex escape would otherwise swallow the digits after it. U+2029, U+200F and U+206A mark the
// limits: they pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    ::testing::Values(
        ShownCase{"Plain", "ITEMS.csv  é €", "ITEMS.csv  é €"}, ShownCase{"Empty", "", ""},
        ShownCase{"TitleSequence", "\x1b]2;PWNED\a", "<U+001B>]2;PWNED<U+0007>"},
        ShownCase{"DeleteAndLineBreaks", "a\x7f\r\n\t", "a<U+007F><U+000D><U+000A><U+0009>"},
        ShownCase{"C1AsUtf8",
                  "\xc2\x9b"
                  "31m",
                  "<U+009B>31m"},
        ShownCase{"StrayBytes",
                  "\x9b\xff"
                  "x\xe2\x82",
                  "<byte 0x9B><byte 0xFF>x<byte 0xE2><byte 0x82>"},
        ShownCase{"Overlong", "\xc0\xaf", "<byte 0xC0><byte 0xAF>"},
        ShownCase{"BidirectionalControls", "a\u202a\u202e\u2066\u2069b\u2029\u200f\u206a",
                  "a<U+202A><U+202E><U+2066><U+2069>b\u2029\u200f\u206a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentory::data
