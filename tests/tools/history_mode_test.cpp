// --history and --restore on real files: the rows the screens', an import's and a
// restore's changes leave, an item's own rows, a deleted item brought back byte for
// byte in all five orders, and the refusals.

#include "tools/exchange/history_mode.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Column order matters to the helpers below: what_rows_say() drops the first two columns, and the
// expected rows index into what is left, so "New Value" is cell 4 there and cell 6 here.
const std::vector<std::string> kHeader = {"When",  "User",      "Item Number", "Action",
                                          "Field", "Old Value", "New Value"};

// Looked up by the real user id. An id with no entry in the password database gives a null
// pointer, and the User column is then expected to be empty.
std::string login_name() {
  const passwd* user = getpwuid(getuid());
  return user != nullptr ? user->pw_name : "";
}

// Each helper opens the keyed file, makes one change and closes it again before the test runs the
// tool, because a data file that is still held makes --history and --restore refuse with status 2.
class HistoryModeTest : public ToolsTest {
 protected:
  // Changes item `item` as the item form saves it: read, changed, put back.
  void change_item(int item, const std::function<void(records::InventoryRecord&)>& change) {
    // with_item() has left the wanted record as the file's current one, so encoding into record()
    // and memo() and calling put() rewrites that same record.
    with_item(item, [&](files::KeyedFile& file, records::InventoryRecord& read) {
      change(read);
      records::encode(read, file.record(), file.memo());
      return file.put();
    });
  }
  // The removal acts on the record with_item() read last. It is the deletion through the file
  // manager that puts the item into the history, from where --restore takes it.
  void delete_item(int item) {
    with_item(item,
              [](files::KeyedFile& file, records::InventoryRecord&) { return file.remove(); });
  }
  // The item keeps the number it carries, unlike an import, which hands out the next free one.
  // That lets a test put a deleted number back in use. A failed ASSERT leaves only this helper,
  // not the calling test.
  void add_item(const records::InventoryRecord& item) {
    files::KeyedFile file(records::inventory_declaration());
    ASSERT_TRUE(file.open().ok());
    records::encode(item, file.record(), file.memo());
    ASSERT_TRUE(file.add().ok());
    ASSERT_TRUE(file.close().ok());
  }

  // The history's rows under its header, which is checked; the exit status in *status.
  Rows history(const std::vector<std::string>& arguments, int* status) {
    // The status is handed out before the output is checked, so a caller can still compare it when
    // the rows are not as expected.
    const RunResult r = run(arguments);
    *status = r.status;
    Rows rows = csv_rows(r.out);
    EXPECT_FALSE(rows.empty()) << r.err;
    // front() on an empty vector is undefined, so output without even a header ends here, after
    // the failure above has been recorded with the tool's error text.
    if (rows.empty()) return rows;
    EXPECT_EQ(rows.front(), kHeader);
    rows.erase(rows.begin());
    return rows;
  }

