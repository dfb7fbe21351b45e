// The item form driven by key scripts on real inventory files.
#include "inventory_screens/item_form.h"

#include <fstream>
#include <string>
#include <vector>

#include "data/calendar.h"
#include "inventory_screens/inventory_fixture.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using inventory_screens::UPD_ZENTORY;

// Text-mode attribute bytes hold the background in the high four bits and the foreground in the
// low four: 0x17 is light grey on blue, 0x70 black on light grey, 0x0E yellow on black.
constexpr std::uint8_t kBase = 0x17, kFrame = 0x1F, kYellow = 0x1E, kEntry = 0x70, kSelected = 0x0E;

// Adds to the inventory fixture what the form tests share: opening the form for an add, finding
// the field with the cursor by its colour, queueing Downs to a field and dating a stored record.
// Keys must be queued before add() or act_on() runs the form, and shown() is read afterwards.
class ItemFormTest : public InventoryTest {
 protected:
  // The form asked to add item `item` to the file as it is. True when the form returned
  // by itself rather than waiting for a key when the script ran out.
  bool add(int item) {
    // The buffer is cleared before the item number goes in, since clearing afterwards would wipe
    // it. ACTION 1 asks for an add, so unlike act_on() no stored record has to be found first.
    return run([item] {
             records::ZENTORY_FILE().clear();
             records::ZEN.ITEM = static_cast<std::int16_t>(item);
             records::ACTION = 1;
             UPD_ZENTORY();
           }) != runtime::kExitScriptEnded;
  }
  // The field at (row, col) shows the selected colour over `width` cells.
  ::testing::AssertionResult selected(int row, int col, int width,
                                      std::uint8_t colour = kSelected) {
    return coloured(shown(), row, col, width, colour);
  }
  // 30 is the width of the message area at row 3, column 26. "Record will be Changed" has 22
  // characters and so gets four blanks on each side.
  static std::string centred(std::string_view text) { return data::centre(text, 30); }
  // Gives the stored item `item` these purchase and upgrade dates.
  void date_item(int item, std::int32_t acquired, std::int32_t upgraded) {
    // Item has no date fields, so tests that need dates patch the record after items() has written
    // the file. put() rewrites the record that next() has just read, so the two must stay paired.
    // An item number that is not in the file changes nothing and reports no failure.
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    for (file.next(); records::error_code() == 0; file.next()) {
      if (records::ZEN.ITEM != item) continue;
      records::ZEN.ACQUIRED = acquired;
      records::ZEN.UPGRADED = upgraded;
      file.put();
      ASSERT_EQ(records::error_code(), 0) << records::error_text();
      // Stops at the match, so the walk does not go on from a record that has just been rewritten.
      break;
    }
    file.close();
  }
  // Keys from Product Name to field `field` (Down through the fields between).
  void down_to(int field) {
    // Product Name counts as field 2, so the number of Downs is `field` less 2: down_to(13) queues
    // 11 and lands on Date Purchased, down_to(17) queues 15 and lands in the notes. down_to(2)
    // queues nothing.
    for (int n = 2; n < field; ++n) script().key(kDown);
  }
  static std::int32_t day_of(int year, int month, int day) {
    return data::day_number({year, month, day});
  }
};

// ---- Layout ----

