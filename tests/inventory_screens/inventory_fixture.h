// Screen tests of the procedures that work on the inventory: each test runs in a fresh
// temporary directory (the current directory while it runs) with the inventory file
// made there beforehand, and reads the file back afterwards.
//
//   TEST_F(LocateTest, ...) {
//     items({{.item = 1, .product = "Editor"}, {.item = 2, .product = "Compiler"}});
//     script().keys({kDown, kCtrlEsc});
//     run(SHO_ITEM);
//     EXPECT_TRUE(shows(shown(), 6, 4, "   1"));
//     EXPECT_EQ(stored().size(), 2u);
//   }
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/conversions.h"
#include "inventory_screens/item_form.h"
#include "platform/runtime/run_control.h"
#include "records/files.h"
#include "records/globals.h"
#include "support/records/fresh_records.h"
#include "support/screen_test.h"
#include "support/test_data_directory.h"

namespace zentory::testing {

// An item to put in the file; fields left out stay blank.
struct Item {
  int item = 0;
  std::string product{};
  std::string pub{};
  std::string version{};
  std::string serial{};
  std::string whereins{};
  std::string wheresto{};
  std::string wheredocs{};
  std::string reg_to{};
  std::string notes{};
  int users = 0;
};

class InventoryTest : public ScreenTest {
 protected:
  InventoryTest() { fresh_files(); }

  // The inventory file holding exactly `list` (an empty file for an empty list).
  void items(const std::vector<Item>& list) {
    auto& file = records::ZENTORY_FILE();
    file.create();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    for (const Item& i : list) {
      fill_buffer(i);
      file.add();
      ASSERT_EQ(records::error_code(), 0) << records::error_text() << " adding " << i.item;
    }
    file.close();
    fresh_files();
  }
  // Items first..last, product "Product <n>", publisher "Pub <n>", every key field set.
  void numbered_items(int first, int last) {
    std::vector<Item> list;
    for (int n = first; n <= last; ++n) list.push_back(numbered(n));
    items(list);
  }
  static Item numbered(int n) {
    const std::string tag = data::integer_to_text(n);
    return Item{.item = n,
                .product = "Product " + tag,
                .pub = "Pub " + tag,
                .version = "v" + tag,
                .serial = "S" + tag,
                .whereins = "Room " + tag,
                .wheresto = "Shelf " + tag};
  }

  // The records in the file, in item-number order (read after the run).
  std::vector<records::InventoryRecord> stored() {
    std::vector<records::InventoryRecord> all;
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    for (;;) {
      file.next();
      if (records::error_code() != 0) break;
      all.push_back(records::ZEN);
    }
    file.close();
    fresh_files();
    return all;
  }
  std::optional<records::InventoryRecord> stored_item(int item) {
    for (const auto& r : stored()) {
      if (r.ITEM == item) return r;
    }
    return std::nullopt;
  }
  // The record pointer of an item in the file.
  std::int32_t pointer_of(int item) {
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    std::int32_t found = 0;
    for (;;) {
      file.next();
      if (records::error_code() != 0) break;
      if (records::ZEN.ITEM == item) found = file.pointer();
    }
    file.close();
    fresh_files();
    return found;
  }

  // The item form asked to change (2) or delete (3) the stored item `item` as read from
  // the file. True when the form returned by itself rather than waiting for a key when
  // the script ran out.
  bool act_on(int action, int item) {
    const std::int32_t pointer = pointer_of(item);
    return run([action, pointer] {
             records::ZENTORY_FILE().get(pointer);
             records::ACTION = static_cast<std::int16_t>(action);
             inventory_screens::UPD_ZENTORY();
           }) != runtime::kExitScriptEnded;
  }

  // The item numbers shown in the five list slots of a locate screen (0: blank slot).
  static std::vector<int> slot_items(const terminal::CellScreen& screen) {
    std::vector<int> shown;
    for (int slot = 1; slot <= 5; ++slot) {
      shown.push_back(
          static_cast<int>(data::text_to_number(screen.text(6 + 3 * (slot - 1), 4, 4))));
    }
    return shown;
  }
  // The slot (1..5) the list bar is on, or 0 when no slot shows the bar's colours.
  static int bar_slot(const terminal::CellScreen& screen) {
    for (int slot = 1; slot <= 5; ++slot) {
      if (screen.at(6 + 3 * (slot - 1), 3).attr == kBarColour) return slot;
    }
    return 0;
  }

  static constexpr std::uint8_t kBarColour = 0x07;  // the list panel's colours swapped

 private:
  static void fill_buffer(const Item& i) {
    records::ZENTORY_FILE().clear();
    auto& z = records::ZEN;
    z.ITEM = static_cast<std::int16_t>(i.item);
    z.PRODUCT = i.product;
    z.PUB = i.pub;
    z.VERSION = i.version;
    z.SERIAL = i.serial;
    z.WHEREINS = i.whereins;
    z.WHERESTO = i.wheresto;
    z.WHEREDOCS = i.wheredocs;
    z.REG_TO = i.reg_to;
    z.COMMENTS = i.notes;
    z.NUM_USERS = static_cast<std::uint8_t>(i.users);
  }
  // Closed files that skip the sync: the tests cut no power.
  static void fresh_files() { use_files(fast_files()); }

  // Made before the constructor body runs and removed after the destructor body.
  DataDirectory data_directory_{"zentory-inventory-"};
  const std::filesystem::path& dir_ = data_directory_.path();
};

}  // namespace zentory::testing
