/*
 * Pins down the bytes of the inventory and site records and checks that the file declarations
 * agree with them. A layout table sets one field at a time on a blank record, encodes it and
 * compares the bytes inside and outside the field. Other tests encode and decode whole records,
 * with the memo text in a buffer of its own, and look at rounding, at clear_record()'s three modes
 * and at the extremes. The declaration tests find each key's offset by encoding, so a field moved
 * in the codec alone makes them fail.
 */
#include "records/record_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "records/declarations.h"
#include "records/files.h"

namespace zentory::records {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Text fields are padded on the right with spaces. The text must fit the width, since the copy is
// not bounded by it.
Bytes text_bytes(std::string_view text, std::size_t width) {
  Bytes b(width, ' ');
  std::copy(text.begin(), text.end(), b.begin());
  return b;
}

Bytes encoded(const InventoryRecord& r) {
  // The buffers start as 0xEE, neither a blank nor a zero, so a byte that encode() leaves
  // unwritten shows up in the comparison instead of passing as an empty field.
  Bytes record(kInventoryRecordLength, 0xEE);
  Bytes memo(kMemoLength, 0xEE);
  encode(r, record, memo);
  return record;
}

Bytes encoded(const SiteRecord& r) {
  Bytes record(kSiteRecordLength, 0xEE);
  encode(r, record);
  return record;
}

InventoryRecord blank_inventory() {
  InventoryRecord r;
  clear_record(r, ClearTo::kBlank);
  return r;
}

// One row of the record layout: where the field lies and the bytes a sample value
// must produce there.
template <class Record>
struct LayoutRow {
  const char* field;
  std::size_t offset;
  std::size_t width;
  // Changes one field of the record it is given, so every row can start from the same blank
  // record.
  std::function<void(Record&)> set_sample;
  Bytes sample_bytes;
};

template <class Record>
void expect_layout(const std::vector<LayoutRow<Record>>& rows, std::size_t length,
                   const Record& blank) {
  const Bytes blank_bytes = encoded(blank);
  // Where the next field has to begin. For the inventory record it runs 0, 2, 3, 33 and so on, so
  // a gap or an overlap fails at the first field out of place.
  std::size_t next_offset = 0;
  for (const LayoutRow<Record>& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(row.offset, next_offset) << "fields follow one another without padding";
    // Has to hold before the slices are compared; a failure here leaves this function at once and
    // skips the remaining rows.
    ASSERT_EQ(row.sample_bytes.size(), row.width);
    next_offset = row.offset + row.width;

    // A new copy for each row, so that this field is the only difference from blank_bytes.
    Record r = blank;
    row.set_sample(r);
    const Bytes bytes = encoded(r);
    ASSERT_EQ(bytes.size(), length);
    const Bytes at(bytes.begin() + static_cast<std::ptrdiff_t>(row.offset),
                   bytes.begin() + static_cast<std::ptrdiff_t>(row.offset + row.width));
    EXPECT_EQ(at, row.sample_bytes);
    // Catches a field written too wide or in a second place, which the comparison of its own bytes
    // would miss.
    for (std::size_t i = 0; i < length; ++i) {
      if (i < row.offset || i >= row.offset + row.width) {
        ASSERT_EQ(bytes[i], blank_bytes[i]) << "byte " << i << " outside the field changed";
      }
    }
  }
  // The last field must end where the record does: 278 + 30 = 308 for the inventory. A field
  // missing at the end of the table would otherwise go unnoticed.
  EXPECT_EQ(next_offset, length);
}

TEST(InventoryRecordCodec, FieldsLieAtTheirOffsets) {
  // Samples show the byte order and the number format. Integers are little-endian: 70194 is
  // 0x11232 and is stored 32 12 01 00. NUM_USERS takes 200, which a signed byte could not hold.
  // PUB_PHONE is an eight-byte double. COST is packed decimal with two digits to a byte, so
  // 1234.50 becomes 00 00 12 34 50, the last two digits being cents.
  const std::vector<LayoutRow<InventoryRecord>> rows = {
      {"ITEM", 0, 2, [](auto& r) { r.ITEM = 0x1234; }, {0x34, 0x12}},
      {"DELETE_IT", 2, 1, [](auto& r) { r.DELETE_IT = 0xAB; }, {0xAB}},
      {"PUB", 3, 30, [](auto& r) { r.PUB = "Acme Soft"; }, text_bytes("Acme Soft", 30)},
      {"PUB_PHONE",
       33,
       8,
       [](auto& r) { r.PUB_PHONE = 2125551234; },
       {0x00, 0x00, 0x80, 0xA0, 0x55, 0xAC, 0xDF, 0x41}},
      {"PUB_EXT", 41, 2, [](auto& r) { r.PUB_EXT = -2; }, {0xFE, 0xFF}},
      {"NUM_USERS", 43, 1, [](auto& r) { r.NUM_USERS = 200; }, {0xC8}},
      {"PRODUCT", 44, 30, [](auto& r) { r.PRODUCT = "Writer"; }, text_bytes("Writer", 30)},
      {"SERIAL", 74, 15, [](auto& r) { r.SERIAL = "SN-1"; }, text_bytes("SN-1", 15)},
      {"REG_TO", 89, 30, [](auto& r) { r.REG_TO = "Accounts"; }, text_bytes("Accounts", 30)},
      {"COST", 119, 5, [](auto& r) { r.COST = 1234.50; }, {0x00, 0x00, 0x12, 0x34, 0x50}},
      {"ACQUIRED", 124, 4, [](auto& r) { r.ACQUIRED = 70194; }, {0x32, 0x12, 0x01, 0x00}},
      {"UPGRADED", 128, 4, [](auto& r) { r.UPGRADED = -1; }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"DISPOSED", 132, 4, [](auto& r) { r.DISPOSED = 0x01020304; }, {0x04, 0x03, 0x02, 0x01}},
      {"DISPOSITION", 136, 76, [](auto& r) { r.DISPOSITION = "sold"; }, text_bytes("sold", 76)},
      {"VERSION", 212, 6, [](auto& r) { r.VERSION = "2.1a"; }, text_bytes("2.1a", 6)},
      {"WHEREINS", 218, 30, [](auto& r) { r.WHEREINS = "Lab"; }, text_bytes("Lab", 30)},
      {"WHERESTO", 248, 30, [](auto& r) { r.WHERESTO = "Safe"; }, text_bytes("Safe", 30)},
      {"WHEREDOCS", 278, 30, [](auto& r) { r.WHEREDOCS = "Shelf"; }, text_bytes("Shelf", 30)},
  };
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kInventoryFieldCount));
  expect_layout(rows, kInventoryRecordLength, blank_inventory());
}