TEST_F(ItemFormTest, FrameHeaderAndLegendStandWhereTheLayoutPutsThem) {
  items({});
  // Fixes the day the header shows, which would otherwise depend on when the test runs.
  script().set_clock(data::day_number({1993, 3, 5}), 1);
  // No key is queued, so the form stops at its first wait and shown() is the freshly drawn form.
  // The result is of no interest here.
  add(7);
  const auto& s = shown();

  // The bytes are code page 437 box characters. The row adds up to 1 + 19 + 1 + 37 + 1 + 20 + 1 =
  // 80 cells, which puts the junctions in columns 21 and 59, the same columns as the uprights
  // checked in rows 2 and 3.
  EXPECT_TRUE(shows(s, 1, 1,
                    "\xC9" + std::string(19, '\xCD') + "\xCB" + std::string(37, '\xCD') + "\xCB" +
                        std::string(20, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 4, 1,
                    "\xCC" + std::string(19, '\xCD') + "\xCA" + std::string(37, '\xCD') + "\xCA" +
                        std::string(20, '\xCD') + "\xB9"));
  // Single-line rules that join the double side borders, 1 + 78 + 1 = 80 cells wide.
  for (int row : {9, 13, 17, 19}) {
    EXPECT_TRUE(shows(s, row, 1, "\xC7" + std::string(78, '\xC4') + "\xB6")) << row;
  }
  EXPECT_TRUE(shows(s, 23, 1, "\xCC" + std::string(78, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 25, 1, "\xC8" + std::string(78, '\xCD') + "\xBC"));
  for (int row : {1, 4, 9, 13, 17, 19, 23, 25}) EXPECT_TRUE(coloured(s, row, 1, 80, kFrame)) << row;
  for (int row : {2, 3}) {
    for (int col : {1, 21, 59, 80}) {
      EXPECT_TRUE(shows(s, row, col, "\xBA")) << row << "," << col;
      EXPECT_TRUE(coloured(s, row, col, 1, kFrame));
    }
  }
  // The first and last row of each band between the rules; the middle rows 6, 7, 11, 15 and 21 are
  // left out.
  for (int row : {5, 8, 10, 12, 14, 16, 18, 20, 22, 24}) {
    for (int col : {1, 80}) {
      EXPECT_TRUE(shows(s, row, col, "\xBA")) << row << "," << col;
      EXPECT_TRUE(coloured(s, row, col, 1, kFrame));
    }
  }

  struct Text {
    int row, col;
    std::string text;
    std::uint8_t colour;
  };
  // Blanks inside a text are part of the check: the item number is right-justified in four cells
  // and the day of the month in two. The bytes 0x18 and 0x19 are the up and down arrows of code
  // page 437.
  const Text texts[] = {
      {2, 3, "Item Number:", kBase},
      {2, 16, "   7", kYellow},
      {2, 29, "ZenTory Inventory Update", kYellow},
      {2, 61, "Date:", kBase},
      {2, 67, "MAR  5,1993", kYellow},
      {3, 26, centred("Record will be Added"), kYellow},
      {18, 33, "Notes and Comments", kBase},
      {24, 7, "\x18\x19", kFrame},
      {24, 11, "To Move Through Fields", kBase},
      {24, 36, "Ctl-Enter", kFrame},
      {24, 46, "to Accept", kBase},
      {24, 57, "Ctl-Esc", kFrame},
      {24, 65, "to Cancel", kBase},
  };
  for (const Text& t : texts) {
    EXPECT_TRUE(shows(s, t.row, t.col, t.text));
    // The colour is checked over the whole text, padding included, so the centred message must be
    // yellow across all its 30 cells.
    EXPECT_TRUE(coloured(s, t.row, t.col, static_cast<int>(t.text.size()), t.colour)) << t.text;
  }
}

TEST_F(ItemFormTest, PromptsAndEntryFieldsStandWhereTheFieldTableSays) {
  items({});
  add(1);
  const auto& s = shown();
  struct Prompt {
    int row, col;
    std::string text;
  };
  // The dots bring prompts of one block to a common end: the three location prompts are 45
  // characters each (24 + 21, 35 + 10, 25 + 20) and end in column 47, leaving one blank before the
  // entry at 49. The last two date prompts are 67 each and end in column 69, before the entry at
  // 71.
  const Prompt prompts[] = {
      {5, 5, "Product Name:"},
      {5, 53, "Serial No:"},
      {6, 8, "Publisher:"},
      {6, 55, "Version:"},
      {7, 7, "Pub. Phone:"},
      {7, 33, "Ext:"},
      {7, 51, "No of Users:"},
      {8, 4, "Registered To:"},
      {10, 3, "Location Where Installed" + std::string(21, '.')},
      {11, 3, "Location of Original Disks or Tapes" + std::string(10, '.')},
      {12, 3, "Location of Documentation" + std::string(20, '.')},
      {14, 3, "Date Purchased..."},
      {14, 35, "Cost:" + std::string(28, '.')},
      {15, 3, "Date of Last Upgrade" + std::string(47, '.')},
      {16, 3, "Sale or Disposal Date" + std::string(46, '.')},
  };
  for (const Prompt& p : prompts) {
    EXPECT_TRUE(shows(s, p.row, p.col, p.text));
    EXPECT_TRUE(coloured(s, p.row, p.col, static_cast<int>(p.text.size()), kBase)) << p.text;
  }
  struct Entry {
    int row, col, width;
  };
  // Product Name (5, 19) has the cursor; every other entry field is black on light grey.
  const Entry entries[] = {{5, 64, 15}, {6, 19, 30},  {6, 64, 6},   {7, 19, 13},  {7, 38, 4},
                           {7, 64, 3},  {8, 19, 30},  {10, 49, 30}, {11, 49, 30}, {12, 49, 30},
                           {14, 22, 8}, {14, 69, 10}, {15, 71, 8},  {16, 71, 8}};
  for (const Entry& e : entries) {
    // The cells just left and right of the entry must have the base colour, which pins the width
    // exactly: an entry one cell too wide would fail here.
    EXPECT_TRUE(coloured(s, e.row, e.col, e.width, kEntry)) << e.row << "," << e.col;
    EXPECT_TRUE(coloured(s, e.row, e.col - 1, 1, kBase)) << e.row << "," << e.col;
    EXPECT_TRUE(coloured(s, e.row, e.col + e.width, 1, kBase)) << e.row << "," << e.col;
  }
  EXPECT_TRUE(selected(5, 19, 30));
  // The notes are one entry area of three rows, each 70 cells wide from column 6.
  for (int row = 20; row <= 22; ++row) EXPECT_TRUE(coloured(s, row, 6, 70, kEntry)) << row;
}

// One stop of the cursor: how far to move, and the cells that should then be highlighted.
struct SelectionCase {
  int downs;  // Down presses from Product Name
  int row, col, width;
  std::uint8_t colour;
};

class ItemFormSelectionTest : public ItemFormTest,
                              public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ItemFormSelectionTest, FieldWithTheCursorShowsItsSelectedColour) {
  const SelectionCase& c = GetParam();
  // The item needs a product name, because the form refuses to go on from a blank one.
  items({numbered(1)});
  for (int i = 0; i < c.downs; ++i) script().key(kDown);
  act_on(2, 1);
  EXPECT_TRUE(selected(c.row, c.col, c.width, c.colour));
  // Once the cursor has moved on, Product Name must be back in the plain entry colour. With no
  // Downs it still has the cursor, so the second half lets that case through.
  EXPECT_TRUE(coloured(shown(), 5, 19, 30, kEntry) || c.downs == 0);
}

// Sixteen stops, 0 to 15 Downs, in the order the form visits its fields, which runs across a row
// before going down. Moving, adding or dropping a field shifts the later cases and also the field
// numbers passed to down_to(). In the notes the highlight is checked on the first line.
INSTANTIATE_TEST_SUITE_P(
    AcceptOrder, ItemFormSelectionTest,
    ::testing::Values(
        SelectionCase{0, 5, 19, 30, kSelected}, SelectionCase{1, 5, 64, 15, kSelected},
        SelectionCase{2, 6, 19, 30, kSelected}, SelectionCase{3, 6, 64, 6, kSelected},
        SelectionCase{4, 7, 19, 13, kSelected}, SelectionCase{5, 7, 38, 4, kSelected},
        SelectionCase{6, 7, 64, 3, kSelected}, SelectionCase{7, 8, 19, 30, kSelected},
        SelectionCase{8, 10, 49, 30, kSelected}, SelectionCase{9, 11, 49, 30, kSelected},
        SelectionCase{10, 12, 49, 30, kSelected}, SelectionCase{11, 14, 22, 8, kSelected},
        SelectionCase{12, 14, 69, 10, 0x07},  // Cost: the entry colour swapped
        SelectionCase{13, 15, 71, 8, kSelected}, SelectionCase{14, 16, 71, 8, kSelected},
        SelectionCase{15, 20, 6, 70, kSelected}));

TEST_F(ItemFormTest, ChangeShowsTheRecordAndItsMessageFromTheFirstKeyOn) {
  items({{.item = 12,
          .product = "Editor",
          .pub = "Acme",
          .version = "2.1",
          .serial = "X-1",
          .whereins = "Lab",
          .wheresto = "Safe",
          .wheredocs = "Desk",
          .reg_to = "Ann",
          .notes = "First note",
          .users = 25}});
  // Set before the run, so the message check below fails if the form opens without replacing the
  // old text.
  records::FORM_MESSAGE = "CREATES DUPLICATE KEY";  // left over from an earlier form
  act_on(2, 12);
  const auto& s = shown();
  EXPECT_TRUE(shows(s, 2, 16, "  12"));
  EXPECT_TRUE(shows(s, 3, 26, "    Record will be Changed    "));
  EXPECT_TRUE(shows(s, 5, 19, "Editor"));
  EXPECT_TRUE(shows(s, 5, 64, "X-1"));
  EXPECT_TRUE(shows(s, 6, 19, "Acme"));
  EXPECT_TRUE(shows(s, 6, 64, "2.1   "));
  EXPECT_TRUE(shows(s, 7, 19, std::string(13, ' ')));  // no telephone: blank
  EXPECT_TRUE(shows(s, 7, 38, "    "));
  EXPECT_TRUE(shows(s, 7, 64, " 25"));
  EXPECT_TRUE(shows(s, 8, 19, "Ann"));
  EXPECT_TRUE(shows(s, 10, 49, "Lab"));
  EXPECT_TRUE(shows(s, 11, 49, "Safe"));
  EXPECT_TRUE(shows(s, 12, 49, "Desk"));
  // Item has no purchase date or cost, so these two were never given a value; they show as blanks,
  // not as zeros.
  EXPECT_TRUE(shows(s, 14, 22, "        "));
  EXPECT_TRUE(shows(s, 14, 69, "          "));
  EXPECT_TRUE(shows(s, 20, 6, "First note"));
}

// ---- Cancelling ----

TEST_F(ItemFormTest, EscInAnUntouchedProductNameCancels) {
  items({});
  script().key(kEsc);
  EXPECT_TRUE(add(1));
  // ACTION tells the caller how the form ended: a cancel leaves the value that was set, while a
  // completed save puts 0 there.
  EXPECT_EQ(records::ACTION, 1);
  EXPECT_TRUE(stored().empty());
}

TEST_F(ItemFormTest, EscAfterTypingRestoresTheTextAndASecondEscCancels) {
  items({{.item = 3, .product = "Editor"}});
  // Ctrl-Home empties the field before the typing, so the new text replaces the old instead of
  // mixing with it.
  script().key(kCtrlHome).type("Typed").key(kEsc);
  EXPECT_FALSE(act_on(2, 3));
  // All 30 cells are compared (6 letters and 24 blanks), so any remains of the typed text would
  // show.
  EXPECT_TRUE(shows(shown(), 5, 19, "Editor" + std::string(24, ' ')));
  EXPECT_TRUE(selected(5, 19, 30));

  // A new run opens the form afresh, so the whole sequence is typed again: the first Esc undoes
  // the typing, the second finds the field untouched and cancels.
  script().key(kCtrlHome).type("Typed").keys({kEsc, kEsc});
  EXPECT_TRUE(act_on(2, 3));
  EXPECT_EQ(records::ACTION, 2);
  EXPECT_EQ(stored_item(3)->PRODUCT.trimmed(), "Editor");
}

TEST_F(ItemFormTest, CtrlEscCancelsFromAnyField) {
  items({{.item = 3, .product = "Editor"}});
  // Two Downs reach Publisher, where the typed text is still unaccepted when Ctrl-Esc arrives; it
  // must not reach the file.
  script().keys({kDown, kDown}).type("Acme").key(kCtrlEsc);
  EXPECT_TRUE(act_on(2, 3));
  EXPECT_EQ(records::ACTION, 2);
  EXPECT_TRUE(stored_item(3)->PUB.blank());
}

// ---- Saving ----

TEST_F(ItemFormTest, CtrlEnterOnSerialNoSavesTheAdd) {
  items({});
  // Ctrl-Enter both accepts the serial number being typed and saves, without a visit to the fields
  // after it; those stay blank.
  script().type("Editor").key(kEnter).type("SN-1").key(kCtrlEnter);
  EXPECT_TRUE(add(4));
  EXPECT_EQ(records::ACTION, 0);
  const auto all = stored();
  // Stops the test here if the add failed, since all[0] would then be out of range.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].ITEM, 4);
  EXPECT_EQ(all[0].PRODUCT.trimmed(), "Editor");
  EXPECT_EQ(all[0].SERIAL.trimmed(), "SN-1");
  EXPECT_TRUE(all[0].PUB.blank());
  EXPECT_TRUE(all[0].COMMENTS.blank());
}

TEST_F(ItemFormTest, LeavingTheNotesForwardSaves) {
  items({});
  script().type("Editor");
  // The first Enter accepts Product Name and the fifteenth leaves the disposal date.
  for (int i = 0; i < 15; ++i) script().key(kEnter);  // to the notes
  script().type("Kept in the safe").keys({kDown, kDown, kDown});
  EXPECT_TRUE(add(2));
  const auto saved = stored_item(2);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->comment_line(1).substr(0, 16), "Kept in the safe");
}

