// Screen tests of the listings and the reports menu: each test runs in a fresh temporary
// directory (the current directory while it runs) holding the inventory file made
// beforehand; the printer is the default ZENTORY.PRN there, unless a test names another
// destination. Printed bytes are compared with the golden files in tests/reports/golden.
//
//   TEST_F(ListingTest, ...) {
//     site(kSiteWithoutSecondLine);
//     items({{.item = 1, .product = "Editor"}});
//     script().keys({kEnter});
//     run(reports::RPT_ITEM);
//     EXPECT_EQ(printed(), golden("one_item.prn"));
//   }
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/calendar.h"
#include "platform/printer/destination.h"
#include "records/files.h"
#include "records/globals.h"
#include "support/records/fresh_records.h"
#include "support/screen_test.h"
#include "support/test_data_directory.h"

namespace zentory::testing {

// An item to put in the file; fields left out stay blank (dates and counts zero).
struct ListedItem {
  int item = 0;
  std::string product{};
  std::string version{};
  std::string pub{};
  std::string serial{};
  int users = 0;
  std::string reg_to{};
  data::CivilDate acquired{0, 0, 0};
  data::CivilDate upgraded{0, 0, 0};
  data::CivilDate disposed{0, 0, 0};
  std::array<std::string, 3> notes{};  // the three note lines
  std::string whereins{};
  std::string wheresto{};
};

struct Site {
  std::string company;
  std::string address_1;
  std::string address_2;
  std::string city;
  std::string state;
  std::string zip;
};

// A backend that passes everything to the test's script, except that one more key
// arrives while the program is busy: at the n-th look for a waiting key (without
// waiting) made after the script has run out. The listings look once at every key
// check that finds nothing, so n counts key checks.
class LateKeyBackend final : public terminal::Backend {
 public:
  LateKeyBackend(terminal::ScriptedBackend& script, int key, long at_look)
      : script_(script), key_(key), at_look_(at_look) {}

  void present(const terminal::CellScreen& screen) override { script_.present(screen); }
  int peek_key(int timeout) override {
    if (state_ == kComing && timeout == 0 && script_.script_empty() && ++looks_ >= at_look_) {
      state_ = kWaiting;
    }
    return state_ == kWaiting ? key_ : script_.peek_key(timeout);
  }
  int read_key() override {
    if (state_ != kWaiting) return script_.read_key();
    state_ = kRead;
    return key_;
  }
  void beep() override { script_.beep(); }
  std::int32_t today() override { return script_.today(); }
  std::int32_t time_of_day() override { return script_.time_of_day(); }

  bool key_was_read() const { return state_ == kRead; }

 private:
  terminal::ScriptedBackend& script_;
  int key_;
  long at_look_;
  long looks_ = 0;
  enum { kComing, kWaiting, kRead } state_ = kComing;
};

class ListingTest : public ScreenTest {
 protected:
  ListingTest() {
    fresh_files();
    script().set_clock(data::day_number({1993, 9, 30}), 1);
  }

  // The site record in memory, as the program holds it after start-up.
  static void site(const Site& s) {
    records::SIT.COMPANY = s.company;
    records::SIT.ADDRESS_1 = s.address_1;
    records::SIT.ADDRESS_2 = s.address_2;
    records::SIT.CITY = s.city;
    records::SIT.STATE = s.state;
    records::SIT.ZIP = s.zip;
  }

  // The inventory file holding exactly `list`, added in that order.
  void items(const std::vector<ListedItem>& list) {
    auto& file = records::ZENTORY_FILE();
    file.create();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    for (const ListedItem& i : list) {
      fill_buffer(i);
      file.add();
      ASSERT_EQ(records::error_code(), 0) << records::error_text() << " adding " << i.item;
    }
    file.close();
    fresh_files();
  }

  // The item numbers in the file, in item-number order (read after the run).
  std::vector<int> stored_items() {
    std::vector<int> all;
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    while (!file.eof()) {
      file.next();
      if (records::error_code() != 0) break;
      all.push_back(records::ZEN.ITEM);
    }
    file.close();
    fresh_files();
    return all;
  }

  // Makes the record of `item` the inventory's current record, as a locate screen
  // leaves it; its record pointer.
  static std::int32_t make_current(int item) {
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    while (!file.eof()) {
      file.next();
      if (records::ZEN.ITEM == item) return file.pointer();
    }
    return 0;
  }

  // Runs `procedure` on a backend that delivers `key` at the n-th key check that finds
  // no key once the script has run out; the program's exit code.
  int run_with_late_key(std::function<void()> procedure, int key, long at_check,
                        bool* key_was_read = nullptr) {
    LateKeyBackend backend(script(), key, at_check);
    late_body() = std::move(procedure);
    const int code = runtime::run_program(backend, [] { late_body()(); });
    late_body() = nullptr;
    if (key_was_read != nullptr) *key_was_read = backend.key_was_read();
    return code;
  }

  // The printer destination for the rest of the test.
  static void print_to(const std::string& destination) {
    ::setenv(printer::kPrinterVariable, destination.c_str(), 1);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // What reached ZENTORY.PRN; nullopt when nothing was ever sent there.
  std::optional<std::string> printed() const { return bytes_of(dir_ / "ZENTORY.PRN"); }
  static std::string golden(const char* name) {
    const auto bytes = bytes_of(std::filesystem::path(__FILE__).parent_path() / "golden" / name);
    EXPECT_TRUE(bytes.has_value()) << "no golden file " << name;
    return bytes.value_or("");
  }

 private:
  static std::optional<std::string> bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::int32_t day(const data::CivilDate& date) {
    return date.year == 0 ? 0 : data::day_number(date);
  }
  static void fill_buffer(const ListedItem& i) {
    records::ZENTORY_FILE().clear();
    auto& z = records::ZEN;
    z.ITEM = static_cast<std::int16_t>(i.item);
    z.PRODUCT = i.product;
    z.VERSION = i.version;
    z.PUB = i.pub;
    z.SERIAL = i.serial;
    z.NUM_USERS = static_cast<std::uint8_t>(i.users);
    z.REG_TO = i.reg_to;
    z.ACQUIRED = day(i.acquired);
    z.UPGRADED = day(i.upgraded);
    z.DISPOSED = day(i.disposed);
    std::string memo;
    for (const std::string& line : i.notes) memo += (line + std::string(70, ' ')).substr(0, 70);
    z.COMMENTS = memo;
    z.WHEREINS = i.whereins;
    z.WHERESTO = i.wheresto;
  }
  // Closed files that skip the sync: the tests cut no power. The site record stays in
  // memory as the test set it.
  static void fresh_files() {
    const records::SiteRecord site = records::SIT;
    use_files(fast_files());
    records::SIT = site;
  }
  static std::function<void()>& late_body() {
    static std::function<void()> body;
    return body;
  }

  // Made before the constructor body runs and removed after the destructor body.
  DataDirectory data_directory_{"zentory-listing-"};
  const std::filesystem::path& dir_ = data_directory_.path();
};

}  // namespace zentory::testing
