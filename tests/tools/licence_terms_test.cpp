// The licence terms on the command line, on real files: their four columns in the
// export and the import, --due and --over-licensed (what they list, in which order, and
// the silence of a cron run with nothing to say), the licence format's expiration date,
// --restore bringing the terms back, and the listings that do not show them.

#include <gtest/gtest.h>

#include <sstream>

#include "data/calendar.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools/exchange/due_mode.h"
#include "tools/exchange/over_licensed_mode.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

std::int32_t day(int year, int month, int date) {
  return data::day_number({year, month, date});
}

// The day the --due tests take for today.
const std::int32_t kToday = day(2026, 3, 10);

records::InventoryRecord with_terms(int n, std::int32_t expires, int months = 0, double cost = 0,
                                    int seats = 0) {
  records::InventoryRecord item = sample_item(n);
  item.TERMS.EXPIRES = expires;
  item.TERMS.TERM_MONTHS = static_cast<std::int16_t>(months);
  item.TERMS.RENEWAL_COST = cost;
  item.TERMS.SEATS_IN_USE = static_cast<std::int16_t>(seats);
  return item;
}

class LicenceTermsTest : public ToolsTest {
 protected:
  RunResult due(int days, std::int32_t today, exchange::ExportOptions options = {}) {
    return with_console(
        [&](Console& console) { return exchange::run_due(days, today, options, console); });
  }
  RunResult over_licensed() {
    return with_console([](Console& console) { return exchange::run_over_licensed({}, console); });
  }
  // The item numbers of a CSV's rows, its header checked to be the export's.
  std::vector<std::string> items_of(const std::string& csv) {
    const auto rows = csv_rows(csv);
    std::vector<std::string> items;
    if (rows.empty()) return items;
    EXPECT_EQ(rows[0], csv_rows(export_header())[0]);
    for (std::size_t r = 1; r < rows.size(); ++r) items.push_back(rows[r][0]);
    return items;
  }
  std::string export_header() {
    const std::string all = run({"--export", "-"}).out;
    return all.substr(0, all.find("\r\n") + 2);
  }
  // The value of `column` in each row of an export to standard output.
  std::vector<std::string> column_of(const std::string& column) {
    const auto rows = csv_rows(run({"--export", "-"}).out);
    std::vector<std::string> out;
    const auto at = std::find(rows[0].begin(), rows[0].end(), column);
    EXPECT_NE(at, rows[0].end()) << column;
    if (at == rows[0].end()) return out;
    for (std::size_t r = 1; r < rows.size(); ++r)
      out.push_back(rows[r][static_cast<std::size_t>(at - rows[0].begin())]);
    return out;
  }

 private:
  template <class Mode>
  RunResult with_console(Mode mode) {
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err};
    RunResult result;
    result.status = mode(console);
    result.out = out.str();
    result.err = err.str();
    return result;
  }
};

TEST_F(LicenceTermsTest, TheExportWritesTheTermsAfterTheNotesEmptyWhereZero) {
  write_inventory({with_terms(1, day(2027, 1, 31), 12, 1234.5, 3), with_terms(2, 0, 0, 0, 0),
                   with_terms(3, 0, 999, 0.01, 999)});
  EXPECT_EQ(column_of("Expires"), (std::vector<std::string>{"2027-01-31", "", ""}));
  EXPECT_EQ(column_of("Term Months"), (std::vector<std::string>{"12", "", "999"}));
  EXPECT_EQ(column_of("Renewal Cost"), (std::vector<std::string>{"1234.50", "", "0.01"}));
  EXPECT_EQ(column_of("Seats In Use"), (std::vector<std::string>{"3", "", "999"}));
  const std::string header = export_header();
  EXPECT_EQ(header.substr(header.find("Notes and Comments")),
            "Notes and Comments,Expires,Term Months,Renewal Cost,Seats In Use\r\n");
}

