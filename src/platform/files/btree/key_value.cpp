/*
 * Turns a record's field into bytes whose plain unsigned order is the key's order, and judges
 * whether a declaration and a field suit that. build_key_entry gets its front part from
 * build_key_value; neither checks bounds, so the part's offset and length must already fit the
 * record.
 */
#include "platform/files/btree/key_value.h"

#include <algorithm>

#include "platform/files/bytes.h"

namespace zentory::files::btree {

void build_key_value(const KeyDeclaration& key, std::span<const std::uint8_t> record,
                     std::span<std::uint8_t> out) {
  const std::uint8_t* field = record.data() + key.part.offset;
  switch (key.part.kind) {
    case KeyKind::kText: {
      const bool fold = (key.attributes & kKeyCaseFold) != 0;
      for (std::size_t i = 0; i < key.part.length; ++i) {
        const std::uint8_t c = field[i];
        out[i] = fold ? folded_letter(c) : c;
      }
      break;
    }
    case KeyKind::kSigned16: {
      // Without the inverted top bit negative numbers would sort after positive ones: -32768 is
      // stored as 00 00 and 32767 as FF FF.
      const std::uint16_t v = static_cast<std::uint16_t>(load_u16(field) ^ 0x8000u);
      out[0] = static_cast<std::uint8_t>(v >> 8);
      out[1] = static_cast<std::uint8_t>(v);
      break;
    }
    case KeyKind::kSigned32:
      store_u32_be(out.data(), load_u32(field) ^ 0x80000000u);
      break;
  }
}

void build_key_entry(const KeyDeclaration& key, std::span<const std::uint8_t> record,
                     std::uint32_t record_number, std::span<std::uint8_t> out) {
  build_key_value(key, record, out);
  // High byte first makes byte order agree with number order: 255 gives 00 00 00 FF and 256 gives
  // 00 00 01 00, which compares greater.
  store_u32_be(out.data() + key.part.length, record_number);
}

bool key_is_blank(const KeyDeclaration& key, std::span<const std::uint8_t> record) {
  const auto field = record.subspan(key.part.offset, key.part.length);
  const std::uint8_t blank = key.part.kind == KeyKind::kText ? ' ' : 0;
  return std::all_of(field.begin(), field.end(), [blank](std::uint8_t c) { return c == blank; });
}

bool key_part_is_valid(const KeyDeclaration& key, std::size_t record_length) {
  switch (key.part.kind) {
    case KeyKind::kText:
      if (key.part.length == 0 || key.part.length > 255) return false;
      break;
    case KeyKind::kSigned16:
      if (key.part.length != 2) return false;
      break;
    case KeyKind::kSigned32:
      if (key.part.length != 4) return false;
      break;
    default:
      return false;
  }
  if ((key.attributes & ~(kKeyDuplicates | kKeyCaseFold | kKeyKeepBlank)) != 0) return false;
  // A part may end exactly at the record's end: with 100-byte records, offset 96 and length 4
  // pass, offset 97 fails.
  return static_cast<std::size_t>(key.part.offset) + key.part.length <= record_length;
}

}  // namespace zentory::files::btree