TEST(InventoryRecordCodec, BlankRecordIsSpacesAndZeros) {
  const Bytes bytes = encoded(blank_inventory());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The numeric fields: ITEM and DELETE_IT at 0-2, PUB_PHONE to NUM_USERS at 33-43, COST to
    // DISPOSED at 119-135. All other bytes are text.
    const bool number = i < 3 || (i >= 33 && i < 44) || (i >= 119 && i < 136);
    EXPECT_EQ(bytes[i], number ? 0x00 : ' ') << "byte " << i;
  }
}

TEST(InventoryRecordCodec, MemoIsTheThreeLinesInARow) {
  InventoryRecord r = blank_inventory();
  // The first two lines are filled to their 70 characters, so the third begins at 140 without any
  // separator; its 9 characters are followed by 61 blanks.
  r.COMMENTS = std::string(70, 'a') + std::string(70, 'b') + "last line";
  Bytes record(kInventoryRecordLength);
  Bytes memo(kMemoLength);
  encode(r, record, memo);
  EXPECT_EQ(std::string(memo.begin(), memo.end()), std::string(r.COMMENTS.view()));
  EXPECT_EQ(r.comment_line(1), std::string(70, 'a'));
  EXPECT_EQ(r.comment_line(2), std::string(70, 'b'));
  EXPECT_EQ(r.comment_line(3), "last line" + std::string(61, ' '));

  InventoryRecord back;
  decode(record, memo, back);
  EXPECT_EQ(back.COMMENTS, r.COMMENTS);
  // The same object is decoded into again on purpose: the text from the call before must be gone,
  // not left standing.
  decode(record, {}, back);  // a record without memo text
  EXPECT_TRUE(back.COMMENTS.blank());
  // 75 bytes are the whole first line and five characters of the second.
  decode(record, std::span(memo).first(75), back);  // a short one: blanks where it ends
  EXPECT_EQ(back.comment_line(1), std::string(70, 'a'));
  EXPECT_EQ(back.comment_line(2), std::string(5, 'b') + std::string(65, ' '));
  EXPECT_EQ(back.comment_line(3), std::string(70, ' '));
}