// Up moves between the lines of the notes; Up on the first line leaves for the disposal
// date and keeps what was typed, and Esc is what puts the notes back.
TEST_F(ItemFormTest, UpOutOfTheNotesKeepsTheTypingAndEscPutsItBack) {
  struct Case {
    const char* name;
    std::vector<int> before_leaving;  // keys in the notes after the typing
    const char* line_2;
    const char* line_3;
  };
  for (const Case& c : {Case{"Up three times", {kUp, kUp, kUp}, "line two", "line three"},
                        Case{"Esc, then Up", {kEsc, kUp}, "", ""}}) {
    // Made again for each case, because the case before has saved its own notes to the file.
    items({{.item = 1, .product = "Editor", .notes = "First note"}});
    down_to(17);
    script().key(kDown).key(kHome).type("line two").key(kDown).key(kHome).type("line three");
    for (const int key : c.before_leaving) script().key(key);
    script().key(kCtrlEnter);  // on the disposal date
    EXPECT_TRUE(act_on(2, 1)) << c.name;
    const auto r = stored_item(1);
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(r->comment_line(1).substr(0, 10), "First note") << c.name;
    for (const auto& [line, expected] : {std::pair{2, c.line_2}, std::pair{3, c.line_3}}) {
      const std::string_view text = r->comment_line(line);
      // Cuts the trailing blanks. On an all-blank line find_last_not_of returns npos, and adding 1
      // wraps round to 0, which gives the empty text the Esc case expects.
      EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), expected) << c.name;
    }
  }
}

