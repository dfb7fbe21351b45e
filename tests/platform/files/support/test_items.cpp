/*
 * Turns an Item into the bytes of a keyed file's record, memo and side buffers and back, and works
 * out from a Model the key entries such a file should have. store_item() and load_item() mirror
 * each other and tell the two declared layouts apart by record length alone. expected_entries()
 * encodes the key values itself, without asking the file, so that the two can be checked against
 * each other. random_item() supplies repeatable items from the caller's generator.
 */
#include "test_items.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/error_codes.h"

namespace zentory::files::testing {
namespace {

std::string padded(const std::string& s, std::size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void put_text(std::span<std::uint8_t> record, std::size_t at, std::size_t n, const std::string& s) {
  const std::string p = padded(s, n);
  std::memcpy(record.data() + at, p.data(), n);
}

std::string get_text(std::span<const std::uint8_t> record, std::size_t at, std::size_t n) {
  return trimmed(std::string(reinterpret_cast<const char*>(record.data() + at), n));
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool bytes_less(const std::string& a, const std::string& b) {
  // Plain char may be signed, and then byte 0x82 in a name would sort before the letters instead
  // of after them.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

FileDeclaration item_declaration(const std::string& path, std::uint16_t memo_length) {
  FileDeclaration d;
  d.name = path;
  d.field_count = 5;
  d.record_length = 64;
  d.memo_length = memo_length;
  // The order counts: expected_entries() picks the value by position in this list, from kByItem at
  // 0 to kByCode at 3.
  d.keys = {
      {{0, 2, KeyKind::kSigned16}, kKeyCaseFold},
      {{2, 20, KeyKind::kText}, kKeyDuplicates | kKeyCaseFold},
      {{22, 12, KeyKind::kText}, kKeyDuplicates | kKeyCaseFold},
      {{34, 4, KeyKind::kSigned32}, kKeyDuplicates | kKeyKeepBlank},
  };
  // Every test of changes then also holds the history and the side records to them
  // (recovery.h).
  d.keeps_history = true;
  d.side = {8, {0, 2, KeyKind::kSigned16}};
  return d;
}

FileDeclaration long_key_declaration(const std::string& path) {
  FileDeclaration d;
  d.name = path;
  d.field_count = 2;
  // 2 bytes of item number and 200 of name. store_item() and load_item() recognise the layout by
  // this length, so the three must change together.
  d.record_length = 202;
  d.memo_length = 0;
  d.keys = {
      {{0, 2, KeyKind::kSigned16}, kKeyCaseFold},
      {{2, 200, KeyKind::kText}, kKeyDuplicates | kKeyCaseFold},
  };
  d.side = {8, {0, 2, KeyKind::kSigned16}};
  return d;
}

void store_item(KeyedFile& file, const Item& item) {
  std::span<std::uint8_t> r = file.record();
  std::fill(r.begin(), r.end(), ' ');
  r[0] = static_cast<std::uint8_t>(item.item);
  r[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(item.item) >> 8);
  // The long-key layout has no room for place, code or note; they are dropped here and load as
  // empty or 0.
  if (r.size() == 202) {
    put_text(r, 2, 200, item.name);
  } else {
    put_text(r, 2, 20, item.name);
    put_text(r, 22, 12, item.place);
    const auto code = static_cast<std::uint32_t>(item.code);
    for (int i = 0; i < 4; ++i) r[34 + i] = static_cast<std::uint8_t>(code >> (8 * i));
    put_text(r, 38, 26, item.note);
  }
  std::span<std::uint8_t> m = file.memo();
  const std::string memo = padded(item.memo, m.size());
  std::copy(memo.begin(), memo.end(), m.begin());
  std::span<std::uint8_t> side = file.side();
  // Clears what an earlier record left, so a shorter side text ends in zeros, which load_item()
  // strips again.
  std::fill(side.begin(), side.end(), std::uint8_t{0});
  std::copy_n(item.side.begin(), std::min(item.side.size(), side.size()), side.begin());
}

Item load_item(const KeyedFile& file) {
  std::span<const std::uint8_t> r = file.record();
  Item item;
  item.item = static_cast<std::int16_t>(r[0] | (r[1] << 8));
  if (r.size() == 202) {
    item.name = get_text(r, 2, 200);
  } else {
    item.name = get_text(r, 2, 20);
    item.place = get_text(r, 22, 12);
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code |= static_cast<std::uint32_t>(r[34 + i]) << (8 * i);
    item.code = static_cast<std::int32_t>(code);
    item.note = get_text(r, 38, 26);
  }
  std::span<const std::uint8_t> m = file.memo();
  // Padding and real trailing spaces look alike, so a memo that ends in spaces comes back shorter.
  item.memo = trimmed(std::string(m.begin(), m.end()));
  std::span<const std::uint8_t> side = file.side();
  item.side.assign(side.begin(), side.end());
  while (!item.side.empty() && item.side.back() == '\0') item.side.pop_back();
  return item;
}

std::string describe(const Item& item) {
  return "#" + std::to_string(item.item) + " [" + item.name + "] [" + item.place + "] " +
         std::to_string(item.code) + " [" + item.note + "] memo [" + item.memo + "] side [" +
         item.side + "]";
}

// How many numbers are drawn depends on the values, so adding, dropping or moving a draw changes
// the later items of the stream. Codes run from -1000 to 1000. The side text is at most T and five
// digits, within the 8 bytes: code -7 is 4294967289 as unsigned and gives T67289.
Item random_item(std::mt19937_64& rng, std::int16_t number) {
  static constexpr std::array<const char*, 9> kNames = {
      "Lotus 1-2-3", "lotus 1-2-3", "WordPerfect",         "dBASE IV", "Norton Utilities",
      "Quattro Pro", "PC Tools",    "Harvard \x82raphics", "ProComm"};
  static constexpr std::array<const char*, 6> kPlaces = {"Room 101", "ROOM 101", "Shelf A",
                                                         "Vault",    "Annex",    "shelf a"};
  Item item;
  item.item = number;
  item.name = rng() % 10 == 0 ? "" : kNames[rng() % kNames.size()];
  item.place = rng() % 6 == 0 ? "" : kPlaces[rng() % kPlaces.size()];
  item.code = rng() % 5 == 0 ? 0 : static_cast<std::int32_t>(rng() % 2001) - 1000;
  item.note = "note " + std::to_string(rng() % 1000);
  if (rng() % 3 == 0) item.memo = std::string(1 + rng() % 299, static_cast<char>('a' + rng() % 26));
  // From the values drawn (not a draw of its own, which would change what every test
  // built on these streams does).
  if (item.code % 3 != 0)
    item.side = "T" + std::to_string(static_cast<unsigned>(item.code) % 100000u);
  return item;
}

std::vector<ExpectedEntry> expected_entries(const Model& model, std::size_t key, bool long_keys) {
  std::vector<ExpectedEntry> expected;
  for (const auto& [number, item] : model) {
    std::string value;
    switch (key) {
      case kByItem: {
        // Item number 0 counts as blank, and this key leaves blanks out.
        if (item.item == 0) continue;
        // Flipping the sign bit and putting the high byte first makes byte order agree with number
        // order: -1 becomes 7F FF and 1 becomes 80 01.
        const auto v = static_cast<std::uint16_t>(static_cast<std::uint16_t>(item.item) ^ 0x8000u);
        value = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
        break;
      }
      case kByName:
        if (trimmed(item.name).empty()) continue;
        value = upper(padded(item.name, long_keys ? 200 : 20));
        break;
      case kByPlace:
        if (trimmed(item.place).empty()) continue;
        value = upper(padded(item.place, 12));
        break;
      case kByCode: {
        // The same encoding in four bytes, but code 0 stays in, as 80 00 00 00, because this key
        // keeps blanks.
        const auto v = static_cast<std::uint32_t>(item.code) ^ 0x80000000u;
        value = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                 static_cast<char>(v)};
        break;
      }
    }
    expected.emplace_back(value, number);
  }
  std::sort(expected.begin(), expected.end(), entry_before);
  return expected;
}

bool entry_before(const ExpectedEntry& a, const ExpectedEntry& b) {
  if (a.first != b.first) return bytes_less(a.first, b.first);
  // Equal values are ordered by record number, which leaves only one correct order.
  return a.second < b.second;
}

}  // namespace zentory::files::testing
