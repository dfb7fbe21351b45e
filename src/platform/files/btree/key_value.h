// Key values and key entries. A key value is built from the record so that comparing two
// values as unsigned bytes, left to right, gives their order; an entry is the value
// followed by the record number (4 bytes, big-endian), so entries of equal values follow
// one another in record-number order and every entry of a key is distinct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/ascii_case.h"
#include "platform/files/declaration.h"

namespace zentory::files::btree {

inline constexpr std::size_t kRecordNumberBytes = 4;

inline std::size_t entry_length(const KeyDeclaration& key) {
  return key.part.length + kRecordNumberBytes;
}

// A byte of text as a key that folds letters takes it: a-z as A-Z, every other byte
// (the letters of code page 437 above 127 included) as it is.
inline std::uint8_t folded_letter(std::uint8_t c) {
  return static_cast<std::uint8_t>(data::ascii_upper(static_cast<int>(c)));
}

// Writes the key value of `record` into out[0 .. key.part.length).
//   text: the bytes, a-z as A-Z when the key folds letters;
//   signed integers: high byte first with the top bit inverted (1 -> 80 01, -1 -> 7F FF).
// REQUIRES: the part lies inside the record; out holds part.length bytes.
void build_key_value(const KeyDeclaration& key, std::span<const std::uint8_t> record,
                     std::span<std::uint8_t> out);

// The value followed by `record_number`. REQUIRES: out holds entry_length(key) bytes.
void build_key_entry(const KeyDeclaration& key, std::span<const std::uint8_t> record,
                     std::uint32_t record_number, std::span<std::uint8_t> out);

// True when the record's key component is entirely blank (text all spaces, number 0).
bool key_is_blank(const KeyDeclaration& key, std::span<const std::uint8_t> record);

// Whether the record gets an entry in the key: not blank, or the key keeps blank values.
inline bool key_takes_record(const KeyDeclaration& key, std::span<const std::uint8_t> record) {
  return (key.attributes & kKeyKeepBlank) != 0 || !key_is_blank(key, record);
}

// Whether the declaration's key parts are sound for a record of `record_length` bytes.
bool key_part_is_valid(const KeyDeclaration& key, std::size_t record_length);

}  // namespace zentory::files::btree
