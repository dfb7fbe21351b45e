/*
 * Compares an open keyed file with an in-memory model in three ways: the file's own check, each
 * model record fetched by number, and each key walked forward and backward. The walks are
 * collected as record numbers and compared with the order that expected_entries() derives from the
 * model, so a missing, extra or misplaced index entry shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/error_codes.h"
#include "test_items.h"

namespace zentory::files::testing {

void expect_file_holds(KeyedFile& file, const Model& model) {
  ASSERT_TRUE(file.is_open());
  EXPECT_EQ(file.records(), static_cast<std::int32_t>(model.size()));
  std::vector<std::string> problems;
  const Status checked = file.check(&problems);
  EXPECT_TRUE(checked.ok()) << checked.code() << " " << checked.where();
  for (const std::string& p : problems) ADD_FAILURE() << p;

  for (const auto& [number, item] : model) {
    const Status got = file.get(number);
    ASSERT_TRUE(got.ok()) << "record " << number << ": " << got.code();
    EXPECT_EQ(load_item(file), item) << "record " << number;
  }

  // The record length tells the two declarations apart: 202 bytes means two keys, otherwise four.
  const bool long_keys = file.record().size() == 202;
  const std::size_t key_count = long_keys ? 2 : 4;
  for (std::size_t key = 0; key < key_count; ++key) {
    const std::vector<ExpectedEntry> expected = expected_entries(model, key, long_keys);
    ASSERT_TRUE(file.set(key).ok());
    std::vector<std::int32_t> forward;
    while (!file.eof()) {
      ASSERT_TRUE(file.next().ok());
      forward.push_back(file.pointer());
    }
    EXPECT_EQ(file.next().code(), data::kRecordNotAvailable);
    ASSERT_TRUE(file.set(key).ok());
    std::vector<std::int32_t> backward;
    while (!file.bof()) {
      ASSERT_TRUE(file.previous().ok());
      backward.push_back(file.pointer());
    }
    // Collected from the end, so once reversed it must equal the forward order, ties between equal
    // keys included.
    std::reverse(backward.begin(), backward.end());
    std::vector<std::int32_t> want;
    for (const auto& e : expected) want.push_back(e.second);
    EXPECT_EQ(forward, want) << "key " << key + 1 << " forward";
    EXPECT_EQ(backward, want) << "key " << key + 1 << " backward";
  }
}

}  // namespace zentory::files::testing
