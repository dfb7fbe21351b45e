// Whole exchanges: an export imported into an empty directory and exported again is the
// same file; hostile records (every byte value, numbers at and past their limits) go
// out as valid UTF-8 and come back exactly or are refused by name; CSV files of every
// line-end style, with a byte order mark, and of 10,000 rows.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "data/code_page_437.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_reader.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

// Moves to a second fresh directory, so an export can be imported where nothing is.
class ExchangeTest : public ToolsTest {
 protected:
  // Makes the new directory inside dir_ and the current one, so files from before the move are
  // reached as "../name" and what a later run writes by a relative name lands in fresh_. Call it
  // after the first export and before the import.
  void move_to_fresh_directory() {
    fresh_ = dir_ / "fresh";
    std::filesystem::create_directory(fresh_);
    std::filesystem::current_path(fresh_);
  }
  // Read in binary so that CR LF arrives untranslated and byte comparisons hold. A file that
  // cannot be opened gives an empty string.
  std::string fresh_file(const std::string& name) const {
    std::ifstream in(fresh_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Empty until move_to_fresh_directory sets it, so fresh_file is of use after that call.
  std::filesystem::path fresh_;
};

TEST_F(ExchangeTest, RoundTripIsExact) {
  std::vector<records::InventoryRecord> items;
  for (int n = 1; n <= 60; ++n) {
    items.push_back(sample_item(n));
    // Licence terms on some items, each value alone on some and at its limits on others.
    records::LicenceTerms& terms = items.back().TERMS;
    // The divisors overlap, so the mix changes from item to item: item 7 has no terms, item 4 has
    // an expiry and a renewal cost, and item 60 has all four, with EXPIRES 4, TERM_MONTHS 60,
    // RENEWAL_COST 735 and SEATS_IN_USE 60. The other expiry dates run from 108411 at item 2 down
    // to 86011 at item 58, inside the range of 4 to 109211.
    if (n % 2 == 0) terms.EXPIRES = n % 10 == 0 ? 4 : 109211 - n * 400;
    if (n % 3 == 0) terms.TERM_MONTHS = static_cast<std::int16_t>(n % 9 == 0 ? 999 : n);
    if (n % 4 == 0) terms.RENEWAL_COST = n % 8 == 0 ? 999999.99 : n * 12.25;
    if (n % 5 == 0) terms.SEATS_IN_USE = static_cast<std::int16_t>(n % 25 == 0 ? 999 : n);
  }
  write_inventory(items);
  // The records as read back, not as built, are what the import is measured against. The check of
  // the terms comes first, so a loss in the data file is not taken for a loss in the exchange.
  const auto stored = read_inventory();
  for (std::size_t i = 0; i < items.size(); ++i)
    ASSERT_EQ(stored[i].TERMS, items[i].TERMS) << "the terms are stored, item " << i + 1;
  ASSERT_EQ(run({"--export", "first.csv"}).status, 0);
  const std::string first = bytes_of("first.csv");

  move_to_fresh_directory();
  const RunResult imported = run({"--import", "../first.csv"});
  ASSERT_EQ(imported.status, 0) << imported.out;
  const auto again = read_inventory();
  ASSERT_EQ(again.size(), stored.size());
  for (std::size_t i = 0; i < again.size(); ++i)
    expect_same_item(stored[i], again[i], "item " + std::to_string(i + 1));
  ASSERT_EQ(run({"--export", "second.csv"}).status, 0);
  // Comparing whole files also covers what the field checks do not look at, such as the header,
  // quoting and line ends.
  EXPECT_EQ(fresh_file("second.csv"), first);
}

// A record whose text fields hold the bytes from `first` on (each field its own run,
// so the 256 values all appear across a few records), and whose memo holds them too.
records::InventoryRecord every_byte_record(int n, int first) {
  records::InventoryRecord r = sample_item(n);
  int next = first;
  // Generic because the fields differ in size. It holds next by reference, so a field starts where
  // the one before it ended; the count wraps after 255, and a run that starts at 232 goes on from
  // 0 after 24 bytes.
  auto fill = [&next](auto& field) {
    std::string bytes;
    for (std::size_t i = 0; i < field.size(); ++i) bytes.push_back(static_cast<char>(next++ % 256));
    field = bytes;
  };
  fill(r.PUB);
  fill(r.PRODUCT);
  fill(r.SERIAL);
  fill(r.REG_TO);
  fill(r.DISPOSITION);
  fill(r.VERSION);
  fill(r.WHEREINS);
  fill(r.WHERESTO);
  fill(r.WHEREDOCS);
  fill(r.COMMENTS);
  return r;
}

// One change to a record and what the exchange must make of it. With refused_by set, the import
// leaves the row out; with written_empty set, the row is taken but the value comes back as 0; with
// neither, the changed value comes back as it was, except for the item number, which the import
// assigns anew.
struct LimitCase {
  const char* name;
  std::function<void(records::InventoryRecord&)> change;
  const char* refused_by;  // the column that refuses the row on import; "" when taken
  bool written_empty;      // a value with no exact form: written empty (taken back as 0)
};

// The position in this list is part of the test below: case c becomes item 200 + c, and the item
// number leads back to the case. The negative item number loses that link and is looked up as case
// 0, so it must stay first. The list is static, so pointers into it remain valid.
const std::vector<LimitCase>& limit_cases() {
  static const std::vector<LimitCase> cases = [] {
    std::vector<LimitCase> all = {
        {"negative item number", [](auto& r) { r.ITEM = -5; }, "", false},
        {"255 users", [](auto& r) { r.NUM_USERS = 255; }, "Number of Users", false},
        {"254 users", [](auto& r) { r.NUM_USERS = 254; }, "", false},
        {"largest packed cost", [](auto& r) { r.COST = 9999999.99; }, "Cost", false},
        {"smallest packed cost", [](auto& r) { r.COST = -9999999.99; }, "Cost", false},
        {"largest cost shown", [](auto& r) { r.COST = 999999.99; }, "", false},
        {"negative cost", [](auto& r) { r.COST = -12.5; }, "", false},
        {"extension -1", [](auto& r) { r.PUB_EXT = -1; }, "Extension", false},
        {"extension 32767", [](auto& r) { r.PUB_EXT = 32767; }, "Extension", false},
        {"delete flag 255", [](auto& r) { r.DELETE_IT = 255; }, "", false},
        {"date before 1801", [](auto& r) { r.ACQUIRED = 3; }, "", true},
        {"date after 2099", [](auto& r) { r.UPGRADED = 109212; }, "", true},
        {"date far out", [](auto& r) { r.DISPOSED = std::numeric_limits<std::int32_t>::min(); }, "",
         true},
        {"telephone 1e300", [](auto& r) { r.PUB_PHONE = 1e300; }, "", true},
        {"telephone NaN", [](auto& r) { r.PUB_PHONE = std::nan(""); }, "", true},
        {"telephone negative", [](auto& r) { r.PUB_PHONE = -2125551234.0; }, "", true},
        {"telephone of ten nines", [](auto& r) { r.PUB_PHONE = 9999999999.0; }, "", false},
    };
    // The licence terms go through the files too.
    all.insert(
        all.end(),
        {
            {"term of 1000 months", [](auto& r) { r.TERMS.TERM_MONTHS = 1000; }, "Term Months",
             false},
            {"term of -1 months", [](auto& r) { r.TERMS.TERM_MONTHS = -1; }, "Term Months", false},
            {"1000 seats in use", [](auto& r) { r.TERMS.SEATS_IN_USE = 1000; }, "Seats In Use",
             false},
            {"largest packed renewal cost", [](auto& r) { r.TERMS.RENEWAL_COST = 9999999.99; },
             "Renewal Cost", false},
            {"negative renewal cost", [](auto& r) { r.TERMS.RENEWAL_COST = -0.01; }, "", false},
            {"expiry before 1801", [](auto& r) { r.TERMS.EXPIRES = 3; }, "", true},
            {"expiry far out",
             [](auto& r) { r.TERMS.EXPIRES = std::numeric_limits<std::int32_t>::max(); }, "", true},
        });
    return all;
  }();
  return cases;
}

TEST_F(ExchangeTest, HostileRecordsGoOutCleanAndComeBackExactlyOrRefusedByName) {
  std::vector<records::InventoryRecord> items;
  for (int i = 0; i < 9; ++i) items.push_back(every_byte_record(100 + i, i * 29));
  for (std::size_t c = 0; c < limit_cases().size(); ++c) {
    // The limit cases carry the full range of text bytes too, so a row with a refused number also
    // has awkward text around it. The change comes last and may replace the item number, as case 0
    // does.
    records::InventoryRecord r =
        every_byte_record(200 + static_cast<int>(c), static_cast<int>(c) * 7);
    limit_cases()[c].change(r);
    items.push_back(r);
  }
  write_inventory(items);
  const auto stored = read_inventory();
  const RunResult exported = run({"--export", "hostile.csv"});
  // Status 1 reports the values left empty, yet the file is written and is read below.
  EXPECT_EQ(exported.status, 1) << "values without a form are named";
  const std::string csv = bytes_of("hostile.csv");
  // Valid UTF-8 from end to end, and no control byte but the line breaks.
  std::size_t at = 0;
  // next_code_point moves at past the character it decodes, so was keeps the start for the
  // messages.
  while (at < csv.size()) {
    const std::size_t was = at;
    const auto cp = data::next_code_point(csv, &at);
    ASSERT_TRUE(cp.has_value()) << "not UTF-8 at byte " << was;
    EXPECT_TRUE(*cp >= 0x20 || *cp == U'\r' || *cp == U'\n')
        << "control " << static_cast<unsigned>(*cp) << " at " << was;
    // DEL needs its own check because it lies above 0x20 and passes the one before.
    EXPECT_NE(*cp, 0x7Fu);
  }

  move_to_fresh_directory();
  // Status 1 again, now for the refused rows; the remaining rows must still be added.
  const RunResult imported = run({"--import", "../hostile.csv"});
  EXPECT_EQ(imported.status, 1) << imported.out;
  // Rows follow the item order: the negative item first, then 100.., then 200...
  std::vector<const records::InventoryRecord*> by_item;
  for (const auto& r : stored) by_item.push_back(&r);
  std::stable_sort(by_item.begin(), by_item.end(),
                   [](auto* a, auto* b) { return a->ITEM < b->ITEM; });
  const auto again = read_inventory();
  // Counts the rows taken so far, and so is also the index in again of the next one expected.
  std::size_t next = 0;
  int line = 2;  // every record's notes span three lines
  for (const records::InventoryRecord* want : by_item) {
    // Item 203 gives case 3, item -5 gives case 0, and items 100 to 108 give -1, meaning no limit
    // is tested and the row must be taken.
    const int case_index = want->ITEM >= 200 ? want->ITEM - 200 : want->ITEM == -5 ? 0 : -1;
    const LimitCase* limit =
        case_index >= 0 ? &limit_cases()[static_cast<std::size_t>(case_index)] : nullptr;
    const std::string refused = limit ? limit->refused_by : "";
    if (!refused.empty()) {
      // A value is named by the line it stands on: the terms follow the notes' lines.
      const int value_line = refused.starts_with("Term") || refused.starts_with("Seats") ||
                                     refused.starts_with("Renewal")
                                 ? line + 2
                                 : line;
      EXPECT_NE(imported.out.find("line " + std::to_string(value_line) + ", column "),
                std::string::npos)
          << limit->name;
      EXPECT_NE(imported.out.find("(" + refused + ")"), std::string::npos) << limit->name;
    } else {
      ASSERT_LT(next, again.size()) << (limit ? limit->name : "every byte");
      records::InventoryRecord expected = *want;
      // The import numbers the items it adds from 1, and a refused row leaves no gap.
      expected.ITEM = static_cast<std::int16_t>(next + 1);
      if (limit && limit->written_empty) {
        // NaN compares false with everything, so the two range checks alone would let it through.
        // The telephone of ten nines is below 1e10 and keeps its value.
        if (!std::isfinite(want->PUB_PHONE) || want->PUB_PHONE < 0 || want->PUB_PHONE >= 1e10)
          expected.PUB_PHONE = 0;
        // All four dates are checked, so the date cases need no branch of their own; dates in
        // range stay as they are.
        for (std::int32_t* d :
             {&expected.ACQUIRED, &expected.UPGRADED, &expected.DISPOSED, &expected.TERMS.EXPIRES})
          if (*d < 4 || *d > 109211) *d = 0;
      }
      expect_same_item(expected, again[next], limit ? limit->name : "every byte");
      ++next;
    }
    // A refused row takes up its three lines in the file as well, so this stands outside the
    // branches.
    line += 3;
  }
  EXPECT_EQ(next, again.size());
}

TEST_F(ExchangeTest, LineEndsOfEveryKindAndAByteOrderMarkGiveTheSameItems) {
  const std::vector<std::string> rows = {"Product Name,Publisher,Notes and Comments",
                                         "Alpha,\"Pub, Inc.\",\"one\ntwo\"",
                                         "Beta,\"Say \"\"hi\"\"\",", "Gamma,,\"a\r\nb\r\nc\""};
  struct Style {
    const char* name;
    std::string prefix, end;
  };
  const std::vector<Style> styles = {{"crlf", "", "\r\n"},
                                     {"lf", "", "\n"},
                                     {"cr", "", "\r"},
                                     {"mark_crlf", "\xEF\xBB\xBF", "\r\n"},
                                     {"mark_lf_no_final_end", "\xEF\xBB\xBF", "\n"}};
  std::vector<records::InventoryRecord> reference;
  for (const Style& style : styles) {
    std::string csv = style.prefix;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      csv += rows[i];
      // Leaves the line end off the last row of the last style, where the end of the file has to
      // close the record.
      if (i + 1 < rows.size() || std::string(style.name) != "mark_lf_no_final_end")
        csv += style.end;
    }
    // Without this the items of the style before would still be there and the count of three would
    // not hold.
    std::filesystem::remove(dir_ / "ZENTORY.DAT");
    set_bytes("in.csv", csv);
    const RunResult r = run({"--import", "in.csv"});
    ASSERT_EQ(r.status, 0) << style.name << ": " << r.out;
    const auto items = read_inventory();
    ASSERT_EQ(items.size(), 3u) << style.name;
    EXPECT_EQ(items[0].PUB.trimmed(), "Pub, Inc.");
    EXPECT_EQ(items[1].PUB.trimmed(), "Say \"hi\"");
    // The notes "a", "b" and "c" are parted by CR LF, which must count as one break: taken as two,
    // "c" would not be on the third line. The blank after it is padding.
    EXPECT_EQ(items[2].comment_line(3).substr(0, 2), "c ") << style.name;
    if (reference.empty()) {
      // The first style sets the reference; the later ones are compared with it field by field.
      reference = items;
    } else {
      for (std::size_t i = 0; i < items.size(); ++i)
        expect_same_item(reference[i], items[i], style.name);
    }
  }
}

TEST_F(ExchangeTest, TenThousandRowsGoInAndComeOutInOrder) {
  std::string csv = "Notes and Comments,Product Name,Cost,Date Purchased\r\n";
  for (int i = 1; i <= 10000; ++i) {
    // Every tenth row has notes with a break and doubled quotes, so records and lines drift apart
    // as the file goes on. The other rows begin with an empty value.
    csv += i % 10 == 0 ? "\"first line\nsecond \"\"quoted\"\"\"," : ",";
    csv += "Product " + std::to_string(i) + "," + std::to_string(i) + ".25,";
    // Every third row has no date. The others use days 01 to 28: row 8 gives "0" and 9, row 10
    // gives 11 without the zero, and row 28 gives 01.
    csv += i % 3 == 0
               ? ""
               : "2001-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
    csv += "\r\n";
  }
  set_bytes("big.csv", csv);
  const RunResult r = run({"--import", "big.csv"});
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("Added 10000 items to ZENTORY.DAT, item numbers 1 to 10000."),
            std::string::npos);
  ASSERT_EQ(run({"--export", "out.csv"}).status, 0);
  std::istringstream in(bytes_of("out.csv"));
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  // The first record is the header, read here so that n counts items alone.
  ASSERT_TRUE(reader.next(&record));
  int n = 0;
  while (reader.next(&record)) {
    ++n;
    // The export has its own column order, unlike the file imported above: item number at 0,
    // product name at 6, cost at 9 and notes at 18. A column added before one of these moves its
    // index.
    ASSERT_EQ(record.fields[0].text, std::to_string(n));
    ASSERT_EQ(record.fields[6].text, "Product " + std::to_string(n));
    ASSERT_EQ(record.fields[9].text, std::to_string(n) + ".25");
    ASSERT_EQ(record.fields[18].text, n % 10 == 0 ? "first line\nsecond \"quoted\"" : "");
  }
  // The loop also ends when next() returns false too early, so the count is what proves that no
  // row was lost.
  EXPECT_EQ(n, 10000);
}

}  // namespace
}  // namespace zentory::tools::testing