TEST_F(ItemFormTest, EveryTypedFieldReachesTheRecord) {
  items({});
  // The values follow the order in which Enter visits the fields, so a change in that order puts
  // them in the wrong places. Dates are typed as six digits, month, day and year, without the
  // slashes: 010593 is January 5, 1993.
  script().type("Editor").key(kEnter).type("SN-1").key(kEnter).type("Acme").key(kEnter);
  script().type("2.1").key(kEnter).type("2125551234").key(kEnter).type("42").key(kEnter);
  script().key(kCtrlHome).type("25").key(kEnter).type("Ann").key(kEnter).type("Lab").key(kEnter);
  script().type("Safe").key(kEnter).type("   Desk").key(kEnter).type("010593").key(kEnter);
  script().type("1234.50").key(kEnter).type("123199").key(kEnter).type("070494").key(kEnter);
  script().type("A note").key(kCtrlEnter);
  EXPECT_TRUE(add(9));
  const auto r = stored_item(9);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->PRODUCT.trimmed(), "Editor");
  EXPECT_EQ(r->SERIAL.trimmed(), "SN-1");
  EXPECT_EQ(r->PUB.trimmed(), "Acme");
  EXPECT_EQ(r->VERSION.trimmed(), "2.1");
  EXPECT_EQ(r->PUB_PHONE, 2125551234.0);
  EXPECT_EQ(r->PUB_EXT, 42);
  EXPECT_EQ(r->NUM_USERS, 25);
  EXPECT_EQ(r->REG_TO.trimmed(), "Ann");
  EXPECT_EQ(r->WHEREINS.trimmed(), "Lab");
  EXPECT_EQ(r->WHERESTO.trimmed(), "Safe");
  EXPECT_EQ(r->WHEREDOCS.trimmed(), "Desk");  // left-justified
  EXPECT_EQ(r->ACQUIRED, data::day_number({1993, 1, 5}));
  // 1234.5 is exact in binary floating point, so plain equality is enough.
  EXPECT_EQ(r->COST, 1234.5);
  EXPECT_EQ(r->UPGRADED, data::day_number({1999, 12, 31}));
  EXPECT_EQ(r->DISPOSED, data::day_number({1994, 7, 4}));
  EXPECT_EQ(r->comment_line(1).substr(0, 6), "A note");
}

