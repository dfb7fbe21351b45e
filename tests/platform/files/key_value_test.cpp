// Key values as bytes, the blank test, and the names of data files and their companions.

#include "platform/files/btree/key_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/error_codes.h"
#include "platform/files/file_names.h"

namespace zentory::files {
namespace {

// Takes ints so that the tables can write 0xFF without casts; only the low 8 bits of each are
// kept.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<std::uint8_t> out;
  for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

std::vector<std::uint8_t> text(const std::string& s) {
  return {s.begin(), s.end()};
}

// One record with the key value expected from it. `blank` is what the blank test alone must say,
// whether or not the key keeps blank values.
struct ValueCase {
  const char* name;
  KeyDeclaration key;
  std::vector<std::uint8_t> record;
  std::vector<std::uint8_t> value;
  bool blank;
};

class KeyValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(KeyValueTest, BuildsTheValueAndTellsBlank) {
  const ValueCase& c = GetParam();
  std::vector<std::uint8_t> value(c.key.part.length);
  btree::build_key_value(c.key, c.record, value);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(btree::key_is_blank(c.key, c.record), c.blank);
  const bool takes = (c.key.attributes & kKeyKeepBlank) != 0 || !c.blank;
  EXPECT_EQ(btree::key_takes_record(c.key, c.record), takes);
}

constexpr KeyDeclaration kInt16{{0, 2, KeyKind::kSigned16}, kKeyCaseFold};
// This key and the two text keys start at offset 1, so their records open with a filler byte (9 or
// x) that must not show up in the value.
constexpr KeyDeclaration kInt32{{1, 4, KeyKind::kSigned32}, kKeyKeepBlank};
constexpr KeyDeclaration kFolded{{1, 4, KeyKind::kText}, kKeyDuplicates | kKeyCaseFold};
constexpr KeyDeclaration kExact{{1, 4, KeyKind::kText}, kKeyDuplicates};

// Inverting the top bit makes plain byte comparison follow signed order: -1 gives 7F FF, 0 gives
// 80 00 and 1 gives 80 01. For 258 the record holds 02 01; swapped that is 01 02, and with the top
// bit inverted 81 02. The text cases use the neighbours of the letter ranges, such as { just after
// z and ` just before a, to pin down where folding stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueTest,
    ::testing::Values(
        // Signed 16-bit, little-endian in the record: high byte first, top bit inverted.
        ValueCase{"one", kInt16, bytes({0x01, 0x00}), bytes({0x80, 0x01}), false},
        ValueCase{"minus_one", kInt16, bytes({0xFF, 0xFF}), bytes({0x7F, 0xFF}), false},
        ValueCase{"zero_is_blank", kInt16, bytes({0x00, 0x00}), bytes({0x80, 0x00}), true},
        ValueCase{"highest", kInt16, bytes({0xFF, 0x7F}), bytes({0xFF, 0xFF}), false},
        ValueCase{"lowest", kInt16, bytes({0x00, 0x80}), bytes({0x00, 0x00}), false},
        ValueCase{"item_258", kInt16, bytes({0x02, 0x01}), bytes({0x81, 0x02}), false},
        // Signed 32-bit at offset 1.
        ValueCase{"int32_one", kInt32, bytes({9, 1, 0, 0, 0}), bytes({0x80, 0, 0, 1}), false},
        ValueCase{"int32_minus_two", kInt32, bytes({9, 0xFE, 0xFF, 0xFF, 0xFF}),
                  bytes({0x7F, 0xFF, 0xFF, 0xFE}), false},
        ValueCase{"int32_zero_kept", kInt32, bytes({9, 0, 0, 0, 0}), bytes({0x80, 0, 0, 0}), true},
        // Text: only a-z fold; other bytes (code page 437 letters included) stay.
        ValueCase{"folds_letters", kFolded, text("xaZz{"), text("AZZ{"), false},
        ValueCase{"leaves_others", kFolded,
                  text("x\x82\xa4"
                       "`@"),
                  text("\x82\xa4`@"), false},
        ValueCase{"exact_case", kExact, text("xabC "), text("abC "), false},
        ValueCase{"spaces_are_blank", kFolded, text("x    "), text("    "), true},
        ValueCase{"nul_is_not_blank", kFolded, bytes({'x', 0, 0, 0, 0}), bytes({0, 0, 0, 0}),
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyEntry, RecordNumberFollowsTheValueHighByteFirst) {
  std::vector<std::uint8_t> entry(6);
  btree::build_key_entry(kInt16, bytes({0x05, 0x00}), 0x01020304, entry);
  EXPECT_EQ(entry, bytes({0x80, 0x05, 0x01, 0x02, 0x03, 0x04}));
}

TEST(KeyEntry, ByteOrderOfEntriesIsValueThenRecordNumber) {
  // "ABC" sorts before "ABCD": the trailing space is lower than any letter.
  const KeyDeclaration key{{0, 4, KeyKind::kText}, kKeyDuplicates | kKeyCaseFold};
  auto entry_of = [&](const std::string& s, std::uint32_t n) {
    std::vector<std::uint8_t> e(8);
    btree::build_key_entry(key, text(s), n, e);
    return e;
  };
  EXPECT_LT(entry_of("ABC ", 9), entry_of("ABCD", 1));
  EXPECT_LT(entry_of("abc ", 1), entry_of("ABC ", 2));
  const auto small = entry_of("abc ", 1);
  const auto capital = entry_of("ABC ", 2);
  EXPECT_TRUE(std::equal(small.begin(), small.begin() + 4, capital.begin()));
  EXPECT_LT(entry_of("ABC ", 255), entry_of("ABC ", 256));
}

TEST(KeyDeclarationCheck, RefusesPartsOutsideTheRecordOrOfTheWrongSize) {
  EXPECT_TRUE(btree::key_part_is_valid({{0, 2, KeyKind::kSigned16}, 0x20}, 2));
  EXPECT_FALSE(btree::key_part_is_valid({{1, 2, KeyKind::kSigned16}, 0x20}, 2));
  EXPECT_FALSE(btree::key_part_is_valid({{0, 4, KeyKind::kSigned16}, 0x20}, 8));
  EXPECT_FALSE(btree::key_part_is_valid({{0, 0, KeyKind::kText}, 0x30}, 8));
  EXPECT_FALSE(btree::key_part_is_valid({{0, 2, KeyKind::kSigned16}, 0x80}, 8));
  EXPECT_TRUE(btree::key_part_is_valid({{4, 4, KeyKind::kSigned32}, 0x50}, 8));
}

struct NameCase {
  const char* name;
  int code;
};

// Code 0 means the name is accepted. Extensions used by companion files are refused in either
// case, but a K extension counts as one only with two digits, so .K1 and .KEY pass. A leading dot
// is allowed, while a path ending in a slash has no file name left.
TEST(DataFileName, CodesForInvalidAndReservedNames) {
  const std::vector<NameCase> cases = {
      {"ZENTORY.DAT", 0},
      {"dir/ZENTORY.DAT", 0},
      {"NOEXT", 0},
      {"./.hidden", 0},
      {"", data::kInvalidFilename},
      {"dir/", data::kInvalidFilename},
      {"..", data::kInvalidFilename},
      {"ZEN*.DAT", data::kInvalidFilename},
      {"ZEN\tTORY.DAT", data::kInvalidFilename},
      {"ZENTORY.MEM", data::kInvalidFileExtension},
      {"zentory.mem", data::kInvalidFileExtension},
      {"ZENTORY.K01", data::kInvalidFileExtension},
      {"ZENTORY.k99", data::kInvalidFileExtension},
      {"ZENTORY.LOG", data::kInvalidFileExtension},
      {"ZENTORY.BLD", data::kInvalidFileExtension},
      {"ZENTORY.TMP", data::kInvalidFileExtension},
      {"ZENTORY.K1", 0},
      {"ZENTORY.KEY", 0},
  };
  for (const NameCase& c : cases) EXPECT_EQ(check_data_file_name(c.name), c.code) << c.name;
  // The name is 304 characters long, and its length alone makes it invalid.
  EXPECT_EQ(check_data_file_name(std::string(300, 'A') + ".DAT"), data::kInvalidFilename);
}

// A dot in a directory name is not an extension, so a.b/INV gains .MEM at its end. The stem keeps
// its case, and key_extension counts from zero while the file numbers start at 01.
TEST(CompanionNames, ReplaceTheExtensionOfTheLastComponent) {
  EXPECT_EQ(companion_of("ZENTORY.DAT", ".K01"), "ZENTORY.K01");
  EXPECT_EQ(companion_of("a.b/INV", ".MEM"), "a.b/INV.MEM");
  EXPECT_EQ(companion_of("a/inv.dat", ".LOG"), "a/inv.LOG");
  EXPECT_EQ(key_extension(0), ".K01");
  EXPECT_EQ(key_extension(4), ".K05");
  EXPECT_EQ(key_extension(31), ".K32");
}

}  // namespace
}  // namespace zentory::files