TEST_F(LicenceTermsTest, TheImportReadsTheTermsAndRefusesBadOnesByLineAndColumn) {
  struct Case {
    const char* row;      // Product Name,Expires,Term Months,Renewal Cost,Seats In Use
    const char* refused;  // what the import says of the row; "" when it is taken
    records::LicenceTerms terms;
  };
  const Case cases[] = {
      {"Full,2027-12-31,12,\"1,234.56\",999", "", {day(2027, 12, 31), 12, 1234.56, 999}},
      {"Empty,,,,", "", {}},
      {"Zeros, ,0,0.00,0", "", {}},
      {"Leap day,2028-02-29,999,999999.99,1", "", {day(2028, 2, 29), 999, 999999.99, 1}},
      {"No leap day,2027-02-29,,,",
       "column 2 (Expires): \"2027-02-29\" is not a date that exists",
       {}},
      {"Too long,,1000,,", "column 3 (Term Months): \"1000\" is not from 0 to 999", {}},
      {"Negative,,-1,,", "column 3 (Term Months): \"-1\" is not a whole number from 0 to 999", {}},
      {"Crowded,,,,1000", "column 5 (Seats In Use): \"1000\" is not from 0 to 999", {}},
      {"Dear,,,1000000.00,", "column 4 (Renewal Cost): ", {}},
      {"Fine,,,1.234,", "column 4 (Renewal Cost): ", {}},
  };
  std::string csv = "Product Name,Expires,Term Months,Renewal Cost,Seats In Use\r\n";
  for (const Case& c : cases) csv += std::string(c.row) + "\r\n";
  set_bytes("in.csv", csv);
  const RunResult r = run({"--import", "in.csv"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const auto items = read_inventory();
  std::size_t next = 0;
  int line = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    if (*c.refused != '\0') {
      EXPECT_NE(r.out.find("line " + std::to_string(line) + ", " + c.refused), std::string::npos)
          << r.out;
    } else {
      ASSERT_LT(next, items.size());
      EXPECT_EQ(items[next].TERMS, c.terms);
      ++next;
    }
    ++line;
  }
  EXPECT_EQ(next, items.size());
}

TEST_F(LicenceTermsTest, ACsvWithoutTheTermsColumnsImportsItemsWithoutTerms) {
  set_bytes("old.csv",
            "Item Number,Product Name,Number of Users,Cost,Notes and Comments\r\n"
            "7,Paradox,5,495.00,Site licence\r\n"
            "8,Quattro Pro,1,,\r\n");
  const RunResult r = run({"--import", "old.csv"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto items = read_inventory();
  ASSERT_EQ(items.size(), 2u);
  for (const auto& item : items) EXPECT_TRUE(item.TERMS.none()) << item.PRODUCT.str();
  EXPECT_EQ(column_of("Expires"), (std::vector<std::string>{"", ""}));
}

TEST_F(LicenceTermsTest, DueListsWhatRunsOutByTheLastDayAndWhatHasLapsedSoonestFirst) {
  // Record order is not item order, and two items share a day.
  write_inventory({
      with_terms(9, kToday + 30),       // the last day of the window: due
      with_terms(4, kToday + 31),       // the day after: not yet
      with_terms(8, kToday - 400),      // lapsed long ago: due, first
      with_terms(2, 0, 12, 99.0, 500),  // terms, but no expiry date: never due
      with_terms(7, kToday),            // today
      with_terms(3, kToday),            // today, a lower number
      sample_item(1),                   // no terms at all
      with_terms(5, day(2099, 12, 31)),
  });
  const RunResult r = due(30, kToday);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(items_of(r.out), (std::vector<std::string>{"8", "3", "7", "9"}));
  EXPECT_EQ(r.err, "");
  // The rows are the export's own rows of those items (the notes break lines with LF
  // alone, so CRLF ends each row).
  const std::string all = run({"--export", "-"}).out;
  for (std::size_t at = 0, end; (end = r.out.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_NE(all.find(r.out.substr(at, end + 2 - at)), std::string::npos)
        << r.out.substr(at, end - at);
  const struct {
    int days;
    std::vector<std::string> want;
  } windows[] = {
      {0, {"8", "3", "7"}},
      {31, {"8", "3", "7", "9", "4"}},
      {3650, {"8", "3", "7", "9", "4"}},
  };
  for (const auto& w : windows) EXPECT_EQ(items_of(due(w.days, kToday).out), w.want) << w.days;
  // The last date the calendar has, from a today near it.
  EXPECT_EQ(items_of(due(3650, day(2099, 1, 1)).out),
            (std::vector<std::string>{"8", "3", "7", "9", "4", "5"}));
}

TEST_F(LicenceTermsTest, WithNothingDueNotAByteIsWrittenAndTheStatusIs1) {
  EXPECT_EQ(due(30, kToday).status, 2) << "no inventory: the files cannot be read";
  write_inventory({});
  const RunResult empty = due(30, kToday);
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "");
  write_inventory({sample_item(1), with_terms(2, kToday + 31), with_terms(3, 0, 12, 5.0, 2)});
  for (const auto& r : {due(30, kToday), due(0, kToday), over_licensed()}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
  // On the command line too, with the system's clock: nothing of 2099 is due now.
  write_inventory({with_terms(1, day(2099, 12, 31))});
  for (const auto& args :
       {std::vector<std::string>{"--due"}, {"--due", "0"}, {"--over-licensed"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out + r.err, "") << args[0];
  }
  write_inventory({with_terms(1, day(1999, 12, 31))});
  const RunResult lapsed = run({"--due"});
  EXPECT_EQ(lapsed.status, 0);
  EXPECT_EQ(items_of(lapsed.out), std::vector<std::string>{"1"});
}

TEST_F(LicenceTermsTest, DueHonoursSpreadsheetSafe) {
  records::InventoryRecord item = with_terms(1, kToday);
  item.PRODUCT = "=HYPERLINK(1)";
  write_inventory({item});
  exchange::ExportOptions safe;
  safe.spreadsheet_safe = true;
  EXPECT_NE(due(30, kToday, safe).out.find(",'=HYPERLINK(1),"), std::string::npos);
  EXPECT_NE(due(30, kToday).out.find(",=HYPERLINK(1),"), std::string::npos);
}

TEST_F(LicenceTermsTest, OverLicensedListsMoreSeatsThanUsersByItemNumber) {
  auto seats = [](int n, int users, int in_use) {
    records::InventoryRecord item = with_terms(n, 0, 0, 0, in_use);
    item.NUM_USERS = static_cast<std::uint8_t>(users);
    return item;
  };
  write_inventory({
      seats(6, 5, 6),      // one above: listed
      seats(2, 5, 5),      // equal: not
      seats(4, 0, 1),      // no users, one seat: listed
      seats(3, 254, 999),  // the most of each: listed
      seats(5, 10, 0),     // none in use
      seats(1, 0, 0),
  });
  const RunResult r = over_licensed();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(items_of(r.out), (std::vector<std::string>{"3", "4", "6"}));
  const RunResult command = run({"--over-licensed", "--spreadsheet-safe"});
  EXPECT_EQ(command.status, 0);
  EXPECT_EQ(items_of(command.out), (std::vector<std::string>{"3", "4", "6"}));
}

TEST_F(LicenceTermsTest, TheLicenceFormatTakesTheExpiryAsItsExpirationDate) {
  write_inventory({with_terms(1, day(2027, 4, 30)), sample_item(2)});
  write_site();
  ASSERT_EQ(run({"--export-licences", "out.csv"}).status, 0);
  const auto rows = csv_rows(bytes_of("out.csv"));
  ASSERT_EQ(rows.size(), 3u);
  const auto at = std::find(rows[0].begin(), rows[0].end(), "expiration date") - rows[0].begin();
  EXPECT_EQ(rows[1][static_cast<std::size_t>(at)], "2027-04-30");
  EXPECT_EQ(rows[2][static_cast<std::size_t>(at)], "");
}

// A restore brings back the terms the item had when it was deleted, and the history
// shows a change of the terms alone.
TEST_F(LicenceTermsTest, TheHistoryKeepsTheTermsAndARestoreBringsThemBack) {
  write_inventory({with_terms(1, day(2027, 1, 31), 12, 250.0, 4), sample_item(2)});
  const std::string before = run({"--export", "-"}).out;
  {
    files::KeyedFile file(records::inventory_declaration());
    ASSERT_TRUE(file.open().ok());
    ASSERT_TRUE(file.get(1).ok());
    records::InventoryRecord item;
    records::decode(file.record(), file.memo(), item, file.side());
    ASSERT_EQ(item.TERMS.SEATS_IN_USE, 4);
    item.TERMS.SEATS_IN_USE = 6;
    records::encode(item, file.record(), file.memo(), file.side());
    ASSERT_TRUE(file.put().ok());
    item.TERMS.SEATS_IN_USE = 4;
    records::encode(item, file.record(), file.memo(), file.side());
    ASSERT_TRUE(file.put().ok());
    ASSERT_TRUE(file.remove().ok());
    ASSERT_TRUE(file.close().ok());
  }
  const auto history = csv_rows(run({"--history", "1"}).out);
  std::vector<std::vector<std::string>> changes;
  for (const auto& row : history)
    if (row.size() == 7 && row[3] == "change") changes.push_back({row[4], row[5], row[6]});
  EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{{"Seats In Use", "4", "6"},
                                                            {"Seats In Use", "6", "4"}}));
  const RunResult restored = run({"--restore", "1"});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(run({"--export", "-"}).out, before);
  EXPECT_EQ(items_of(due(365, day(2026, 12, 31)).out), std::vector<std::string>{"1"});
}

// The printed listings know nothing of the terms: the same items with and without them
// list byte for byte alike.
TEST_F(LicenceTermsTest, TheListingsAreTheSameWithOrWithoutTerms) {
  std::vector<records::InventoryRecord> plain, with;
  for (int n = 1; n <= 12; ++n) {
    plain.push_back(sample_item(n));
    with.push_back(with_terms(n, day(2026, 1, n), n * 10, n * 1.5, n * 20));
  }
  write_site();
  write_inventory(plain);
  std::vector<std::string> listings;
  for (const char* order : {"1", "2", "3", "4"}) listings.push_back(run({"--list", order}).out);
  write_inventory(with);
  ASSERT_EQ(items_of(over_licensed().out).size(), 12u) << "the terms are there";
  for (int order = 1; order <= 4; ++order)
    EXPECT_EQ(run({"--list", std::to_string(order)}).out,
              listings[static_cast<std::size_t>(order - 1)])
        << order;
}

}  // namespace
}  // namespace zentory::tools::testing