TEST_F(ItemFormTest, TelephoneShowsThroughItsPattern) {
  items({{.item = 1, .product = "Editor"}});
  script().keys({kDown, kDown, kDown, kDown}).type("2125551234").key(kCtrlEnter);
  act_on(2, 1);
  EXPECT_EQ(stored_item(1)->PUB_PHONE, 2125551234.0);
  // The first run saved the number; this one, with no keys queued, reads it back and displays it.
  // The ten digits and three marks of the pattern fill the 13 cells exactly.
  act_on(2, 1);
  EXPECT_TRUE(shows(shown(), 7, 19, "(212)555-1234"));
}

TEST_F(ItemFormTest, ChangeKeepsTheFieldsTheFormDoesNotShow) {
  items({{.item = 1, .product = "Editor"}});
  {
    // DISPOSITION has no entry on the form, so it is written straight to the file. The file holds
    // a single item, so one next() reads the record that put() rewrites.
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    file.next();
    records::ZEN.DISPOSITION = "Sold to the lab";
    file.put();
    ASSERT_EQ(records::error_code(), 0);
    file.close();
  }
  script().key(kCtrlHome).type("Renamed").key(kCtrlEnter);
  act_on(2, 1);
  const auto r = stored_item(1);
  EXPECT_EQ(r->PRODUCT.trimmed(), "Renamed");
  EXPECT_EQ(r->DISPOSITION.trimmed(), "Sold to the lab");
}

