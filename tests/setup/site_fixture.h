// Screen tests of the procedures around the site record (the setup, the closing pages,
// the order menu and form): each test runs in a fresh temporary directory (the current
// directory while it runs) holding the data files it makes there, with the printer the
// default ZENTORY.PRN in that directory and the clock on September 30, 1993.
//
//   TEST_F(SiteTest, ...) {
//     site_file({.company = "Acme"});
//     script().keys({kF9, kEnter, kCtrlEnter});
//     run(run::MAIN);
//     EXPECT_EQ(stored_site().COMPANY.trimmed(), "Acme");
//   }
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/calendar.h"
#include "platform/printer/destination.h"
#include "records/files.h"
#include "records/globals.h"
#include "support/records/fresh_records.h"
#include "support/screen_test.h"
#include "support/test_data_directory.h"

namespace zentory::testing {

struct Site {
  std::string company;
  std::string address_1{};
  std::string address_2{};
  std::string city{};
  std::string state{};
  std::string zip{};  // as stored: the ZIP picture's ten characters, or blank
};

class SiteTest : public ScreenTest {
 protected:
  static constexpr data::CivilDate kToday{1993, 9, 30};

  SiteTest() {
    fresh_files();
    script().set_clock(data::day_number(kToday), 1);
  }

  static records::SiteRecord record_of(const Site& s) {
    records::SiteRecord r;
    r.COMPANY = s.company;
    r.ADDRESS_1 = s.address_1;
    r.ADDRESS_2 = s.address_2;
    r.CITY = s.city;
    r.STATE = s.state;
    r.ZIP = s.zip;
    return r;
  }

  // The six fields, for comparing records.
  static std::vector<std::string> fields_of(const records::SiteRecord& r) {
    return {r.COMPANY.str(), r.ADDRESS_1.str(), r.ADDRESS_2.str(),
            r.CITY.str(),    r.STATE.str(),     r.ZIP.str()};
  }

  // SITEINFO.DAT holding `s` as record 1, and an empty inventory beside it; the site
  // buffer is left blank (the program reads the record itself).
  void site_file(const Site& s) {
    auto& file = records::SITEINFO_FILE();
    file.create();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    records::SIT = record_of(s);
    file.add();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    file.close();
    records::ZENTORY_FILE().create();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    records::ZENTORY_FILE().close();
    fresh_files();
    records::SIT = {};
  }
  // The site record in memory, as the program holds it after start-up.
  static void site_in_memory(const Site& s) { records::SIT = record_of(s); }

  // Record 1 of SITEINFO.DAT as it is on disk now (the buffer is left as it was).
  records::SiteRecord stored_site() {
    const records::SiteRecord in_memory = records::SIT;
    fresh_files();
    auto& file = records::SITEINFO_FILE();
    file.get(1);
    EXPECT_EQ(records::error_code(), 0) << records::error_text();
    const records::SiteRecord stored = records::SIT;
    fresh_files();
    records::SIT = in_memory;
    return stored;
  }
  std::string file_bytes(std::string_view name) const { return bytes_of(dir_ / name).value_or(""); }

  // What reached ZENTORY.PRN; nullopt when nothing was ever sent there.
  std::optional<std::string> printed() const { return bytes_of(dir_ / "ZENTORY.PRN"); }
  static std::string golden(std::string_view name) {
    const auto bytes = bytes_of(std::filesystem::path(__FILE__).parent_path().parent_path() /
                                "info" / "golden" / name);
    EXPECT_TRUE(bytes.has_value()) << "no golden file " << name;
    return bytes.value_or("");
  }

  // The first captured frame (from `from` on) showing `text` at (row, col), or -1.
  int frame_with(int row, int col, std::string_view text, int from = 0) {
    const auto& all = script().frames();
    for (int i = std::max(from, 0); i < static_cast<int>(all.size()); ++i) {
      if (all[static_cast<std::size_t>(i)].text(row, col, static_cast<int>(text.size())) == text) {
        return i;
      }
    }
    return -1;
  }
  const terminal::CellScreen& frame(int index) {
    return script().frames()[static_cast<std::size_t>(index)];
  }

  // Closed files without syncs (the tests cut no power); the site buffer stays.
  static void fresh_files() {
    const records::SiteRecord site = records::SIT;
    use_files(fast_files());
    records::SIT = site;
  }

 private:
  static std::optional<std::string> bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Made before the constructor body runs and removed after the destructor body.
  DataDirectory data_directory_{"zentory-site-"};
  const std::filesystem::path& dir_ = data_directory_.path();
};

}  // namespace zentory::testing