TEST(InventoryRecordCodec, RoundTrip) {
  InventoryRecord r;
  // Values are taken from the edges where they can be: the lowest and highest 16-bit numbers, 255
  // in a byte, texts that fill their field, a ten-digit phone number, and bytes above 0x7F that a
  // conversion of the text would spoil.
  r.ITEM = -32768;
  r.DELETE_IT = 0;
  r.PUB = "Publisher with a name of 30 ch";
  r.PUB_PHONE = 9999999999;
  r.PUB_EXT = 32767;
  r.NUM_USERS = 255;
  r.PRODUCT = "product";
  r.SERIAL = "123-456-789-012";
  r.REG_TO = "\x01\xFF\x80 cp437 bytes";
  r.COST = -9999999.99;
  r.ACQUIRED = 4;
  r.UPGRADED = 109211;
  r.DISPOSED = 0;
  r.DISPOSITION = std::string(76, 'd');
  r.VERSION = "v1";
  r.WHEREINS = "here";
  r.WHERESTO = "there";
  r.WHEREDOCS = "elsewhere";
  r.COMMENTS = "notes";
  Bytes record(kInventoryRecordLength);
  Bytes memo(kMemoLength);
  encode(r, record, memo);
  InventoryRecord back;
  decode(record, memo, back);
  EXPECT_EQ(back.ITEM, r.ITEM);
  EXPECT_EQ(back.DELETE_IT, r.DELETE_IT);
  EXPECT_EQ(back.PUB, r.PUB);
  EXPECT_EQ(back.PUB_PHONE, r.PUB_PHONE);
  EXPECT_EQ(back.PUB_EXT, r.PUB_EXT);
  EXPECT_EQ(back.NUM_USERS, r.NUM_USERS);
  EXPECT_EQ(back.PRODUCT, r.PRODUCT);
  EXPECT_EQ(back.SERIAL, r.SERIAL);
  EXPECT_EQ(back.REG_TO, r.REG_TO);
  EXPECT_EQ(back.COST, r.COST);
  EXPECT_EQ(back.ACQUIRED, r.ACQUIRED);
  EXPECT_EQ(back.UPGRADED, r.UPGRADED);
  EXPECT_EQ(back.DISPOSED, r.DISPOSED);
  EXPECT_EQ(back.DISPOSITION, r.DISPOSITION);
  EXPECT_EQ(back.VERSION, r.VERSION);
  EXPECT_EQ(back.WHEREINS, r.WHEREINS);
  EXPECT_EQ(back.WHERESTO, r.WHERESTO);
  EXPECT_EQ(back.WHEREDOCS, r.WHEREDOCS);
  EXPECT_EQ(back.COMMENTS, r.COMMENTS);
  // Encoding the decoded record again must give the same bytes, which also covers padding that the
  // field comparisons may not show.
  EXPECT_EQ(encoded(back), record);
}

TEST(InventoryRecordCodec, CostComesBackInWholeCents) {
  // Halves round away from zero on both sides: 12.345 reads back as 12.35 and -12.345 as -12.35,
  // while 0.004 disappears. 1e12 does not fit the nine digits and is held at 9999999.99.
  struct Case {
    double stored;
    double read;
  } cases[] = {
      {12.345, 12.35}, {-12.345, -12.35}, {0.004, 0}, {19.99, 19.99}, {1e12, 9999999.99},
  };
  for (const Case& c : cases) {
    InventoryRecord r = blank_inventory();
    r.COST = c.stored;
    Bytes record(kInventoryRecordLength);
    Bytes memo(kMemoLength);
    encode(r, record, memo);
    InventoryRecord back;
    decode(record, memo, back);
    EXPECT_EQ(back.COST, c.read) << c.stored;
  }
}

