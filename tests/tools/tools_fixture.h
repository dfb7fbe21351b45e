// Tests of the command-line modes run them as the command does, on real files in a
// fresh directory that is the current directory while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "records/inventory_record.h"

namespace zentory::tools::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// An item with every field the screens show filled in from `n`.
records::InventoryRecord sample_item(int n);

// Where record n's slot starts in the inventory's data file, and its length: status,
// memo reference, the record, its checksum.
inline constexpr std::size_t kSlotLength = 5 + records::kInventoryRecordLength + 4;
inline std::size_t slot_offset(int record) {
  return 512 + static_cast<std::size_t>(record - 1) * kSlotLength;
}

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `zentory <arguments>`, standard input `input`.
  RunResult run(const std::vector<std::string>& arguments, const std::string& input = {});

  // The inventory (made new) holding `items` in this order, and the site file holding
  // one record, written through the file manager as the program writes them.
  void write_inventory(const std::vector<records::InventoryRecord>& items);
  void write_site(std::string_view company = "Test Site Inc.");
  // Every live item by record number, read through the file manager (keys rebuilt
  // when the open asks for it).
  std::vector<records::InventoryRecord> read_inventory();

  std::string bytes_of(const std::string& name) const;
  void set_bytes(const std::string& name, const std::string& bytes) const;
  void flip_byte(const std::string& name, std::size_t offset, std::uint8_t mask = 0xFF) const;
  // Changes record n's stored bytes (the slot: status, memo reference, record) and sets
  // its checksum to match, as a writer that got the record wrong would leave it.
  void change_slot(int record, const std::function<void(std::uint8_t* slot)>& change) const;
  // Rewrites a data file in the layout before slot checksums (version 1).
  void to_earlier_layout(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Every file's name and a digest of its bytes, to show that a mode wrote nothing.
  std::map<std::string, std::size_t> contents() const;

  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_;
};

// Another ZenTory holding the files of the current directory: a child process that has
// the inventory open (and so locked) from construction until destruction.
class OtherInstance {
 public:
  OtherInstance();
  ~OtherInstance();
  OtherInstance(const OtherInstance&) = delete;
  OtherInstance& operator=(const OtherInstance&) = delete;
  // Whether the child opened the inventory.
  bool holding() const { return holding_; }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  int child_ = -1;
  bool holding_ = false;
};

// The rows of a CSV text, each the texts of its fields; a malformed row fails the test.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv);

// Field-by-field equality of two items, for readable failures.
void expect_same_item(const records::InventoryRecord& want, const records::InventoryRecord& got,
                      const std::string& context);

}  // namespace zentory::tools::testing
