// --export and --export-licences on real files: the header, the line ends, the order
// by item number, standard output, the licence format's mapping, and values that have
// no exact form.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/csv_reader.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

constexpr const char* kInventoryHeader =
    "Item Number,Delete Flag,Publisher,Publisher Phone,Extension,Number of Users,Product Name,"
    "Serial Number,Registered To,Cost,Date Purchased,Date of Last Upgrade,Sale or Disposal Date,"
    "Disposition,Version,Location Where Installed,Location of Original Disks or Tapes,"
    "Location of Documentation,Notes and Comments";

// The licence sample's header row, as published.
constexpr const char* kLicenceHeader =
    "Full Name,Email,Username,Item name,serial number,Category,manufacturer,purchase date,"
    "purchase cost,purchase order,order number,Licensed To Name,Licensed to Email,"
    "expiration date,maintained,reassignable,seats,company,supplier,notes";

std::vector<std::vector<std::string>> parse(const std::string& csv) {
  std::istringstream in(csv);
  CsvReader reader(in);
  CsvRecord record;
  std::vector<std::vector<std::string>> rows;
  while (reader.next(&record)) {
    EXPECT_EQ(record.malformed, "") << "line " << record.line;
    std::vector<std::string> row;
    for (const CsvField& f : record.fields) row.push_back(f.text);
    rows.push_back(row);
  }
  return rows;
}

class ExportTest : public ToolsTest {};