TEST(SiteRecordCodec, FieldsLieAtTheirOffsets) {
  const std::vector<LayoutRow<SiteRecord>> rows = {
      {"COMPANY", 0, 36, [](auto& r) { r.COMPANY = "Zen Co"; }, text_bytes("Zen Co", 36)},
      {"ADDRESS_1", 36, 36, [](auto& r) { r.ADDRESS_1 = "1 Road"; }, text_bytes("1 Road", 36)},
      {"ADDRESS_2", 72, 36, [](auto& r) { r.ADDRESS_2 = "Suite 2"; }, text_bytes("Suite 2", 36)},
      {"CITY", 108, 25, [](auto& r) { r.CITY = "Town"; }, text_bytes("Town", 25)},
      {"STATE", 133, 2, [](auto& r) { r.STATE = "NY"; }, text_bytes("NY", 2)},
      {"ZIP", 135, 10, [](auto& r) { r.ZIP = "12345-0000"; }, text_bytes("12345-0000", 10)},
  };
  // A field added to the record but not to this table fails here first.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSiteFieldCount));
  SiteRecord blank;
  clear_record(blank, ClearTo::kBlank);
  expect_layout(rows, kSiteRecordLength, blank);

  SiteRecord r = blank;
  r.COMPANY = "Zen Co";
  r.ZIP = "12345-6789";
  SiteRecord back;
  // Only two fields were set; the blank CITY between them shows that neither ran over into it.
  decode(encoded(r), back);
  EXPECT_EQ(back.COMPANY, r.COMPANY);
  EXPECT_EQ(back.ZIP, r.ZIP);
  EXPECT_TRUE(back.CITY.blank());
}

TEST(ClearRecord, ThreeModes) {
  // NUM_USERS and DELETE_IT are unsigned, so their lowest value is 0. COST stops at what the
  // packed field can hold, while PUB_PHONE goes to the limits of a double. The lowest date is
  // written as a subtraction because 2147483648 does not fit an int and so cannot simply be
  // negated as one.
  struct Case {
    ClearTo how;
    char text;
    std::int16_t item;
    std::uint8_t small;
    double cost;
    double phone;
    std::int32_t date;
  } cases[] = {
      {ClearTo::kBlank, ' ', 0, 0, 0, 0, 0},
      {ClearTo::kLowest, '\x00', -32768, 0, -9999999.99, -1.7976931348623157e308, -2147483647 - 1},
      {ClearTo::kHighest, '\xFF', 32767, 255, 9999999.99, 1.7976931348623157e308, 2147483647},
  };
  for (const Case& c : cases) {
    InventoryRecord r;
    // Something other than blank in a few fields first, so that clear_record() has to overwrite
    // it.
    r.ITEM = 7;
    r.PUB = "x";
    r.COMMENTS = "y";
    r.COST = 5;
    clear_record(r, c.how);
    EXPECT_EQ(r.ITEM, c.item);
    EXPECT_EQ(r.PUB_EXT, c.item);
    EXPECT_EQ(r.DELETE_IT, c.small);
    EXPECT_EQ(r.NUM_USERS, c.small);
    EXPECT_EQ(r.COST, c.cost);
    EXPECT_EQ(r.PUB_PHONE, c.phone);
    EXPECT_EQ(r.ACQUIRED, c.date);
    EXPECT_EQ(r.UPGRADED, c.date);
    EXPECT_EQ(r.DISPOSED, c.date);
    // Joining the text fields lets one comparison check every character of them, not just the
    // first of each.
    const std::string all = std::string(r.PUB.view()) + std::string(r.PRODUCT.view()) +
                            std::string(r.SERIAL.view()) + std::string(r.REG_TO.view()) +
                            std::string(r.DISPOSITION.view()) + std::string(r.VERSION.view()) +
                            std::string(r.WHEREINS.view()) + std::string(r.WHERESTO.view()) +
                            std::string(r.WHEREDOCS.view()) + std::string(r.COMMENTS.view());
    EXPECT_EQ(all, std::string(all.size(), c.text));

    SiteRecord s;
    s.COMPANY = "x";
    clear_record(s, c.how);
    const std::string site = std::string(s.COMPANY.view()) + std::string(s.ADDRESS_1.view()) +
                             std::string(s.ADDRESS_2.view()) + std::string(s.CITY.view()) +
                             std::string(s.STATE.view()) + std::string(s.ZIP.view());
    // 145 is the whole site record, 36 + 36 + 36 + 25 + 2 + 10, as all its fields are text.
    EXPECT_EQ(site, std::string(145, c.text));
  }
}

