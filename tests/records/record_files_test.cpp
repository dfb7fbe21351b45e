/*
 * Works the inventory and site files on disk through the calls a program makes: create, add,
 * position, read, put, remove, close and build. Records travel through the shared buffers ZEN and
 * SIT: a test fills the buffer before a write and looks at it after a read, and error_code() holds
 * the outcome of the last operation. A typical test creates the file, adds items with add_item()
 * and compares the order in which items_by() reads them. The files are named without a directory,
 * so the fixture makes a temporary one current for each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/keyed_file.h"
#include "records/files.h"
#include "records/site_zip.h"
#include "support/records/fresh_records.h"

namespace zentory::records {
namespace {

// Each test works in a fresh directory of its own, with fresh file objects.
class RecordFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp() puts the name it made in place of the X's.
    char pattern[] = "/tmp/zentory-records-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_dir_ = std::filesystem::current_path();
    // The directory must be current before any file is created, as the files go wherever the
    // program stands.
    std::filesystem::current_path(dir_);
    testing::use_files(testing::fast_files());
  }
  void TearDown() override {
    close_files();  // while they are still where they were opened
    // Back to the old directory before the temporary one is removed, so the process is not left
    // standing in a deleted directory.
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Asks for the file on every call instead of keeping a reference, so a test can go on using it
  // after reset_files().
  InventoryFile& inventory() { return ZENTORY_FILE(); }

  void create_inventory() {
    inventory().create();
    // A failed ASSERT in a helper returns from the helper only; the test that called it carries on
    // and is still marked as failed.
    ASSERT_EQ(error_code(), 0) << error_text();
  }

  // Adds an item with the given texts; every other field blank.
  void add_item(int item, std::string_view product, std::string_view pub = "",
                std::string_view where_installed = "") {
    // The buffer is shared and still holds whatever was read or added last; without this those
    // values would be stored with the new item.
    inventory().clear();
    ZEN.ITEM = static_cast<std::int16_t>(item);
    ZEN.PRODUCT = product;
    ZEN.PUB = pub;
    ZEN.WHEREINS = where_installed;
    inventory().add();
    ASSERT_EQ(error_code(), 0) << error_text();
  }

  // Products and places whose order depends on folded letters and blanks: items 1-6.
  void add_folding_items() {
    // Added to a new file, so each item's record number is the same as its item number; the tests
    // on equal keys rely on that.
    add_item(1, "beta", "Pub", "Lab");
    add_item(2, "ALPHA", "Pub", "");
    add_item(3, "alpha", "Pub", "Lab");
    add_item(4, "", "Pub", "Lab");
    add_item(5, "ABCD", "Pub", "Lab");
    add_item(6, "ABC", "Pub", "Lab");
  }

  // The item numbers in the order of `key`, read as the locate screens read: test the
  // end before each read, never the read.
  std::vector<int> items_by(int key) {
    std::vector<int> items;
    inventory().set(key);
    // eof() is asked before each read, so the last record is still delivered. The check after
    // next() ends the loop if a read fails, which might otherwise never reach the end.
    while (!inventory().eof()) {
      inventory().next();
      if (error_code() != 0) break;
      items.push_back(ZEN.ITEM);
    }
    return items;
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_dir_;
};

TEST_F(RecordFilesTest, NewFileIsEmpty) {
  create_inventory();
  EXPECT_EQ(inventory().name(), "ZENTORY.DAT");
  EXPECT_TRUE(inventory().is_open());
  EXPECT_EQ(inventory().records(), 0);
  inventory().set(BY_ITEM);
  // With no records the position is at both ends at once, and reading gives 33 instead of an empty
  // record.
  EXPECT_TRUE(inventory().eof());
  EXPECT_TRUE(inventory().bof());
  inventory().next();
  EXPECT_EQ(error_code(), 33);
  EXPECT_EQ(error_text(), "RECORD NOT AVAILABLE");
  // One file for each of the five keys, and one for the memo text.
  for (const char* extension : {".K01", ".K02", ".K03", ".K04", ".K05", ".MEM"}) {
    EXPECT_TRUE(std::filesystem::exists(std::string("ZENTORY") + extension)) << extension;
  }
}

TEST_F(RecordFilesTest, WholeRecordAndMemoComeBack) {
  create_inventory();
  inventory().clear();
  ZEN.ITEM = 7;
  ZEN.PUB = "Acme";
  ZEN.PUB_PHONE = 2125551234;
  ZEN.PUB_EXT = 42;
  ZEN.NUM_USERS = 5;
  ZEN.PRODUCT = "Writer";
  ZEN.SERIAL = "SN-1";
  ZEN.REG_TO = "Accounts";
  ZEN.COST = 1234.5;
  ZEN.ACQUIRED = 70194;
  ZEN.UPGRADED = 72687;
  ZEN.VERSION = "2.0";
  ZEN.WHEREINS = "Lab";
  ZEN.WHERESTO = "Safe";
  ZEN.WHEREDOCS = "Shelf";
  ZEN.COMMENTS = std::string(70, 'a') + std::string(70, 'b') + "third";
  inventory().add();
  ASSERT_EQ(error_code(), 0) << error_text();
  // A copy, because reset_files() blanks the buffer and the comparison needs what was written.
  const InventoryRecord written = ZEN;

  inventory().close();
  // New objects, blank buffers: everything read comes from disk.
  reset_files(testing::fast_files());
  inventory().open();
  ASSERT_EQ(error_code(), 0) << error_text();
  inventory().get(1);
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(inventory().pointer(), 1);
  EXPECT_EQ(ZEN.ITEM, 7);
  EXPECT_EQ(ZEN.PUB, written.PUB);
  EXPECT_EQ(ZEN.PUB_PHONE, 2125551234);
  EXPECT_EQ(ZEN.PUB_EXT, 42);
  EXPECT_EQ(ZEN.NUM_USERS, 5);
  EXPECT_EQ(ZEN.PRODUCT, written.PRODUCT);
  EXPECT_EQ(ZEN.SERIAL, written.SERIAL);
  EXPECT_EQ(ZEN.REG_TO, written.REG_TO);
  EXPECT_EQ(ZEN.COST, 1234.5);
  EXPECT_EQ(ZEN.ACQUIRED, 70194);
  EXPECT_EQ(ZEN.UPGRADED, 72687);
  // Never set before the add, so it must come back as the zero that clear() gave it.
  EXPECT_EQ(ZEN.DISPOSED, 0);
  EXPECT_EQ(ZEN.VERSION, written.VERSION);
  EXPECT_EQ(ZEN.WHEREINS, written.WHEREINS);
  EXPECT_EQ(ZEN.WHERESTO, written.WHERESTO);
  EXPECT_EQ(ZEN.WHEREDOCS, written.WHEREDOCS);
  EXPECT_EQ(ZEN.COMMENTS, written.COMMENTS);
  EXPECT_EQ(ZEN.comment_line(3).substr(0, 5), "third");
}

// An item's licence terms come back with it, read in any order, and go when it goes; an
// item read after one with terms has none of them.
TEST_F(RecordFilesTest, LicenceTermsTravelWithTheirItem) {
  create_inventory();
  add_item(1, "With terms");
  // put() rewrites the record last read, so the item is fetched before its terms are changed.
  inventory().get(1);
  ZEN.TERMS = {.EXPIRES = 82000, .TERM_MONTHS = 12, .RENEWAL_COST = 99.95, .SEATS_IN_USE = 7};
  const LicenceTerms terms = ZEN.TERMS;
  inventory().put();
  ASSERT_EQ(error_code(), 0) << error_text();
  add_item(2, "Without");
  inventory().close();
  reset_files(testing::fast_files());
  // Reads both items before the terms are looked at, so the buffer last held the item without any.
  // After folding, "WITH TERMS" precedes "WITHOUT" because the blank sorts below the O.
  EXPECT_EQ(items_by(BY_PRODUCT), (std::vector<int>{1, 2}));
  inventory().get(1);
  EXPECT_EQ(ZEN.TERMS, terms);
  inventory().get(2);
  EXPECT_TRUE(ZEN.TERMS.none());
  inventory().get(1);
  inventory().remove();
  ASSERT_EQ(error_code(), 0) << error_text();
  // The new item is given the deleted record's number, 1. Terms left behind under that number
  // would now turn up on item 3.
  add_item(3, "Takes the slot");
  inventory().get(1);
  EXPECT_EQ(ZEN.ITEM, 3);
  EXPECT_TRUE(ZEN.TERMS.none());
}

TEST_F(RecordFilesTest, BlankMemoReadsAsSpaces) {
  create_inventory();
  add_item(1, "one");
  // Put in the buffer, not in the file: reading a record whose memo is empty must wipe it.
  ZEN.COMMENTS = "left over from before";
  inventory().get(1);
  ASSERT_EQ(error_code(), 0);
  EXPECT_EQ(ZEN.COMMENTS.view(), std::string(210, ' '));
}

TEST_F(RecordFilesTest, ItemOrderIsNumericOrder) {
  create_inventory();
  // Numbers that other orders would betray: as text 10 comes before 2, and by its stored low byte
  // 256 would come before 1.
  for (int item : {300, 2, 256, 1, 10, 255}) add_item(item, "p");
  EXPECT_EQ(items_by(BY_ITEM), (std::vector<int>{1, 2, 10, 255, 256, 300}));
}

TEST_F(RecordFilesTest, TextKeysFoldLettersAndSkipBlanks) {
  create_inventory();
  add_folding_items();
  // Equal values after folding follow record-number order; a trailing blank sorts
  // below any letter.
  EXPECT_EQ(items_by(BY_PRODUCT), (std::vector<int>{6, 5, 2, 3, 1}));
  EXPECT_EQ(items_by(BY_WHEREINS), (std::vector<int>{1, 3, 4, 5, 6}));
  // No item has a place of storage, so the key has no entries although the file has six records.
  EXPECT_EQ(items_by(BY_WHERESTO), (std::vector<int>{}));
  EXPECT_EQ(items_by(BY_ITEM), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Reading in order hands each record over in the buffer with no last error, in the
// order set and next give, and leaves the file where they would: stopped at item 3 of
// the products, next reads the one after it.
TEST_F(RecordFilesTest, ReadingInOrderHandsOverWhatNextReads) {
  create_inventory();
  add_folding_items();
  for (const int key : {BY_ITEM, BY_PRODUCT, BY_WHEREINS, BY_WHERESTO}) {
    std::vector<int> items;
    // The callback returns true to go on and false to stop; the record is in ZEN while it runs.
    inventory().read_in_order(key, [&] {
      EXPECT_EQ(error_code(), 0);
      items.push_back(ZEN.ITEM);
      return true;
    });
    EXPECT_EQ(error_code(), 0);
    EXPECT_EQ(items, items_by(key)) << "key " << key;
  }
  std::vector<int> until_three;
  inventory().read_in_order(BY_PRODUCT, [&] {
    until_three.push_back(ZEN.ITEM);
    // False at item 3, which is still delivered. The position stays there, so the next() below
    // gives item 1, "beta".
    return ZEN.ITEM != 3;
  });
  EXPECT_EQ(until_three, (std::vector<int>{6, 5, 2, 3}));
  EXPECT_EQ(ZEN.PRODUCT.view().substr(0, 5), "alpha");
  inventory().next();
  ASSERT_EQ(error_code(), 0);
  EXPECT_EQ(ZEN.ITEM, 1);
}

TEST_F(RecordFilesTest, HighestItemThroughTheHighestValues) {
  create_inventory();
  // How to find the highest number in use: fill the buffer with the highest values, position there
  // and step back once. With 3, 12 and 7 in the file, the position lies beyond 12 and previous()
  // reads it.
  inventory().clear(ClearTo::kHighest);
  inventory().set_at_value(BY_ITEM);
  inventory().previous();
  EXPECT_EQ(error_code(), 33) << "an empty file has no highest item";

  for (int item : {3, 12, 7}) add_item(item, "p");
  inventory().clear(ClearTo::kHighest);
  inventory().set_at_value(BY_ITEM);
  inventory().previous();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(ZEN.ITEM, 12);
}

TEST_F(RecordFilesTest, PositionAtAValue) {
  create_inventory();
  add_item(1, "Apple");
  add_item(2, "Cherry");
  add_item(3, "Banana");
  inventory().clear();
  // "C" padded with blanks sorts below "CHERRY", so the position falls between Banana and Cherry.
  ZEN.PRODUCT = "c";  // folded: positions at the first product not below "C"
  inventory().set_at_value(BY_PRODUCT);
  inventory().next();
  ASSERT_EQ(error_code(), 0);
  EXPECT_EQ(ZEN.ITEM, 2);
  inventory().clear();
  ZEN.PRODUCT = "b";
  inventory().set_at_value(BY_PRODUCT);
  // "B" likewise falls just before "BANANA", so stepping back gives Apple.
  inventory().previous();  // the last product not above "B"
  ASSERT_EQ(error_code(), 0);
  EXPECT_EQ(ZEN.ITEM, 1);
}

TEST_F(RecordFilesTest, DuplicateItemNumberIsRefused) {
  create_inventory();
  add_item(1, "first");
  inventory().clear();
  ZEN.ITEM = 1;
  ZEN.PRODUCT = "second";
  inventory().add();
  EXPECT_EQ(error_code(), 40);
  EXPECT_EQ(error_text(), "CREATES DUPLICATE KEY");
  // A refused add must leave nothing behind: neither a record nor an entry in the product key,
  // which on its own would have accepted "second".
  EXPECT_EQ(inventory().records(), 1);
  EXPECT_EQ(items_by(BY_PRODUCT), (std::vector<int>{1}));
}

TEST_F(RecordFilesTest, ReadingPastTheEndKeepsTheBuffer) {
  create_inventory();
  add_item(1, "a");
  add_item(2, "b");
  inventory().set(BY_ITEM);
  inventory().next();
  inventory().next();
  ASSERT_EQ(ZEN.ITEM, 2);
  EXPECT_TRUE(inventory().eof());
  // Stands for a user's unsaved typing; a read that fails must not touch it.
  ZEN.PRODUCT = "typed on a form";
  inventory().next();
  EXPECT_EQ(error_code(), 33);
  EXPECT_EQ(ZEN.ITEM, 2);
  EXPECT_EQ(ZEN.PRODUCT.trimmed(), "typed on a form");

  // After set() the position is open at both ends: next() would start with the first record,
  // previous() starts with the last.
  inventory().set(BY_ITEM);
  inventory().previous();
  inventory().previous();
  ASSERT_EQ(ZEN.ITEM, 1);
  EXPECT_TRUE(inventory().bof());
  inventory().previous();
  EXPECT_EQ(error_code(), 33);
  EXPECT_EQ(ZEN.ITEM, 1);
}

TEST_F(RecordFilesTest, QueriesLeaveTheLastErrorAlone) {
  create_inventory();
  add_item(1, "a");
  // Causes an error on purpose, so there is something for the queries to disturb.
  inventory().get(99);
  ASSERT_EQ(error_code(), 35);
  (void)inventory().eof();
  (void)inventory().bof();
  (void)inventory().pointer();
  EXPECT_EQ(inventory().records(), 1);
  EXPECT_EQ(error_code(), 35);
  EXPECT_EQ(error_text(), "RECORD NOT FOUND");
  inventory().clear();  // an operation like any other: success clears it
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(error_text(), "");
}

TEST_F(RecordFilesTest, GetByPointer) {
  create_inventory();
  add_item(5, "a");
  add_item(6, "b");
  inventory().get(2);
  ASSERT_EQ(error_code(), 0);
  EXPECT_EQ(ZEN.ITEM, 6);
  EXPECT_EQ(inventory().pointer(), 2);
  // Records are numbered 1 and 2 here, so these lie just below, just above and on the negative
  // side. The buffer keeps item 6 each time.
  for (std::int32_t missing : {0, 3, -1}) {
    inventory().get(missing);
    EXPECT_EQ(error_code(), 35) << missing;
    EXPECT_EQ(ZEN.ITEM, 6);
  }
}

TEST_F(RecordFilesTest, PutMovesTheRecordWithinItsKeys) {
  create_inventory();
  add_item(1, "p", "Borland");
  add_item(2, "p", "Corel");
  ASSERT_EQ(items_by(BY_PUB), (std::vector<int>{1, 2}));
  inventory().get(2);
  // Changing the key field moves the record ahead of Borland in that order, while its record
  // number stays 2.
  ZEN.PUB = "Aldus";
  inventory().put();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(items_by(BY_PUB), (std::vector<int>{2, 1}));
  inventory().get(2);
  EXPECT_EQ(ZEN.PUB.trimmed(), "Aldus");
}

TEST_F(RecordFilesTest, PutOntoAnotherItemNumberIsRefused) {
  create_inventory();
  add_item(1, "a");
  add_item(2, "b");
  inventory().get(2);
  ZEN.ITEM = 1;
  inventory().put();
  EXPECT_EQ(error_code(), 40);
  // Read again from the file, since the buffer still holds the refused number 1.
  inventory().get(2);
  EXPECT_EQ(ZEN.ITEM, 2);
}

TEST_F(RecordFilesTest, PutAndDeleteNeedARecordRead) {
  create_inventory();
  add_item(1, "a");
  // set() gives a position but no current record, so there is nothing for put() or remove() to act
  // on, even though an item was added just before.
  inventory().set(BY_ITEM);
  inventory().put();
  EXPECT_EQ(error_code(), 33);
  inventory().remove();
  EXPECT_EQ(error_code(), 33);
  EXPECT_EQ(inventory().records(), 1);
}

TEST_F(RecordFilesTest, DeleteTakesTheRecordOutOfEveryKey) {
  create_inventory();
  add_item(1, "a", "P", "L");
  add_item(2, "b", "P", "L");
  inventory().get(1);
  inventory().remove();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(inventory().records(), 1);
  // All three orders must drop the record; an entry left in one of them would point at a record
  // that is gone.
  EXPECT_EQ(items_by(BY_ITEM), (std::vector<int>{2}));
  EXPECT_EQ(items_by(BY_PUB), (std::vector<int>{2}));
  EXPECT_EQ(items_by(BY_WHEREINS), (std::vector<int>{2}));
}

TEST_F(RecordFilesTest, PositionAtARecordAmongEqualValues) {
  create_inventory();
  for (int item : {1, 2, 3}) add_item(item, "p", "SAME");
  inventory().get(2);
  const std::int32_t second = inventory().pointer();
  inventory().clear();
  ZEN.PUB = "same";
  // The value alone would stop at the first of three equal entries; the record number picks the
  // second. next() then reads that record itself, not the one after it.
  inventory().set_at_pointer(BY_PUB, second);
  inventory().next();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(ZEN.ITEM, 2);
}

TEST_F(RecordFilesTest, SkipMovesWithoutReading) {
  create_inventory();
  for (int item : {1, 2, 3, 4}) add_item(item, "p");
  inventory().set(BY_ITEM);
  // Passes over items 1 and 2, so next() reads 3. That leaves one record, and skipping five runs
  // off the end with 33.
  inventory().skip(2);
  ASSERT_EQ(error_code(), 0) << error_text();
  inventory().next();
  EXPECT_EQ(ZEN.ITEM, 3);
  inventory().skip(5);
  EXPECT_EQ(error_code(), 33);
}

TEST_F(RecordFilesTest, KeyCacheIsOnlyForSpeed) {
  create_inventory();
  add_item(2, "b", "Q");
  add_item(1, "a", "P");
  inventory().cache_key(BY_PUB, 0.25);
  EXPECT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(items_by(BY_PUB), (std::vector<int>{1, 2}));
  inventory().release_cache();
  EXPECT_EQ(error_code(), 0) << error_text();
  // Releasing when nothing is cached is no error.
  inventory().release_cache();
  EXPECT_EQ(error_code(), 0);
}

TEST_F(RecordFilesTest, KeyNumbersOutsideTheDeclarationAreRefused) {
  create_inventory();
  add_item(1, "a");
  // The declared keys are numbered 1 to 5, so these are the neighbours on either side and a
  // negative number.
  for (int key : {0, 6, -1}) {
    inventory().set(key);
    EXPECT_NE(error_code(), 0) << key;
  }
}

TEST_F(RecordFilesTest, CloseAndReopen) {
  create_inventory();
  add_item(1, "a");
  inventory().close();
  EXPECT_EQ(error_code(), 0);
  EXPECT_FALSE(inventory().is_open());
  // Closing a closed file is an error, and so is opening an open one below; a caller that can't be
  // sure asks is_open() first.
  inventory().close();
  EXPECT_EQ(error_code(), 37);
  EXPECT_EQ(error_text(), "FILE NOT OPEN");
  inventory().open();
  EXPECT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(inventory().records(), 1);
  inventory().open();
  EXPECT_EQ(error_code(), 51);
}

TEST_F(RecordFilesTest, AClosedFileIsOpenedWhenUsed) {
  create_inventory();
  add_item(1, "a");
  inventory().close();
  // Even a query opens the file. Further down, add_item() reaches it through clear() and add() in
  // the same way.
  EXPECT_EQ(inventory().records(), 1);
  EXPECT_TRUE(inventory().is_open());
  inventory().close();
  add_item(2, "b");
  EXPECT_EQ(inventory().records(), 2);
}

TEST_F(RecordFilesTest, MissingFilesAreReported) {
  inventory().open();
  EXPECT_EQ(error_code(), 2);
  EXPECT_EQ(error_text(), "FILE NOT FOUND");
  EXPECT_FALSE(inventory().is_open());
  // Outside a running program the failed implicit open is reported like any error.
  inventory().clear();
  inventory().add();
  EXPECT_EQ(error_code(), 2);
  // Opening on use never creates: after the failed add there is still no data file.
  EXPECT_FALSE(std::filesystem::exists("ZENTORY.DAT"));
}

TEST_F(RecordFilesTest, MissingKeyFileAsksForABuild) {
  create_inventory();
  add_item(1, "b");
  add_item(2, "a");
  inventory().close();
  std::filesystem::remove("ZENTORY.K03");
  inventory().open();
  ASSERT_EQ(error_code(), 46);
  // build() is called straight after the refused open and makes the lost key again from the
  // records, so "a" comes before "b" once more.
  inventory().build();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(items_by(BY_PRODUCT), (std::vector<int>{2, 1}));
}

TEST_F(RecordFilesTest, ResetGivesFreshClosedFiles) {
  create_inventory();
  add_item(1, "a");
  InventoryFile* before = &inventory();
  reset_files(testing::fast_files());
  EXPECT_FALSE(inventory().is_open());
  // Resetting replaces the buffers' contents along with the files and clears the last error.
  EXPECT_TRUE(ZEN.PRODUCT.blank());
  EXPECT_EQ(ZEN.ITEM, 0);
  EXPECT_EQ(error_code(), 0);
  (void)before;
  close_files();  // nothing open: nothing to do, no error
  EXPECT_EQ(error_code(), 0);
}

TEST_F(RecordFilesTest, CloseFilesClosesWhatIsOpen) {
  create_inventory();
  SITEINFO_FILE().create();
  close_files();
  EXPECT_FALSE(inventory().is_open());
  EXPECT_FALSE(SITEINFO_FILE().is_open());
}

TEST_F(RecordFilesTest, SiteRecordOne) {
  SiteFile& site = SITEINFO_FILE();
  EXPECT_EQ(site.name(), "SITEINFO.DAT");
  site.create();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(site.records(), 0);
  // The site file declares neither memo text nor keys, so no companion files appear beside it.
  EXPECT_FALSE(std::filesystem::exists("SITEINFO.MEM"));
  EXPECT_FALSE(std::filesystem::exists("SITEINFO.K01"));

  site.clear();
  SIT.COMPANY = "Zen Software";
  SIT.STATE = "NY";
  store_zip_text(SIT, "12345");
  site.add();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(site.records(), 1);
  site.close();

  reset_files(testing::fast_files());
  // Fetched anew from here on, because `site` was bound to the object that existed before the
  // reset.
  SITEINFO_FILE().open();
  ASSERT_EQ(error_code(), 0) << error_text();
  SITEINFO_FILE().get(1);
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(SIT.COMPANY.trimmed(), "Zen Software");
  EXPECT_EQ(SIT.STATE.view(), "NY");
  // Five digits are stored with a zero extension, and zip_number() reads all nine digits as one
  // number, without the dash.
  EXPECT_EQ(SIT.ZIP.view(), "12345-0000");
  EXPECT_EQ(zip_number(SIT), 123450000);

  SIT.CITY = "Albany";
  SITEINFO_FILE().put();
  ASSERT_EQ(error_code(), 0) << error_text();
  // Blanks the buffer so that "Albany" can only come from the file.
  SIT.CITY = "";
  SITEINFO_FILE().get(1);
  EXPECT_EQ(SIT.CITY.trimmed(), "Albany");
  EXPECT_EQ(SITEINFO_FILE().records(), 1);
}

}  // namespace
}  // namespace zentory::records