TEST_F(ExportTest, HeaderCrlfAndItemOrderWhateverTheRecordOrder) {
  // Record numbers 1..4 hold items 30, 2, 17, 5.
  std::vector<records::InventoryRecord> items;
  for (const int n : {30, 2, 17, 5}) items.push_back(sample_item(n));
  write_inventory(items);
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Exported 4 items to out.csv.\n");
  const std::string csv = bytes_of("out.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), kInventoryHeader);
  // Every line break outside quotes is CRLF: no bare LF ends a record.
  const auto rows = parse(csv);
  ASSERT_EQ(rows.size(), 5u);
  std::vector<std::string> numbers;
  for (std::size_t i = 1; i < rows.size(); ++i) numbers.push_back(rows[i][0]);
  EXPECT_EQ(numbers, (std::vector<std::string>{"2", "5", "17", "30"}));
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

TEST_F(ExportTest, FieldsTakeTheirExchangeForms) {
  records::InventoryRecord item = sample_item(1);
  item.PUB = "Lotus, Inc.";
  item.PUB_PHONE = 6175551234;
  item.PUB_EXT = 0;
  item.NUM_USERS = 0;
  item.COST = 1234.5;
  item.ACQUIRED = 70194;
  item.UPGRADED = 0;
  item.WHEREINS = "  Lab \"B\"";
  std::string memo(210, ' ');
  memo.replace(0, 8, "Line one");
  memo.replace(140, 10, "Line three");
  item.COMMENTS = memo;
  write_inventory({item});
  ASSERT_EQ(run({"--export", "out.csv"}).status, 0);
  const auto rows = parse(bytes_of("out.csv"));
  ASSERT_EQ(rows.size(), 2u);
  const auto& header = rows[0];
  auto value = [&](const std::string& column) {
    const auto at = std::find(header.begin(), header.end(), column);
    EXPECT_NE(at, header.end()) << column;
    return rows[1][static_cast<std::size_t>(at - header.begin())];
  };
  EXPECT_EQ(value("Publisher"), "Lotus, Inc.");
  EXPECT_EQ(value("Publisher Phone"), "6175551234");
  EXPECT_EQ(value("Extension"), "");
  EXPECT_EQ(value("Number of Users"), "0");
  EXPECT_EQ(value("Cost"), "1234.50");
  EXPECT_EQ(value("Date Purchased"), "1993-03-05");
  EXPECT_EQ(value("Date of Last Upgrade"), "");
  EXPECT_EQ(value("Location Where Installed"), "  Lab \"B\"");  // leading blanks kept
  EXPECT_EQ(value("Notes and Comments"), "Line one\n\nLine three");
  EXPECT_EQ(value("Location Where Installed").size(), 9u);
}

TEST_F(ExportTest, DashWritesToStandardOutputAndTheSameBytes) {
  write_inventory({sample_item(1), sample_item(2)});
  const RunResult to_stdout = run({"--export", "-"});
  ASSERT_EQ(to_stdout.status, 0);
  ASSERT_EQ(run({"--export", "file.csv"}).status, 0);
  EXPECT_EQ(to_stdout.out, bytes_of("file.csv"));
  EXPECT_EQ(to_stdout.err, "");
}

TEST_F(ExportTest, AnEmptyInventoryIsTheHeaderAlone) {
  write_inventory({});
  ASSERT_EQ(run({"--export", "out.csv"}).status, 0);
  EXPECT_EQ(bytes_of("out.csv"), std::string(kInventoryHeader) + "\r\n");
}

TEST_F(ExportTest, RefusesToWriteOverTheDataFilesAndLeavesThemAlone) {
  write_inventory({sample_item(1)});
  const auto before = contents();
  for (const char* target : {"ZENTORY.DAT", "ZENTORY.K03", "./ZENTORY.MEM", "SITEINFO.DAT"}) {
    const RunResult r = run({"--export", target});
    EXPECT_EQ(r.status, 2) << target;
    EXPECT_NE(r.err.find("data files"), std::string::npos) << r.err;
  }
  EXPECT_EQ(contents(), before);
}

TEST_F(ExportTest, WithoutAnInventoryNothingIsWritten) {
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ZENTORY.DAT is not found"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("out.csv"));
}

TEST_F(ExportTest, AFailedWriteLeavesTheOldFileAsItWas) {
  write_inventory({sample_item(1)});
  set_bytes("out.csv", "old contents");
  // The file is written beside itself first: block that name.
  std::filesystem::create_directory(dir_ / ("out.csv.part-" + std::to_string(::getpid())));
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write out.csv"), std::string::npos) << r.err;
  EXPECT_EQ(bytes_of("out.csv"), "old contents");
  const RunResult into_directory = run({"--export", "."});
  EXPECT_EQ(into_directory.status, 2);
  EXPECT_NE(into_directory.err.find("is a directory"), std::string::npos) << into_directory.err;
}

TEST_F(ExportTest, ADeviceIsWrittenDirectly) {
  write_inventory({sample_item(1)});
  const RunResult r = run({"--export", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ExportTest, ValuesWithoutAnExactFormAreWrittenEmptyAndNamed) {
  records::InventoryRecord item = sample_item(3);
  item.ACQUIRED = 200000;
  item.PUB_PHONE = std::nan("");
  write_inventory({item});
  const RunResult r = run({"--export", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("item 3 (record 1), Date Purchased: holds day 200000"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("item 3 (record 1), Publisher Phone: holds nan"), std::string::npos)
      << r.err;
  const auto rows = parse(bytes_of("out.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][10], "");
  EXPECT_EQ(rows[1][3], "");
}

TEST_F(ExportTest, LicenceHeaderIsTheSampleByteForByteAndTheMappingHolds) {
  write_site("Acme Widgets, Ltd.");
  records::InventoryRecord item = sample_item(1);
  item.PRODUCT = "WordPerfect";
  item.VERSION = "5.1";
  item.SERIAL = "WP51-0042";
  item.PUB = "WordPerfect Corp";
  item.PUB_PHONE = 8015551234;
  item.PUB_EXT = 12;
  item.ACQUIRED = 70194;
  item.COST = 495;
  item.REG_TO = "Accounting";
  item.NUM_USERS = 0;
  item.WHEREINS = "Front Desk";
  item.WHERESTO = "Vault";
  item.WHEREDOCS = "";
  std::string memo(210, ' ');
  memo.replace(0, 12, "Site licence");
  item.COMMENTS = memo;
  records::InventoryRecord second = sample_item(2);
  second.VERSION = "";
  second.NUM_USERS = 25;
  write_inventory({item, second});

  const RunResult r = run({"--export-licences", "lic.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = bytes_of("lic.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2), std::string(kLicenceHeader) + "\r\n");
  const auto rows = parse(csv);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> want = {
      "",
      "",
      "",
      "WordPerfect 5.1",
      "WP51-0042",
      "Software",
      "WordPerfect Corp",
      "1993-03-05",
      "495.00",
      "",
      "",
      "Accounting",
      "",
      "",
      "",
      "",
      "1",
      "Acme Widgets, Ltd.",
      "",
      "Site licence\nInstalled at: Front Desk\nDisks or tapes at: Vault\n"
      "Publisher's telephone: (801)555-1234 ext. 12"};
  EXPECT_EQ(rows[1], want);
  EXPECT_EQ(rows[2][3], "Quattro Pro") << "no version: the product alone";
  EXPECT_EQ(rows[2][16], "25");
}

TEST_F(ExportTest, LicencesWithoutASiteFileLeaveTheCompanyEmpty) {
  write_inventory({sample_item(1)});
  const RunResult r = run({"--export-licences", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("SITEINFO.DAT is not found"), std::string::npos) << r.err;
  const auto rows = parse(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][17], "");
}

}  // namespace
}  // namespace zentory::tools::testing