TEST(ClearRecord, HighestValuesSurviveTheRecordBytes) {
  // The highest cost must fit the packed field, or positioning on it would wrap.
  InventoryRecord r;
  clear_record(r, ClearTo::kHighest);
  Bytes record(kInventoryRecordLength);
  Bytes memo(kMemoLength);
  encode(r, record, memo);
  InventoryRecord back;
  decode(record, memo, back);
  EXPECT_EQ(back.COST, r.COST);
  EXPECT_EQ(back.ITEM, r.ITEM);
}

TEST(Declarations, InventoryFileAndItsKeys) {
  const files::FileDeclaration d = inventory_declaration();
  EXPECT_EQ(d.name, "ZENTORY.DAT");
  EXPECT_EQ(d.field_count, 18);
  EXPECT_EQ(d.record_length, 308);
  EXPECT_EQ(d.memo_length, 210);
  struct Key {
    int number;
    const char* field;
    std::uint16_t length;
    files::KeyKind kind;
    std::uint8_t attributes;
    // Must change the first byte of the field as well, since the offset is found from the first
    // byte that differs. 0x0102 is stored 02 01 over zeros, and '\x01' replaces blanks.
    std::function<void(InventoryRecord&)> set_field;
  } keys[] = {
      {BY_ITEM, "ITEM", 2, files::KeyKind::kSigned16, 0x20, [](auto& r) { r.ITEM = 0x0102; }},
      {BY_PUB, "PUB", 30, files::KeyKind::kText, 0x30, [](auto& r) { r.PUB.fill('\x01'); }},
      {BY_PRODUCT, "PRODUCT", 30, files::KeyKind::kText, 0x30,
       [](auto& r) { r.PRODUCT.fill('\x01'); }},
      {BY_WHEREINS, "WHEREINS", 30, files::KeyKind::kText, 0x30,
       [](auto& r) { r.WHEREINS.fill('\x01'); }},
      {BY_WHERESTO, "WHERESTO", 30, files::KeyKind::kText, 0x30,
       [](auto& r) { r.WHERESTO.fill('\x01'); }},
  };
  ASSERT_EQ(d.keys.size(), std::size(keys));
  for (const Key& k : keys) {
    SCOPED_TRACE(k.field);
    // Key numbers count from 1, the vector from 0.
    const files::KeyDeclaration& key = d.keys[static_cast<std::size_t>(k.number - 1)];
    EXPECT_EQ(key.part.length, k.length);
    EXPECT_EQ(key.part.kind, k.kind);
    EXPECT_EQ(key.attributes, k.attributes);
    // The key's component is where the codec puts the field.
    InventoryRecord r = blank_inventory();
    k.set_field(r);
    const Bytes bytes = encoded(r);
    const Bytes blank = encoded(blank_inventory());
    // The search stops only at a difference, so it relies on set_field having changed the record.
    // For PUB it stops at 3, for PRODUCT at 44.
    std::size_t first_changed = 0;
    while (bytes[first_changed] == blank[first_changed]) ++first_changed;
    EXPECT_EQ(key.part.offset, first_changed);
  }
}

TEST(Declarations, SiteFileHasNoKeysNorMemo) {
  const files::FileDeclaration d = site_declaration();
  EXPECT_EQ(d.name, "SITEINFO.DAT");
  EXPECT_EQ(d.field_count, 6);
  EXPECT_EQ(d.record_length, 145);
  // No memo length and no keys: the site file is a data file alone.
  EXPECT_EQ(d.memo_length, 0);
  EXPECT_TRUE(d.keys.empty());
}

}  // namespace
}  // namespace zentory::records