// ---- Refusals ----

TEST_F(ItemFormTest, BlankProductNameIsRefusedAndNothingIsWritten) {
  items({});
  // Both ways of accepting the field are tried, each in its own run: Ctrl-Enter here, then plain
  // Enter.
  script().key(kCtrlEnter);
  EXPECT_FALSE(add(1));
  EXPECT_TRUE(selected(5, 19, 30));
  script().key(kEnter);
  EXPECT_FALSE(add(1));
  EXPECT_TRUE(selected(5, 19, 30));
  EXPECT_TRUE(stored().empty());
}

struct UsersCase {
  const char* typed;
  bool accepted;
};

class ItemFormUsersTest : public ItemFormTest, public ::testing::WithParamInterface<UsersCase> {};

TEST_P(ItemFormUsersTest, NumberOfUsersAbove254IsRefused) {
  const UsersCase& c = GetParam();
  items({});
  script().type("Editor");
  // Six Downs from Product Name reach No of Users.
  for (int i = 0; i < 6; ++i) script().key(kDown);
  script().key(kCtrlHome).type(c.typed).key(kCtrlEnter);
  const bool returned = add(1);
  EXPECT_EQ(returned, c.accepted);
  if (c.accepted) {
    ASSERT_TRUE(stored_item(1).has_value());
    EXPECT_EQ(stored_item(1)->NUM_USERS, std::stoi(c.typed));
  } else {
    EXPECT_GE(beeps(), 1);
    EXPECT_TRUE(selected(7, 64, 3));  // the cursor stays in the field
    EXPECT_TRUE(stored().empty());
  }
}

// 254 is the highest number accepted and 255 the first refused. The larger ones would look valid
// if they were merely cut to eight bits: 256 would become 0, 300 would become 44 and 999 would
// become 231.
INSTANTIATE_TEST_SUITE_P(Limits, ItemFormUsersTest,
                         ::testing::Values(UsersCase{"0", true}, UsersCase{"254", true},
                                           UsersCase{"255", false}, UsersCase{"256", false},
                                           UsersCase{"300", false}, UsersCase{"999", false}));

TEST_F(ItemFormTest, NumberOfUsersRefusedOnEnterKeepsTheCursorThere) {
  items({});
  script().type("Editor");
  for (int i = 0; i < 6; ++i) script().key(kDown);
  script().key(kCtrlHome).type("300").key(kEnter);
  EXPECT_FALSE(add(1));
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(selected(7, 64, 3));
}

TEST_F(ItemFormTest, DuplicateItemNumberShowsTheErrorAndGoesBackToProductName) {
  items({{.item = 5, .product = "Old"}});
  script().type("New").key(kEnter).type("SN").key(kCtrlEnter);
  EXPECT_FALSE(add(5));
  EXPECT_TRUE(shows(shown(), 3, 26, centred("CREATES DUPLICATE KEY")));
  EXPECT_TRUE(selected(5, 19, 30));
  // The refusal keeps what was typed, so the user can correct it and try again.
  EXPECT_TRUE(shows(shown(), 5, 19, "New"));

  // The message stays until the next field completes.
  script().type("New").key(kCtrlEnter).key(kEnter);
  EXPECT_FALSE(add(5));
  EXPECT_TRUE(shows(shown(), 3, 26, centred("Record will be Added")));
  // Enter completed Product Name, which brought back the usual message and moved the cursor on to
  // Serial No.
  EXPECT_TRUE(selected(5, 64, 15));

  script().type("New").keys({kCtrlEnter, kCtrlEsc});
  EXPECT_TRUE(add(5));
  // Cancelling after a refused save counts as a plain cancel: ACTION keeps its 1, and the stored
  // item is still the old one.
  EXPECT_EQ(records::ACTION, 1);
  const auto all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].PRODUCT.trimmed(), "Old");
}

