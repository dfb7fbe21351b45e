// A fixture for tests on the simulated file system: a created item file and helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files/keyed_file.h"
#include "sim_file_system.h"
#include "test_items.h"

namespace zentory::files::testing {

// Gives each test a newly created item file on its own simulated file system, with a model of what
// the file should hold. Records put in through add() go to both the file and model_, so a test can
// compare the two after reopening, a fault or a cut. make_file() only builds a further KeyedFile,
// on this file system or on another such as a copy or after-cut image; creating or opening it is
// left to the caller.
class SimFileTest : public ::testing::Test {
 protected:
  static constexpr const char* kData = "INV.DAT";

  void SetUp() override {
    file_ = make_file();
    ASSERT_TRUE(file_->create().ok());
  }

  std::unique_ptr<KeyedFile> make_file(SimFileSystem* fs = nullptr,
                                       FileDeclaration declaration = item_declaration(kData),
                                       bool mend_damaged_log = false) {
    FileOptions options;
    options.file_system = fs != nullptr ? fs : &fs_;
    options.mend_damaged_log = mend_damaged_log;
    return std::make_unique<KeyedFile>(std::move(declaration), options);
  }

  // Adds the item; returns its record number.
  std::int32_t add(const Item& item) {
    store_item(*file_, item);
    const Status s = file_->add();
    EXPECT_TRUE(s.ok()) << s.code() << " adding " << describe(item);
    // Keyed by the record number the file chose, which pointer() gives after the add.
    model_[file_->pointer()] = item;
    return file_->pointer();
  }
  Item named(std::int16_t number, const std::string& name, const std::string& place = "Shelf",
             const std::string& memo = {}) {
    Item item;
    item.item = number;
    item.name = name;
    item.place = place;
    item.code = number * 10;
    item.memo = memo;
    return item;
  }
  Item random_item_for(std::int16_t number) { return random_item(rng_, number); }
  // Every file of the simulated directory, to show that an operation wrote nothing.
  std::vector<std::vector<std::uint8_t>> all_bytes() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const std::string& name : fs_.names()) out.push_back(fs_.bytes(name));
    return out;
  }
  std::string companion(const std::string& extension) const {
    return std::string("INV") + extension;
  }

  // Declared before file_, so it is destroyed after the KeyedFile that works on it.
  SimFileSystem fs_;
  std::unique_ptr<KeyedFile> file_;
  Model model_;
  std::mt19937_64 rng_{20240601};
};

}  // namespace zentory::files::testing