  // Item Number, Action, Field, Old Value, New Value of each row; When and User are
  // checked to be a local time with its offset and the process's user.
  static Rows what_rows_say(const Rows& rows) {
    // The offset must be a sign with hours and minutes, as in +01:00; a plain "Z" would not match.
    // Being static, the expression is compiled once.
    static const std::regex kWhen(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    Rows out;
    for (const auto& row : rows) {
      EXPECT_EQ(row.size(), 7u);
      // A shorter row would put row.begin() + 2 past its end, and a row of any other length is
      // already reported as a failure.
      if (row.size() != 7u) continue;
      EXPECT_TRUE(std::regex_match(row[0], kWhen)) << row[0];
      EXPECT_EQ(row[1], login_name());
      out.push_back({row.begin() + 2, row.end()});
    }
    return out;
  }

 private:
  // Finds an item by its number and lets `act` work on it while its record is current. The status
  // `act` returns must be ok, and the file is closed afterwards, so a caller leaves nothing open.
  void with_item(
      int item,
      const std::function<files::Status(files::KeyedFile&, records::InventoryRecord&)>& act) {
    files::KeyedFile file(records::inventory_declaration());
    ASSERT_TRUE(file.open().ok());
    records::InventoryRecord read;
    bool found = false;
    // Record numbers count from 1, and a number that cannot be read, such as a deleted record's,
    // is passed over. The loop ends as soon as the item is found, before another get() could
    // replace the current record that `act` needs.
    for (std::int32_t n = 1; n <= file.last_record_number() && !found; ++n) {
      if (!file.get(n).ok()) continue;
      records::decode(file.record(), file.memo(), read);
      found = read.ITEM == item;
    }
    ASSERT_TRUE(found) << "item " << item;
    const files::Status s = act(file, read);
    ASSERT_TRUE(s.ok()) << s.code();
    ASSERT_TRUE(file.close().ok());
  }
};

// What an add of `item` says: every field that is not empty, as --export writes it.
Rows add_rows(const RunResult& export_of_item, std::string_view action = "add") {
  // The export must hold the header and exactly one item; a search that matches two items fails
  // here instead of giving mixed rows.
  const Rows exported = csv_rows(export_of_item.out);
  EXPECT_EQ(exported.size(), 2u) << export_of_item.out;
  Rows out;
  if (exported.size() != 2u) return out;
  // The first exported column is the item number and goes into every row. For item 1 a Cost cell
  // of 495.50 becomes {"1", "add", "Cost", "", "495.50"}, and an empty cell gives no row.
  for (std::size_t c = 0; c < exported[0].size(); ++c)
    if (!exported[1][c].empty())
      out.push_back({exported[1][0], std::string(action), exported[0][c], "", exported[1][c]});
  return out;
}

// A delete lists the same fields as an add with the values on the old side: {"2", "add",
// "Version", "", "3.3"} turns into {"2", "delete", "Version", "3.3", ""}. The rows are taken by
// value, so the caller's stay as they were.
Rows as_delete(Rows rows) {
  for (auto& row : rows) {
    row[1] = "delete";
    std::swap(row[3], row[4]);
  }
  return rows;
}

TEST_F(HistoryModeTest, AnImportShowsEveryFieldOfEachItemAddedOldestFirst) {
  // The notes hold a line break and doubled quotes inside a quoted value, which must come back as
  // one cell. The second row leaves Cost and Notes empty, so those two get no history rows.
  set_bytes("in.csv",
            "Product Name,Publisher,Cost,Notes and Comments\r\n"
            "Lotus 1-2-3,\"Lotus, Inc.\",495.50,\"line one\nline \"\"two\"\"\"\r\n"
            "Excel,=HYPERLINK(),,\r\n");
  ASSERT_EQ(run({"--import", "in.csv"}).status, 0);
  int status = -1;
  const Rows rows = what_rows_say(history({"--history"}, &status));
  EXPECT_EQ(status, 0);
  // Delete Flag and Number of Users were not in the CSV but appear as 0, since a zero there is
  // written as a digit, while a Cost of zero is written empty and gets no row.
  const Rows want = {
      {"1", "add", "Item Number", "", "1"},
      {"1", "add", "Delete Flag", "", "0"},
      {"1", "add", "Publisher", "", "Lotus, Inc."},
      {"1", "add", "Number of Users", "", "0"},
      {"1", "add", "Product Name", "", "Lotus 1-2-3"},
      {"1", "add", "Cost", "", "495.50"},
      {"1", "add", "Notes and Comments", "", "line one\nline \"two\""},
      {"2", "add", "Item Number", "", "2"},
      {"2", "add", "Delete Flag", "", "0"},
      {"2", "add", "Publisher", "", "=HYPERLINK()"},
      {"2", "add", "Number of Users", "", "0"},
      {"2", "add", "Product Name", "", "Excel"},
  };
  EXPECT_EQ(rows, want);
  // Guarded, the formula is text; nothing else changes.
  const Rows safe = what_rows_say(history({"--history", "--spreadsheet-safe"}, &status));
  EXPECT_EQ(status, 0);
  Rows want_safe = want;
  // Item 1 has seven rows, 0 to 6, so row 9 is the third of item 2, its Publisher, and cell 4 is
  // the new value.
  want_safe[9][4] = "'=HYPERLINK()";
  EXPECT_EQ(safe, want_safe);
}

TEST_F(HistoryModeTest, AnItemsAddChangeAndDeleteAreItsRowsAlone) {
  write_inventory({sample_item(1), sample_item(2), sample_item(3)});
  // Taken before the change below, because the add entry must go on showing the item as it was
  // added, whatever happens to it later.
  const Rows added = add_rows(run({"--find", std::string(sample_item(2).SERIAL.trimmed())}));
  change_item(2, [](records::InventoryRecord& item) {
    item.PUB = "Borland, \"Intl\"";
    item.COST = 0;
  });
  change_item(3, [](records::InventoryRecord& item) { item.VERSION = "9.9"; });
  // Exported after the change and before the delete, so the expected delete rows carry the new
  // publisher and no Cost row. The search must match item 2 alone, or add_rows() fails.
  const Rows deleted = as_delete(add_rows(run({"--find", "Borland"})));
  delete_item(2);

  int status = -1;
  const Rows rows = what_rows_say(history({"--history", "2"}, &status));
  EXPECT_EQ(status, 0);
  Rows want = added;
  // A change gives one row for each field that differs, in the order of the export's columns, so
  // Publisher comes before Cost. Setting the cost to 0 shows as an empty new value.
  want.push_back(
      {"2", "change", "Publisher", std::string(sample_item(2).PUB.trimmed()), "Borland, \"Intl\""});
  want.push_back({"2", "change", "Cost", "274.02", ""});
  want.insert(want.end(), deleted.begin(), deleted.end());
  EXPECT_EQ(rows, want);

  const Rows three = what_rows_say(history({"--history", "3"}, &status));
  ASSERT_FALSE(three.empty());
  // Only the last row is compared; the ones before it come from the item's add.
  EXPECT_EQ(three.back(), (std::vector<std::string>{"3", "change", "Version", "3.3", "9.9"}));
  // An item the history never saw: the header alone.
  EXPECT_TRUE(history({"--history", "40"}, &status).empty());
  // Having no rows to show is told by status 1, though the header, which history() checks, is
  // still written.
  EXPECT_EQ(status, 1);
}

TEST_F(HistoryModeTest, ARestoredItemExportsExactlyAsBeforeItsDeleteInAllFiveOrders) {
  std::vector<records::InventoryRecord> items;
  for (int n = 1; n <= 6; ++n) items.push_back(sample_item(n));
  write_inventory(items);  // item 1 has all three note lines
  write_site();
  const RunResult before = run({"--export", "-"});
  ASSERT_EQ(before.status, 0);
  delete_item(1);
  // The comma closes the cell, so a longer serial number that begins with the same characters is
  // not taken for this one.
  ASSERT_EQ(run({"--export", "-"}).out.find("SN-7919,"), std::string::npos);

  const RunResult restored = run({"--restore", "1"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.out, "Restored item 1 (Lotus 1-2-3) to ZENTORY.DAT as its delete left it.\n");
  // The whole text is compared, so the restored item must also stand in its former place among the
  // others.
  EXPECT_EQ(run({"--export", "-"}).out, before.out);
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  // The record's bytes and its notes, blanks and all, are the ones deleted.
  for (const records::InventoryRecord& item : read_inventory())
    if (item.ITEM == 1) {
      expect_same_item(sample_item(1), item, "restored");
      EXPECT_EQ(item.COMMENTS.str(), sample_item(1).COMMENTS.str());
    }
  // Every key order reaches it.
  files::KeyedFile file(records::inventory_declaration());
  ASSERT_TRUE(file.open().ok());
  // Walks the file once in each of the five key orders. Six records seen shows that no entry was
  // lost or doubled, and one match shows that the restored item is entered once in that key.
  for (std::size_t key = 0; key < 5; ++key) {
    ASSERT_TRUE(file.set(key).ok());
    int seen = 0, found = 0;
    while (file.next().ok()) {
      ++seen;
      records::InventoryRecord item;
      records::decode(file.record(), file.memo(), item);
      found += item.ITEM == 1;
    }
    EXPECT_EQ(seen, 6) << "key " << key;
    EXPECT_EQ(found, 1) << "key " << key;
  }
  // The file has to be closed before the runs below, which would otherwise find it in use.
  ASSERT_TRUE(file.close().ok());

  // The history says so, with the whole item, and the number is now in use.
  int status = -1;
  const Rows rows = what_rows_say(history({"--history", "1"}, &status));
  const Rows restore_rows = add_rows(run({"--find", "Site", "licence", "Last"}), "restore");
  // Keeps the subtraction below from reaching before the first row. Only the tail is compared,
  // since the item's add and delete rows come first.
  ASSERT_GE(rows.size(), restore_rows.size());
  EXPECT_EQ(Rows(rows.end() - static_cast<std::ptrdiff_t>(restore_rows.size()), rows.end()),
            restore_rows);
  EXPECT_EQ(run({"--restore", "1"}).status, 1);
}

TEST_F(HistoryModeTest, RestoreTakesTheLastDeleteOfTheNumber) {
  write_inventory({sample_item(1), sample_item(5)});
  delete_item(5);
  // The same number is deleted a second time under another product name, so the name that comes
  // back tells which of the two deletes was used.
  records::InventoryRecord second = sample_item(5);
  second.PRODUCT = "Second Of Its Number";
  add_item(second);
  delete_item(5);
  const RunResult r = run({"--restore", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(run({"--find", "Second"}).out.find("Second Of Its Number"), std::string::npos);
}

// A key file the open says must be rebuilt is rebuilt first, so the restored item is
// entered in keys that hold every other item too.
TEST_F(HistoryModeTest, RestoreRebuildsKeyFilesThatMustBeRebuiltFirst) {
  write_inventory({sample_item(1), sample_item(2), sample_item(3)});
  write_site();
  const RunResult before = run({"--export", "-"});
  delete_item(2);
  // Removed only after the delete, because delete_item() needs an open that succeeds, and an open
  // with a key file gone asks for a rebuild.
  std::filesystem::remove(dir_ / "ZENTORY.K03");
  const RunResult r = run({"--restore", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Rebuilding the key files of ZENTORY.DAT first.\n"
            "Restored item 2 (Quattro Pro) to ZENTORY.DAT as its delete left it.\n");
  EXPECT_EQ(run({"--export", "-"}).out, before.out);
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(HistoryModeTest, RestoreIsRefusedForANumberInUseOrNeverDeleted) {
  write_inventory({sample_item(1), sample_item(2)});
  write_site();
  delete_item(1);
  add_item(sample_item(1));  // deleted once, in use again
  const RunResult export_before = run({"--export", "-"});
  // Item 1 has a delete in its history but is in use again, item 2 was never deleted, and 50 was
  // never there. Item 1 is expected at record 1 because adding it again reuses the place its
  // delete freed.
  const struct {
    const char* item;
    const char* said;
  } cases[] = {
      {"1", "zentory: item 1 is in use (ZENTORY.DAT record 1); nothing restored\n"},
      {"2", "zentory: item 2 is in use (ZENTORY.DAT record 2); nothing restored\n"},
      {"50", "zentory: the history of ZENTORY.DAT holds no delete of item 50; nothing restored\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"--restore", c.item});
    EXPECT_EQ(r.status, 1) << c.item;
    EXPECT_EQ(r.err, c.said);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(run({"--export", "-"}).out, export_before.out);
  EXPECT_EQ(run({"--check"}).status, 0);
}

TEST_F(HistoryModeTest, WithoutFilesOrWhileAnotherZenToryHoldsThemNothingIsDone) {
  for (const auto& args :
       {std::vector<std::string>{"--history"}, {"--history", "3"}, {"--restore", "3"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ZENTORY.DAT is not found in this directory"), std::string::npos) << r.err;
  }
  // A refused run must not create anything either, neither a data file nor a history.
  EXPECT_TRUE(contents().empty());

  write_inventory({sample_item(1)});
  delete_item(1);
  const auto before = contents();
  // Holds the inventory until the end of the test, so the comparison of the directory below is
  // also made while it is in use.
  OtherInstance other;
  ASSERT_TRUE(other.holding());
  for (const auto& args : {std::vector<std::string>{"--history"}, {"--restore", "1"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ZENTORY.DAT is in use by another ZenTory: end that one first"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(contents(), before);
}

TEST_F(HistoryModeTest, ADamagedEntryIsNamedAndTheRestWritten) {
  write_inventory({sample_item(1), sample_item(2), sample_item(3)});
  flip_byte("ZENTORY.HST", 512 + 40);  // inside the first entry
  const RunResult r = run({"--history"});
  // One unreadable entry does not make the run fail: the others are written, and the loss is told
  // on standard error only.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("zentory: ZENTORY.HST: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cannot be read; left out. zentory --check tells more.\n"),
            std::string::npos)
      << r.err;
  std::vector<std::string> items;
  // Runs of equal item numbers are squeezed to one, so the many rows of an add count once. The
  // header is not stripped here, which is why "Item Number" leads the list, and item 1 is absent
  // because its add was the damaged entry.
  for (const auto& row : csv_rows(r.out))
    if (items.empty() || items.back() != row[2]) items.push_back(row[2]);
  EXPECT_EQ(items, (std::vector<std::string>{"Item Number", "2", "3"}));
}

}  // namespace
}  // namespace zentory::tools::testing