TEST_F(ItemFormTest, OtherFileErrorGoesToTheStopPromptAndContinuingReturns) {
  items({{.item = 5, .product = "Old"}});
  for (const auto& [action, text] :
       {std::pair{2, "Changing ZENTORY"}, std::pair{3, "Deleting from ZENTORY"}}) {
    // For the change this key saves from Product Name; for the delete it answers the confirmation.
    // Either way the form goes straight to the file operation that fails.
    script().key(kCtrlEnter);
    const int act = action;
    // Nothing read since the key was set: the file has no record to rewrite or remove.
    EXPECT_FALSE(run([act] {
                   auto& file = records::ZENTORY_FILE();
                   file.set(records::BY_ITEM);
                   file.clear();
                   records::ZEN.ITEM = 5;
                   records::ZEN.PRODUCT = "Old";
                   records::ACTION = static_cast<std::int16_t>(act);
                   UPD_ZENTORY();
                 }) != runtime::kExitScriptEnded);
    // The stop prompt shows 46 characters. The change message is exactly 46 long and fits; the
    // delete message is 51, so its last five, TORY and the closing quote, are cut off.
    const std::string message = "'Error: RECORD NOT AVAILABLE " + std::string(text) + "'";
    EXPECT_TRUE(shows(shown(), 13, 18, data::centre(message.substr(0, 46), 46))) << text;

    // The same failure again, with an Enter added to answer the stop prompt and continue.
    script().keys({kCtrlEnter, kEnter});
    records::ACTION = 0;
    EXPECT_TRUE(run([act] {
                  records::ZENTORY_FILE().set(records::BY_ITEM);
                  records::ZEN.PRODUCT = "Old";
                  records::ACTION = static_cast<std::int16_t>(act);
                  UPD_ZENTORY();
                }) != runtime::kExitScriptEnded);
    // The lambda set ACTION to 2 or 3, so the 0 comes from the form. It is returned after a file
    // error too, so 0 alone does not prove that the file was changed.
    EXPECT_EQ(records::ACTION, 0);
  }
  EXPECT_EQ(stored().size(), 1u);
}

// ---- Dates, signs and Ctrl-Enter ----

// Two-digit years are read in the window of the clock's year (2026: 1947..2046), never
// by the century of the date they replace; a date left untouched keeps its century.
TEST_F(ItemFormTest, TwoDigitYearsLieInTheWindowOfTodaysYear) {
  script().set_clock(day_of(2026, 12, 21), 1);
  items({{.item = 1, .product = "Editor"}});
  // Both dates lie outside the window 1947..2046, so a century taken over from the old date would
  // give a different result from the window's.
  date_item(1, day_of(1850, 7, 4), day_of(2099, 12, 31));
  down_to(13);
  script().key(kCtrlHome).type("031524").key(kEnter).key(kEnter);  // purchased, cost
  // Four Rights pass the digits of month and day, and Ctrl-End clears the rest, so only the year
  // is retyped. 98 gives 1998, as 2098 lies beyond the window.
  script().keys({kRight, kRight, kRight, kRight, kCtrlEnd}).type("98").key(kEnter);  // 2099
  script().key(kCtrlHome).type("122126").key(kCtrlEnter);                            // disposed
  EXPECT_TRUE(act_on(2, 1));
  auto r = stored_item(1);
  EXPECT_EQ(r->ACQUIRED, day_of(2024, 3, 15));
  EXPECT_EQ(r->UPGRADED, day_of(1998, 12, 31));
  EXPECT_EQ(r->DISPOSED, day_of(2026, 12, 21));

  // Unchanged, a date of the 1800s survives Ctrl-Enter; February 29, 2000 can be typed.
  date_item(1, day_of(1850, 7, 4), 0);
  down_to(15);
  script().type("022900").key(kCtrlEnter);
  EXPECT_TRUE(act_on(2, 1));
  r = stored_item(1);
  // Read again from its two digits, the year 50 would have become 1950.
  EXPECT_EQ(r->ACQUIRED, day_of(1850, 7, 4));
  // 2000 is a leap year because it divides by 400.
  EXPECT_EQ(r->UPGRADED, day_of(2000, 2, 29));
}

