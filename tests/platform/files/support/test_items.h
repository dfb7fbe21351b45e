// A small record declaration for the keyed-file tests, its records as a struct, and
// helpers to write them into a file's buffer and read them back.
//
// Record (64 bytes): ITEM signed 16-bit at 0; NAME text 20 at 2; PLACE text 12 at 22;
// CODE signed 32-bit at 34; NOTE text 26 at 38. Memo of 300 bytes (two memo blocks).
// Keys: 1 ITEM unique (0x20), 2 NAME (0x30), 3 PLACE (0x30), 4 CODE (0x50: keeps blanks).
// A side record of 8 bytes beside each record, owned by ITEM.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/keyed_file.h"

namespace zentory::files::testing {

inline constexpr std::size_t kByItem = 0;
inline constexpr std::size_t kByName = 1;
inline constexpr std::size_t kByPlace = 2;
inline constexpr std::size_t kByCode = 3;

FileDeclaration item_declaration(const std::string& path, std::uint16_t memo_length = 300);
// The same record with one long text key (200 bytes: 19 entries a leaf), so that trees
// of a few hundred entries have three levels.
FileDeclaration long_key_declaration(const std::string& path);

struct Item {
  std::int16_t item = 0;
  std::string name;
  std::string place;
  std::int32_t code = 0;
  std::string note;
  std::string memo;  // empty = blank
  std::string side;  // up to 8 bytes, none zero; empty = no side record
  friend bool operator==(const Item&, const Item&) = default;
};

void store_item(KeyedFile& file, const Item& item);
Item load_item(const KeyedFile& file);
std::string describe(const Item& item);
inline void PrintTo(const Item& item, std::ostream* out) {
  *out << describe(item);
}

// A random item: names and places from small lists so that values repeat, letters in
// both cases, now and then blank fields, a memo a third of the time.
Item random_item(std::mt19937_64& rng, std::int16_t number);

// What a file should hold: items by record number.
using Model = std::map<std::int32_t, Item>;

// A key's entries for `model` as (value, record number) in key order, worked out here
// from the items: values compared as unsigned bytes (letters folded where the key folds
// them), equal values by record number, blank values left out where the key says so.
using ExpectedEntry = std::pair<std::string, std::int32_t>;
std::vector<ExpectedEntry> expected_entries(const Model& model, std::size_t key, bool long_keys);
// Whether a comes before b in key order.
bool entry_before(const ExpectedEntry& a, const ExpectedEntry& b);

// Checks that `file` holds exactly `model` (file_checks.cpp, for GoogleTest): the record count,
// every record by number, every key's order (blank values left out where the key says so) and the
// file's own consistency check. Adds failures to the running test.
void expect_file_holds(KeyedFile& file, const Model& model);

}  // namespace zentory::files::testing