// Ctrl-Enter on a date that does not exist stops there with a beep: the typed text stays
// for mending, the cursor in the field, and nothing is written.
TEST_F(ItemFormTest, CtrlEnterStopsOnADateThatDoesNotExist) {
  items({{.item = 1, .product = "Editor"}});
  date_item(1, day_of(1993, 3, 5), 0);
  for (int field : {13, 15}) {
    down_to(field);
    script().key(kCtrlHome).type("023093").key(kCtrlEnter);
    // beeps() goes on counting from run to run within a test, so each pass compares with the count
    // before it.
    const long before = beeps();
    EXPECT_FALSE(act_on(2, 1)) << field;
    EXPECT_EQ(beeps(), before + 1) << field;
    const int col = field == 13 ? 22 : 71;
    const int row = field == 13 ? 14 : 15;
    EXPECT_TRUE(selected(row, col, 8)) << field;
    // The leading zero shows that this is the text as typed and not a stored date displayed again.
    EXPECT_TRUE(shows(shown(), row, col, "02/30/93")) << field;
    EXPECT_EQ(stored_item(1)->ACQUIRED, day_of(1993, 3, 5)) << field;
    EXPECT_EQ(stored_item(1)->UPGRADED, 0) << field;
  }

  // Mended there, the next Ctrl-Enter saves.
  down_to(13);
  // Both tries belong to one run: the first Ctrl-Enter is refused, Ctrl-Home clears the bad date,
  // and the second saves.
  script().key(kCtrlHome).type("023093").key(kCtrlEnter);
  script().key(kCtrlHome).type("022893").key(kCtrlEnter);
  EXPECT_TRUE(act_on(2, 1));
  EXPECT_EQ(stored_item(1)->ACQUIRED, day_of(1993, 2, 28));
}

TEST_F(ItemFormTest, NumbersWithoutASignRefuseAMinus) {
  items({});
  script().type("Editor");
  down_to(7);
  // The minus is refused with a beep but the digits after it are taken, so -42 enters 42.
  script().type("-42").key(kEnter).type("-3").key(kEnter);  // Ext, No of Users
  // The Enter after No of Users has moved to field 9, Registered To; five more pass fields 9 to 13
  // and stop on Cost, field 14.
  for (int n = 9; n < 14; ++n) script().key(kEnter);
  script().type("-5").key(kCtrlEnter);  // Cost
  EXPECT_TRUE(add(1));
  // One beep for each of the three minus signs, and none for the digits.
  EXPECT_EQ(beeps(), 3);
  const auto r = stored_item(1);
  EXPECT_EQ(r->PUB_EXT, 42);
  EXPECT_EQ(r->NUM_USERS, 3);
  EXPECT_EQ(r->COST, 5.0);
}

// ---- Deleting ----

TEST_F(ItemFormTest, DeleteWaitsOnTheConfirmationStop) {
  items({{.item = 8, .product = "Editor"}});
  script().type("xy");
  EXPECT_FALSE(act_on(3, 8));
  // One beep for each letter: other keys are refused and neither delete nor cancel.
  EXPECT_EQ(beeps(), 2);
  EXPECT_TRUE(shows(shown(), 3, 26, centred("Press Enter to Delete")));
  EXPECT_TRUE(coloured(shown(), 5, 19, 30, kEntry));  // no field has the cursor
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ItemFormTest, EnterOrCtrlEnterOnTheConfirmationDeletes) {
  for (int key : {kEnter, kCtrlEnter}) {
    // A second item shows that just the one asked for goes. The file is made again for each key,
    // since the pass before removed item 8.
    items({{.item = 8, .product = "Editor"}, {.item = 9, .product = "Other"}});
    script().key(key);
    EXPECT_TRUE(act_on(3, 8)) << key;
    EXPECT_EQ(records::ACTION, 0);
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].ITEM, 9);
  }
}

TEST_F(ItemFormTest, CtrlEscOnTheConfirmationCancelsTheDelete) {
  items({{.item = 8, .product = "Editor"}});
  script().key(kCtrlEsc);
  EXPECT_TRUE(act_on(3, 8));
  EXPECT_EQ(records::ACTION, 3);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ItemFormTest, EscOnTheConfirmationGoesBackIntoTheNotes) {
  items({{.item = 8, .product = "Editor"}});
  script().key(kEsc);
  EXPECT_FALSE(act_on(3, 8));
  EXPECT_TRUE(selected(20, 6, 70));

  // Leaving the notes forward reaches the save marker, which deletes.
  script().keys({kEsc, kDown, kDown, kDown});
  EXPECT_TRUE(act_on(3, 8));
  EXPECT_TRUE(stored().empty());
}

TEST_F(ItemFormTest, HelpShowsTheUpdateTopic) {
  items({});
  // Goes to the test's temporary directory, which is the current one. The stream is a temporary
  // object, so the file is closed at the end of this statement, before the form can open it. The
  // locate topic comes first, so showing merely the first topic would fail.
  std::ofstream("ZENTORY.HLP") << "help\n@topic LOCATE_1 Locating\nBrowse the list here.\n"
                               << "@topic UPDATE_1 Form\nFill in the item here.\n";
  script().key(kF1);
  add(1);
  bool found = false;
  // Searches the whole screen, so the test does not depend on where the help text is placed.
  for (int row = 1; row <= 25; ++row) {
    found = found || shown().text(row).find("Fill in the item here.") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zentory::testing
