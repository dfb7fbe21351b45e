// The five locate screens driven by key scripts on real inventory files.
#include "inventory_screens/locate_screen.h"

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inventory_screens/inventory_fixture.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/globals.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using inventory_screens::SHO_ITEM;
using inventory_screens::SHO_PRODUCT;
using inventory_screens::SHO_PUB;
using inventory_screens::SHO_WHEREINS;
using inventory_screens::SHO_WHERESTO;
using terminal::ScriptedBackend;
using Slots = std::vector<int>;

// Text attributes hold the background in the high digit and the foreground in the low one, so
// kBase and kYellow share the blue background 1 and differ only in the colour of the letters.
constexpr std::uint8_t kBase = 0x17, kYellow = 0x1E, kPanel = 0x70;
// Six cells: five of one character and a final one of another. The colour check on the arrow uses
// the same width of 6.
const std::string kArrow = "\xC4\xC4\xC4\xC4\xC4\x10";
// As wide as the list panel, which covers columns 3 to 78.
const std::string kDots(76, '.');

// Keys have to be queued on script() before run_screen(), because the screen reads them while it
// runs. When the queue is empty the run ends, and shown() then gives the display to be checked.
class LocateTest : public InventoryTest {
 protected:
  // Runs a locate screen; true when it returned by itself (the user left it) rather
  // than waiting for a key when the script ran out.
  bool run_screen(void (*procedure)()) {
    return run([procedure] { procedure(); }) != runtime::kExitScriptEnded;
  }
  // True when some presented frame had `item` in the top slot.
  bool some_frame_starts_at(int item) {
    // Looks through the frames on the way and not just the final one, since a later key may
    // already have moved the list on from the position in question.
    for (const auto& frame : script().frames()) {
      if (slot_items(frame)[0] == item) return true;
    }
    return false;
  }
};

// ---- Layout ----

TEST_F(LocateTest, FrameTitleAndLegendStandWhereTheLayoutPutsThem) {
  numbered_items(1, 6);
  // No keys are queued, so the screen draws itself and is still waiting when the run ends; hence
  // false.
  EXPECT_FALSE(run_screen(SHO_ITEM));
  const auto& s = shown();

  EXPECT_TRUE(shows(s, 1, 1, "\xC9" + std::string(78, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 4, 1, "\xCC" + std::string(78, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 22, 1, "\xCC" + std::string(78, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 25, 1, "\xC8" + std::string(78, '\xCD') + "\xBC"));
  // Samples of the rows between the horizontal lines. Rows 1, 4, 22 and 25 are left out because
  // their end cells hold corners and junctions instead of the plain side.
  for (int row : {2, 3, 5, 6, 13, 21, 23, 24}) {
    EXPECT_TRUE(shows(s, row, 1, "\xBA")) << row;
    EXPECT_TRUE(shows(s, row, 80, "\xBA")) << row;
  }
  for (int row : {1, 4, 22, 25}) EXPECT_TRUE(coloured(s, row, 1, 80, kBase)) << row;

  EXPECT_TRUE(shows(s, 2, 18, "ZenTory Software Tracking and Compliance System"));
  EXPECT_TRUE(coloured(s, 2, 2, 78, kBase));

  struct Legend {
    int row, col;
    const char* text;
    std::uint8_t colour;
  };
  const Legend legend[] = {
      {23, 6, "Use", kBase},
      {23, 10, "Locator", kYellow},
      {23, 18, "At Top or", kBase},
      {23, 30, "\x18\x19", kYellow},
      {23, 33, "To Scroll Through List", kBase},
      {23, 59, "[Enter]", kYellow},
      {23, 67, "to Select", kBase},
      {24, 5, "Ins", kYellow},
      {24, 9, "to Add an Item", kBase},
      {24, 31, "Del", kYellow},
      {24, 35, "to Delete an Item", kBase},
      {24, 61, "Ctrl-Esc", kYellow},
      {24, 70, "to Exit", kBase},
  };
  // Text and colour are checked separately, the colour over exactly the length of the text.
  // Neighbouring entries such as "Use" and "Locator" differ in colour, so a highlight that is too
  // wide or too narrow fails here.
  for (const Legend& l : legend) {
    const int width = static_cast<int>(std::string_view(l.text).size());
    EXPECT_TRUE(shows(s, l.row, l.col, l.text));
    EXPECT_TRUE(coloured(s, l.row, l.col, width, l.colour)) << l.text;
  }
}

TEST_F(LocateTest, ListPanelSurvivesTheFrameAndTheBarSitsOnTheFirstSlot) {
  numbered_items(1, 6);
  run_screen(SHO_ITEM);
  const auto& s = shown();
  // A slot takes three rows, so the bar on slot 1 covers rows 6 to 8. Five slots end at row 20,
  // and row 21 is the panel's blank last line.
  for (int row = 6; row <= 8; ++row) EXPECT_TRUE(coloured(s, row, 3, 76, kBarColour)) << row;
  for (int row = 9; row <= 21; ++row) EXPECT_TRUE(coloured(s, row, 3, 76, kPanel)) << row;
  EXPECT_TRUE(blank_area(s, 21, 3, 1, 76, kPanel));
  // The blue margin between the frame and the panel.
  EXPECT_TRUE(blank_area(s, 5, 2, 1, 78, kBase));
  // The arguments are row, column, height, width and colour: 16 rows from row 6 reach row 21, the
  // bottom of the panel.
  EXPECT_TRUE(blank_area(s, 6, 2, 16, 1, kBase));
  EXPECT_TRUE(blank_area(s, 6, 79, 16, 1, kBase));
}

struct VariantCase {
  const char* name;
  void (*procedure)();
  const char* title;
  int title_col;
  // First and last column of the yellow title area. The area may start before the title: on the
  // Product screen it begins at 9 and the text at 11.
  int area_first, area_last;
  int arrow_col;
  int locator_col, locator_width;
  std::uint8_t locator_colour;
  const char* typed;  // one locator key
};

class LocateVariantTest : public LocateTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(LocateVariantTest, TitleAreaArrowAndLocatorFollowTheTable) {
  const VariantCase& v = GetParam();
  numbered_items(1, 6);
  script().type(v.typed);
  run_screen(v.procedure);
  const auto& s = shown();

  EXPECT_TRUE(shows(s, 3, v.title_col, v.title));
  // The width runs from the start of the area to the end of the title. For Product that is 11 - 9
  // + 22 = 24 cells, columns 9 to 32.
  EXPECT_TRUE(coloured(
      s, 3, v.area_first,
      v.title_col - v.area_first + static_cast<int>(std::string_view(v.title).size()), kYellow));
  // Only the last cell is tested, because the arrow can interrupt the area. On the Product screen
  // the area is 9 to 44 and the arrow stands in 34 to 39 with the base colour.
  EXPECT_TRUE(coloured(s, 3, v.area_last, 1, kYellow));
  // The cell before the area must still have the base colour, which pins down where the yellow
  // begins.
  EXPECT_TRUE(coloured(s, 3, v.area_first - 1, 1, kBase));
  EXPECT_TRUE(shows(s, 3, v.arrow_col, kArrow));
  EXPECT_TRUE(coloured(s, 3, v.arrow_col, 6, kBase));

  // The typed key stands left-aligned in the locator; the rest of it is blank.
  std::string locator(v.typed);
  // Pads the key with blanks to the full width, so "1" in the four-cell item locator becomes "1"
  // and three blanks.
  locator.resize(static_cast<std::size_t>(v.locator_width), ' ');
  EXPECT_TRUE(shows(s, 3, v.locator_col, locator));
  EXPECT_TRUE(coloured(s, 3, v.locator_col, v.locator_width, v.locator_colour));
  EXPECT_TRUE(s.cursor.visible);
  EXPECT_EQ(s.cursor.row, 3);
  // The cursor waits one cell after the single typed key: column 54 for the item locator at 53. A
  // case with a longer `typed` would need a different offset.
  EXPECT_EQ(s.cursor.col, v.locator_col + 1);
  EXPECT_TRUE(coloured(s, 3, v.locator_col + v.locator_width, 1, kBase));
}

// The last argument builds each test's name from the `name` field, so names must be unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FiveScreens, LocateVariantTest,
    ::testing::Values(VariantCase{"Item", SHO_ITEM, "Locate By Item Number", 24, 24, 44, 46, 53, 4,
                                  kPanel, "1"},
                      VariantCase{"Product", SHO_PRODUCT, "Locate By Product Name", 11, 9, 44, 34,
                                  41, 30, kYellow, "P"},
                      VariantCase{"Publisher", SHO_PUB, "Locate By Publisher", 12, 12, 44, 32, 39,
                                  30, kYellow, "P"},
                      VariantCase{"WhereInstalled", SHO_WHEREINS, "Locate By Installation Location",
                                  6, 6, 44, 38, 45, 30, kYellow, "R"},
                      VariantCase{"WhereStored", SHO_WHERESTO, "Locate By Disk Storage Location", 6,
                                  6, 44, 38, 45, 30, kYellow, "S"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Slot contents ----

TEST_F(LocateTest, SlotShowsNumberProductVersionPublisherSerialAndDots) {
  // The first item has short values to show the padding, the second the longest ones to show that
  // nothing is cut.
  items({{.item = 42, .product = "Editor", .pub = "Acme", .version = "2.1", .serial = "X-1"},
         {.item = 43,
          .product = std::string(30, 'P'),
          .pub = std::string(30, 'Q'),
          .version = "123456",
          .serial = std::string(15, 'S')}});
  run_screen(SHO_ITEM);
  const auto& s = shown();
  // The number is right-aligned in four cells, columns 4 to 7.
  EXPECT_TRUE(shows(s, 6, 4, "  42"));
  EXPECT_TRUE(shows(s, 6, 9, "Product: Editor  2.1   " + std::string(33, ' ')));
  // The trailing blanks are what the short values leave over: 12 from a serial number of 15 and 26
  // from a publisher of 30. The line is 31 + 38 = 69 cells long, up to column 77.
  EXPECT_TRUE(shows(s, 7, 9, "Publisher: Acme  Serial No: X-1" + std::string(12 + 26, ' ')));
  EXPECT_TRUE(shows(s, 8, 3, kDots));
  // The longest values fit without being cut.
  EXPECT_TRUE(shows(s, 9, 9, "Product: " + std::string(30, 'P') + "  123456"));
  EXPECT_TRUE(shows(s, 10, 9,
                    "Publisher: " + std::string(30, 'Q') + "  Serial No: " + std::string(15, 'S')));
  EXPECT_TRUE(coloured(s, 10, 9, 69, kPanel));
  // Unused slots are blank and keep the panel's colour.
  EXPECT_TRUE(blank_area(s, 12, 3, 9, 76, kPanel));
}

TEST_F(LocateTest, OtherOrdersShowTheSameSlotContents) {
  // All four ordering fields are filled, because a screen leaves out a record whose own ordering
  // field is empty.
  items({{.item = 7,
          .product = "Editor",
          .pub = "Acme",
          .version = "2.1",
          .serial = "X-1",
          .whereins = "Lab",
          .wheresto = "Safe"}});
  for (auto procedure : {SHO_PRODUCT, SHO_PUB, SHO_WHEREINS, SHO_WHERESTO}) {
    run_screen(procedure);
    EXPECT_TRUE(shows(shown(), 6, 4, "   7"));
    EXPECT_TRUE(shows(shown(), 6, 9, "Product: Editor  2.1   "));
    EXPECT_TRUE(shows(shown(), 7, 9, "Publisher: Acme  Serial No: X-1"));
  }
}

// ---- An empty list ----

TEST_F(LocateTest, EmptyInventoryOpensTheFormInAddModeWithItemOne) {
  items({});
  // The form is waiting for a key when the script ends, so the screen has not returned. With
  // nothing on file the number offered is 1.
  EXPECT_FALSE(run_screen(SHO_ITEM));
  EXPECT_TRUE(shows(shown(), 2, 29, "ZenTory Inventory Update"));
  EXPECT_TRUE(shows(shown(), 2, 16, "   1"));
  EXPECT_TRUE(shows(shown(), 3, 26, "     Record will be Added     "));
}

TEST_F(LocateTest, CancellingTheFirstAddLeavesTheScreen) {
  // Both keys must do the same. The file is emptied again on each pass, and the empty store
  // afterwards shows that offering number 1 writes no record.
  for (int cancel : {kCtrlEsc, kEsc}) {
    items({});
    script().key(cancel);
    EXPECT_TRUE(run_screen(SHO_ITEM)) << cancel;
    EXPECT_TRUE(stored().empty());
  }
}

TEST_F(LocateTest, SavingTheFirstAddShowsTheListWithThatItem) {
  items({});
  // Typing goes straight into the product field, and kCtrlEnter saves without a visit to the
  // remaining fields.
  script().type("Editor").key(kCtrlEnter);
  EXPECT_FALSE(run_screen(SHO_ITEM));
  EXPECT_EQ(slot_items(shown()), (Slots{1, 0, 0, 0, 0}));
  EXPECT_EQ(bar_slot(shown()), 1);
  EXPECT_TRUE(shows(shown(), 6, 9, "Product: Editor  "));
  const auto all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].ITEM, 1);
  EXPECT_EQ(all[0].PRODUCT.trimmed(), "Editor");
}

TEST_F(LocateTest, PublisherScreenWithoutPublishersAddsTheNextNumberAndLeaves) {
  // Neither item has a publisher, so this screen's list is empty although the file is not.
  items({{.item = 1, .product = "A"}, {.item = 5, .product = "B"}});
  script().type("NoPublisher").key(kCtrlEnter);
  EXPECT_TRUE(run_screen(SHO_PUB));  // the item added has no publisher: still empty
  // The new number follows the highest on file, 5, even though this screen does not list that
  // item. Counting the records would have given 3.
  const auto added = stored_item(6);
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(added->PRODUCT.trimmed(), "NoPublisher");
  EXPECT_EQ(stored().size(), 3u);
}

TEST_F(LocateTest, PublisherScreenListsTheFirstItemAddedWithAPublisher) {
  items({{.item = 1, .product = "A"}});
  // Two kDown presses lead from the product field to the publisher field. With a publisher filled
  // in, the new item 2 belongs to this order and the screen stays open.
  script().type("Tool").keys({kDown, kDown}).type("Acme").key(kCtrlEnter);
  EXPECT_FALSE(run_screen(SHO_PUB));
  EXPECT_EQ(slot_items(shown()), (Slots{2, 0, 0, 0, 0}));
}

// ---- The locator ----

TEST_F(LocateTest, TypingTwelveListsFromItemTwelve) {
  numbered_items(1, 30);
  script().type("12");
  run_screen(SHO_ITEM);
  EXPECT_TRUE(shows(shown(), 3, 53, "12  "));
  EXPECT_EQ(slot_items(shown()), (Slots{12, 13, 14, 15, 16}));
  EXPECT_EQ(bar_slot(shown()), 1);
  // The locator starts at column 53 and holds two characters, so the cursor stands at 55.
  EXPECT_EQ(shown().cursor.col, 55);
}

TEST_F(LocateTest, LocatorFindsTheNextHigherNumber) {
  // There is no item 12; the list has to start at the first number above it, 20. Exactly five
  // items remain from there, so the page is full.
  items({numbered(1), numbered(5), numbered(20), numbered(21), numbered(22), numbered(23),
         numbered(24), numbered(30)});
  script().type("12");
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{20, 21, 22, 23, 24}));
}

// What the locator holds and where the list stands after a few keys: one body over the
// cases. `numbers` are the items on file; `frame_at_3`: whether some frame on the way had
// item 3 in the top slot (the half-second wait), when that is what the case is about.
struct LocatorCase {
  const char* name;
  void (*procedure)();
  std::vector<int> numbers;
  std::function<void(ScriptedBackend&)> keys;
  int locator_col;
  // Must be written out to the locator's full width, such as "12" and two blanks for the item
  // screen, because its length is also used to find the cell just after the locator.
  std::string locator;  // as shown, blanks included
  Slots slots;          // empty: not what the case is about
  std::optional<bool> frame_at_3;
};

// The numbers 1 to `last` in order; an empty list when `last` is below 1.
std::vector<int> one_to(int last) {
  std::vector<int> numbers;
  for (int n = 1; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

class LocatorTest : public LocateTest, public ::testing::WithParamInterface<LocatorCase> {};

TEST_P(LocatorTest, HoldsItsKeysAndRepositionsTheList) {
  const LocatorCase& c = GetParam();
  std::vector<Item> list;
  for (const int n : c.numbers) list.push_back(numbered(n));
  items(list);
  c.keys(script());
  run_screen(c.procedure);
  EXPECT_TRUE(shows(shown(), 3, c.locator_col, c.locator));
  // Nothing past the locator's width: the cell after it keeps the base colour.
  EXPECT_TRUE(coloured(shown(), 3, c.locator_col + static_cast<int>(c.locator.size()), 1, kBase));
  if (!c.slots.empty()) {
    EXPECT_EQ(slot_items(shown()), c.slots);
  }
  // Without a value the check is skipped. With false, a frame starting at item 3 is an error just
  // as its absence is with true.
  if (c.frame_at_3) {
    EXPECT_EQ(some_frame_starts_at(3), *c.frame_at_3);
  }
}

// The item locator holds four characters and the others 30; further keys are dropped, so "12345"
// searches for 1234. In the emptied case kPgDn first brings item 6 to the top, which shows that
// clearing the locator does not send the list back to 1. The two timing cases differ only in the
// pause: 40 is too short for the list to move to 3 before the "5" arrives, 60 is long enough. Both
// end at 35.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocatorTest,
    ::testing::Values(LocatorCase{"FifthDigitIsIgnored",
                                  SHO_ITEM,
                                  {1, 5, 1234, 1235, 1300, 1400, 1500, 2000},
                                  [](ScriptedBackend& k) { k.type("12345"); },
                                  53,
                                  "1234",
                                  {1234, 1235, 1300, 1400, 1500},
                                  std::nullopt},
                      LocatorCase{"ThirtyFirstCharacterIsIgnored",
                                  SHO_PRODUCT,
                                  one_to(3),
                                  [](ScriptedBackend& k) { k.type(std::string(31, 'Z')); },
                                  41,
                                  std::string(30, 'Z'),
                                  {},
                                  std::nullopt},
                      LocatorCase{"BackspaceRemovesTheLastCharacterAndRepositions",
                                  SHO_ITEM,
                                  {1, 5, 12, 100, 123, 200, 300, 400},
                                  [](ScriptedBackend& k) { k.type("123").key(kBackspace); },
                                  53,
                                  "12  ",
                                  {12, 100, 123, 200, 300},
                                  std::nullopt},
                      LocatorCase{
                          "EmptiedLocatorDoesNotReposition",
                          SHO_ITEM,
                          one_to(30),
                          [](ScriptedBackend& k) { k.key(kPgDn).type("2").key(kBackspace); },
                          53,
                          "    ",
                          {6, 7, 8, 9, 10},
                          std::nullopt},
                      // Still typing: nothing moved after the "3".
                      LocatorCase{"WaitsHalfASecondAfterItsLastKey",
                                  SHO_ITEM,
                                  one_to(40),
                                  [](ScriptedBackend& k) { k.type("3").pause(40).type("5"); },
                                  53,
                                  "35  ",
                                  {35, 36, 37, 38, 39},
                                  false},
                      LocatorCase{"RepositionsOnceTheHalfSecondHasPassed",
                                  SHO_ITEM,
                                  one_to(40),
                                  [](ScriptedBackend& k) { k.type("3").pause(60).type("5"); },
                                  53,
                                  "35  ",
                                  {35, 36, 37, 38, 39},
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocateTest, LocatorPastTheEndShowsTheLastRecord) {
  numbered_items(1, 10);
  // No number reaches 99, so the last page appears with the bar on item 10 in slot 5, not an empty
  // list.
  script().type("99");
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{6, 7, 8, 9, 10}));
  EXPECT_EQ(bar_slot(shown()), 5);
}

TEST_F(LocateTest, LocatorOnTheFirstRecordStartsThePageThere) {
  numbered_items(1, 10);
  // kPgDn moves the list to 6 first; otherwise the page would start at 1 whether or not the
  // locator worked.
  script().key(kPgDn).type("1");
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{1, 2, 3, 4, 5}));
}

TEST_F(LocateTest, TextLocatorIgnoresLetterCase) {
  items({{.item = 1, .product = "Alpha"},
         {.item = 2, .product = "Beta"},
         {.item = 3, .product = "Delta"},
         {.item = 4, .product = "Gamma"},
         {.item = 5, .product = "Omega"},
         {.item = 6, .product = "Zeta"},
         {.item = 7, .product = "Zulu"}});
  // The locator shows the letters as typed, while the search matches "Delta". Items 3 to 7 are the
  // last five, so the page is full from the match on.
  script().type("de");
  run_screen(SHO_PRODUCT);
  EXPECT_TRUE(shows(shown(), 3, 41, "de "));
  EXPECT_EQ(slot_items(shown()), (Slots{3, 4, 5, 6, 7}));
}

TEST_F(LocateTest, OtherKeyEmptiesTheLocatorBeforeActing) {
  numbered_items(1, 30);
  // The pause lets the list settle on 12 to 16 before kPgDn moves it five further, to 17. The
  // locator is then blank and the cursor is back in its first cell.
  script().type("12").pause(60).key(kPgDn);
  run_screen(SHO_ITEM);
  EXPECT_TRUE(shows(shown(), 3, 53, "    "));
  EXPECT_EQ(slot_items(shown()), (Slots{17, 18, 19, 20, 21}));
  EXPECT_EQ(shown().cursor.col, 53);
}

TEST_F(LocateTest, KeyRightAfterAnArrowIsNotLost) {
  numbered_items(1, 12);
  // Down four times to the bottom slot, a fifth scrolls; "7" follows at once.
  script().keys({kDown, kDown, kDown, kDown, kDown}).type("7");
  run_screen(SHO_ITEM);
  // Proves that the fifth kDown did scroll and was displayed; the final page alone, starting at 7,
  // would not show it.
  EXPECT_TRUE(some_frame_starts_at(2));
  EXPECT_EQ(slot_items(shown()), (Slots{7, 8, 9, 10, 11}));
}

// ---- Scrolling and paging ----

TEST_F(LocateTest, DownOnTheBottomSlotScrollsByOneItem) {
  numbered_items(1, 12);
  // Four presses take the bar from slot 1 to slot 5; the fifth finds it at the bottom and moves
  // the list from 1 to 2.
  script().keys({kDown, kDown, kDown, kDown, kDown});
  run_screen(SHO_ITEM);
  const auto& s = shown();
  EXPECT_EQ(slot_items(s), (Slots{2, 3, 4, 5, 6}));
  EXPECT_EQ(bar_slot(s), 5);
  // The scrolled list is exactly what a fresh page would show.
  for (int slot = 1; slot <= 5; ++slot) {
    // Slot 1 starts at row 6 and slot 5 at row 18. After scrolling by one, slot n holds item n +
    // 1.
    const int row = 6 + 3 * (slot - 1);
    const std::string n = std::to_string(slot + 1);
    EXPECT_TRUE(shows(s, row, 9, "Product: Product " + n + "  v" + n));
    EXPECT_TRUE(shows(s, row + 1, 9, "Publisher: Pub " + n + "  Serial No: S" + n));
    EXPECT_TRUE(shows(s, row + 2, 3, kDots));
  }
  // The bar's colour must stay on slot 5 and not travel up with the text: rows 6 to 17 have the
  // panel colour again, including the slot the old bottom item moved to.
  for (int row = 6; row <= 17; ++row) EXPECT_TRUE(coloured(s, row, 3, 76, kPanel)) << row;
  for (int row = 18; row <= 20; ++row) EXPECT_TRUE(coloured(s, row, 3, 76, kBarColour)) << row;
}

TEST_F(LocateTest, DownOnTheLastItemDoesNothing) {
  numbered_items(1, 6);
  // Four presses reach the bottom slot, the fifth scrolls to item 6, and the last two have nowhere
  // to go.
  script().keys({kDown, kDown, kDown, kDown, kDown, kDown, kDown});
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{2, 3, 4, 5, 6}));
  EXPECT_EQ(bar_slot(shown()), 5);
}

TEST_F(LocateTest, UpOnTheTopSlotScrollsBackAndStopsAtTheFirstItem) {
  numbered_items(1, 12);
  // The list starts at 6 with the bar on top, so kUp scrolls to 5 and leaves the bar where it is.
  script().key(kPgDn).key(kUp);
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{5, 6, 7, 8, 9}));
  EXPECT_EQ(bar_slot(shown()), 1);

  // A new run starts again at item 1. The first kUp only undoes the kDown; the other two meet the
  // start of the list and change nothing.
  script().keys({kDown, kUp, kUp, kUp});
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{1, 2, 3, 4, 5}));
  EXPECT_EQ(bar_slot(shown()), 1);
}

// `items` is how many numbered items are on file, counted from 1. A 0 in `page` stands for an
// unused slot.
struct PagingCase {
  const char* name;
  int items;
  std::vector<int> keys;
  Slots page;
  int bar;
};

class LocatePagingTest : public LocateTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(LocatePagingTest, PageKeysMoveTheListAndKeepTheBar) {
  const PagingCase& c = GetParam();
  numbered_items(1, c.items);
  for (int key : c.keys) script().key(key);
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), c.page);
  EXPECT_EQ(bar_slot(shown()), c.bar);
}

// A page key moves by five or by as much as is left. With 8 items kPgDn goes only from 1 to 4, so
// the page stays full. In the case near the start, seven kDown presses put the bar on slot 5 and
// the list at 3, so kPgUp moves back just two. The bar keeps its slot except with the Ctrl keys,
// which put it on the last or first item; on a list of three that is slot 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocatePagingTest,
    ::testing::Values(
        PagingCase{"PgDnMovesFiveKeepingTheSlot", 20, {kDown, kDown, kPgDn}, {6, 7, 8, 9, 10}, 3},
        PagingCase{
            "PgDnNearTheEndMovesOnlyAsFarAsThereAreItems", 8, {kDown, kPgDn}, {4, 5, 6, 7, 8}, 2},
        PagingCase{"PgDnAtTheEndDoesNothing", 8, {kPgDn, kPgDn}, {4, 5, 6, 7, 8}, 1},
        PagingCase{"PgDnOnAShortListDoesNothing", 3, {kDown, kPgDn}, {1, 2, 3, 0, 0}, 2},
        PagingCase{"PgUpMovesBackFive", 20, {kPgDn, kPgDn, kDown, kPgUp}, {6, 7, 8, 9, 10}, 2},
        PagingCase{"PgUpNearTheStartStopsAtTheFirstItem",
                   20,
                   {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kPgUp},
                   {1, 2, 3, 4, 5},
                   5},
        PagingCase{"CtrlPgDnShowsTheLastPageWithTheBarOnTheLastItem",
                   20,
                   {kCtrlPgDn},
                   {16, 17, 18, 19, 20},
                   5},
        PagingCase{"CtrlPgDnOnAShortList", 3, {kCtrlPgDn}, {1, 2, 3, 0, 0}, 3},
        PagingCase{"CtrlPgUpShowsTheFirstPageWithTheBarOnTop",
                   20,
                   {kCtrlPgDn, kCtrlPgUp},
                   {1, 2, 3, 4, 5},
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Adding, changing and deleting ----

TEST_F(LocateTest, ItemAddedInTheMiddleShowsAtTheTopUnderTheBar) {
  // In name order Fig falls between Cherry and Grape. It gets number 8, and the four items after
  // it just fill the page.
  items({{.item = 1, .product = "Apple"},
         {.item = 2, .product = "Banana"},
         {.item = 3, .product = "Cherry"},
         {.item = 4, .product = "Grape"},
         {.item = 5, .product = "Kiwi"},
         {.item = 6, .product = "Lemon"},
         {.item = 7, .product = "Mango"}});
  script().key(kIns).type("Fig").key(kCtrlEnter);
  run_screen(SHO_PRODUCT);
  EXPECT_EQ(slot_items(shown()), (Slots{8, 4, 5, 6, 7}));
  EXPECT_EQ(bar_slot(shown()), 1);
  EXPECT_TRUE(shows(shown(), 6, 9, "Product: Fig  "));
}

TEST_F(LocateTest, InsAddsTheHighestNumberPlusOne) {
  // Deliberately out of order: the new number comes from the highest one, 9, not from the last
  // record or from the count.
  items({numbered(3), numbered(9), numbered(4)});
  script().key(kIns);
  run_screen(SHO_ITEM);
  EXPECT_TRUE(shows(shown(), 2, 16, "  10"));
  EXPECT_TRUE(shows(shown(), 3, 26, "     Record will be Added     "));

  // The first run ended with the form open and nothing saved, so this run is offered 10 again.
  script().key(kIns).type("New").key(kCtrlEnter);
  run_screen(SHO_ITEM);
  // Nothing follows item 10, so it cannot head a page. The last page is shown instead, with the
  // bar on the new item in slot 4.
  EXPECT_EQ(slot_items(shown()), (Slots{3, 4, 9, 10, 0}));
  EXPECT_EQ(bar_slot(shown()), 4);
  EXPECT_TRUE(stored_item(10).has_value());
}

TEST_F(LocateTest, CancelledFormLeavesTheListAsItWasAndKeepsTheScreen) {
  numbered_items(1, 8);
  for (int cancel : {kCtrlEsc, kEsc}) {
    // One kDown before the form and one after: the bar ends on slot 3 only if cancelling left it
    // on slot 2. The second pass uses the same file, which holds because the first wrote nothing.
    script().key(kDown).key(kIns).key(cancel).key(kDown);
    EXPECT_FALSE(run_screen(SHO_ITEM)) << cancel;
    EXPECT_EQ(slot_items(shown()), (Slots{1, 2, 3, 4, 5}));
    EXPECT_EQ(bar_slot(shown()), 3);
    EXPECT_EQ(stored().size(), 8u);
  }
}

TEST_F(LocateTest, EnterAndCtrlEnterChangeTheItemUnderTheBar) {
  // The file is written afresh for each key, so both start from the same ten items.
  for (int key : {kEnter, kCtrlEnter}) {
    numbered_items(1, 10);
    script().key(kDown).key(key);
    run_screen(SHO_ITEM);
    EXPECT_TRUE(shows(shown(), 2, 16, "   2")) << key;
    EXPECT_TRUE(shows(shown(), 3, 26, "    Record will be Changed    "));
    EXPECT_TRUE(shows(shown(), 5, 19, "Product 2"));
  }
}

TEST_F(LocateTest, ChangedItemShowsAtTheTopUnderTheBar) {
  numbered_items(1, 10);
  // kCtrlHome comes before the new name; afterwards the product is exactly "Renamed", with nothing
  // left of "Product 2".
  script().key(kDown).key(kEnter).key(kCtrlHome).type("Renamed").key(kCtrlEnter);
  run_screen(SHO_ITEM);
  // Item 2 stood in slot 2 when it was opened. After saving, the page is rebuilt from the changed
  // item, so it moves to slot 1.
  EXPECT_EQ(slot_items(shown()), (Slots{2, 3, 4, 5, 6}));
  EXPECT_EQ(bar_slot(shown()), 1);
  EXPECT_TRUE(shows(shown(), 6, 9, "Product: Renamed  v2"));
  EXPECT_EQ(stored_item(2)->PRODUCT.trimmed(), "Renamed");
}

TEST_F(LocateTest, ChangeThatMovesTheItemInTheOrderFollowsIt) {
  items({{.item = 1, .product = "Apple"},
         {.item = 2, .product = "Banana"},
         {.item = 3, .product = "Cherry"},
         {.item = 4, .product = "Grape"},
         {.item = 5, .product = "Kiwi"},
         {.item = 6, .product = "Lemon"},
         {.item = 7, .product = "Mango"},
         {.item = 8, .product = "Peach"}});
  // The bar opens on Apple, so kEnter changes item 1. The new order is 2, 3, 4, 5, 1, 6, 7, 8.
  script().key(kEnter).key(kCtrlHome).type("Kumquat").key(kCtrlEnter);
  run_screen(SHO_PRODUCT);
  // Apple became Kumquat, between Kiwi and Lemon; fewer than five follow it, so the
  // last page shows with the bar on it.
  EXPECT_EQ(slot_items(shown()), (Slots{5, 1, 6, 7, 8}));
  EXPECT_EQ(bar_slot(shown()), 2);
  EXPECT_TRUE(shows(shown(), 9, 9, "Product: Kumquat"));
}

TEST_F(LocateTest, DeleteRefreshesFromTheTopItemAndKeepsTheSlot) {
  numbered_items(1, 10);
  // This run ends at the question, before any confirmation, so item 3 is still on file for the
  // next one.
  script().keys({kDown, kDown, kDel});
  run_screen(SHO_ITEM);
  EXPECT_TRUE(shows(shown(), 3, 26, "     Press Enter to Delete    "));
  EXPECT_TRUE(shows(shown(), 2, 16, "   3"));

  // The page is read again from its top item, 1. The bar stays on slot 3, which now holds item 4.
  script().keys({kDown, kDown, kDel, kEnter});
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{1, 2, 4, 5, 6}));
  EXPECT_EQ(bar_slot(shown()), 3);
  EXPECT_FALSE(stored_item(3).has_value());
  EXPECT_EQ(stored().size(), 9u);
}

TEST_F(LocateTest, DeletingTheTopItemRefreshesFromTheNextOne) {
  numbered_items(1, 20);
  // The deleted item 6 was itself the top of the page, so the list has to resume at its successor,
  // 7.
  script().keys({kPgDn, kDel, kEnter});
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{7, 8, 9, 10, 11}));
  EXPECT_EQ(bar_slot(shown()), 1);
  EXPECT_FALSE(stored_item(6).has_value());
}

TEST_F(LocateTest, CancelledDeleteKeepsTheRecord) {
  numbered_items(1, 10);
  // The last kDown goes from slot 2 to slot 3, which shows that the list took over again with the
  // bar where it had been.
  script().keys({kDown, kDel, kCtrlEsc, kDown});
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{1, 2, 3, 4, 5}));
  EXPECT_EQ(bar_slot(shown()), 3);
  EXPECT_EQ(stored().size(), 10u);
}

// ---- Orders ----

TEST_F(LocateTest, ProductOrderFoldsLetterCaseAndKeepsEqualNamesInRecordOrder) {
  // Comparing the bytes as they are would put capitals first and give 2, 3, 5, 4, 1. With case
  // folded the three spellings of "word" are equal and stay in record order: 1, 3, 5.
  items({{.item = 1, .product = "word"},
         {.item = 2, .product = "Alpha"},
         {.item = 3, .product = "WORD"},
         {.item = 4, .product = "beta"},
         {.item = 5, .product = "Word"}});
  run_screen(SHO_PRODUCT);
  EXPECT_EQ(slot_items(shown()), (Slots{2, 4, 1, 3, 5}));
}

// Pairs a screen with the function that empties the field this screen sorts by.
struct EmptyFieldCase {
  const char* name;
  void (*procedure)();
  void (*blank)(Item&);
};

class LocateEmptyFieldTest : public LocateTest,
                             public ::testing::WithParamInterface<EmptyFieldCase> {};

TEST_P(LocateEmptyFieldTest, RecordWithAnEmptyOrderingFieldIsOnlyListedByItemNumber) {
  // The emptied record is the middle one, so leaving it out shows as a step from 1 to 3 and cannot
  // be mistaken for a list that ends early.
  Item second = numbered(2);
  GetParam().blank(second);
  items({numbered(1), second, numbered(3)});
  run_screen(GetParam().procedure);
  EXPECT_EQ(slot_items(shown()), (Slots{1, 3, 0, 0, 0}));
  // Same file, other order: the record is still stored and is listed by its number.
  run_screen(SHO_ITEM);
  EXPECT_EQ(slot_items(shown()), (Slots{1, 2, 3, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    FourOrders, LocateEmptyFieldTest,
    ::testing::Values(
        EmptyFieldCase{"Product", SHO_PRODUCT, [](Item& i) { i.product.clear(); }},
        EmptyFieldCase{"Publisher", SHO_PUB, [](Item& i) { i.pub.clear(); }},
        EmptyFieldCase{"WhereInstalled", SHO_WHEREINS, [](Item& i) { i.whereins.clear(); }},
        EmptyFieldCase{"WhereStored", SHO_WHERESTO, [](Item& i) { i.wheresto.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- No item number left ----

TEST_F(LocateTest, InsWhenItemNumber32767IsTakenRefusesAndWritesNothing) {
  // With 32767 taken, the highest number plus one would pass the limit, even though nearly all
  // lower numbers are free. Gaps are not filled.
  items({numbered(1), numbered(32767)});
  script().key(kIns);
  run_screen(SHO_ITEM);
  EXPECT_EQ(beeps(), 1);
  EXPECT_NE(shown().text(13).find("The highest item number, 32767, is in use:"), std::string::npos);
  EXPECT_NE(shown().text(14).find("no number is left for a new item."), std::string::npos);

  // kEnter dismisses the message; kDown then reaches the list and moves the bar to slot 2, so the
  // screen works on after the refusal.
  script().key(kIns).key(kEnter).key(kDown);
  run_screen(SHO_ITEM);
  EXPECT_TRUE(shows(shown(), 9, 4, "****"));  // five digits overflow the 4-digit picture
  EXPECT_TRUE(shows(shown(), 9, 9, "Product: Product 32767"));
  EXPECT_EQ(bar_slot(shown()), 2);
  const auto all = stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].ITEM, 1);
  EXPECT_EQ(all[1].ITEM, 32767);
}

TEST_F(LocateTest, EmptyListWhenItemNumber32767IsTakenRefusesAndLeaves) {
  // The item has no publisher, so the list is empty and the screen goes straight to adding, which
  // is refused. With nothing to show and nothing to add, it returns once kEnter has answered the
  // message.
  items({{.item = 32767, .product = "Last"}});
  script().key(kEnter);
  EXPECT_TRUE(run_screen(SHO_PUB));
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(LocateTest, ItemNumber32767IsStillGiven) {
  // The other side of the limit: 32766 + 1 is still allowed, so the refusal must start only after
  // 32767 has been used.
  items({numbered(32766)});
  script().key(kIns).type("Last one").key(kCtrlEnter);
  run_screen(SHO_ITEM);
  ASSERT_TRUE(stored_item(32767).has_value());
  EXPECT_EQ(stored_item(32767)->PRODUCT.trimmed(), "Last one");
}

// ---- Leaving, ACTION and help ----

TEST_F(LocateTest, EscBacksOutThroughTheMarkersAndLeaves) {
  numbered_items(1, 3);
  // A single kEsc is enough to leave from the list; the second run does the same with kCtrlEsc
  // after the bar has moved.
  script().key(kEsc);
  EXPECT_TRUE(run_screen(SHO_ITEM));
  script().keys({kDown, kCtrlEsc});
  EXPECT_TRUE(run_screen(SHO_ITEM));
}

TEST_F(LocateTest, ActionIsBackToItsEntryValueOnEveryPass) {
  numbered_items(1, 3);
  // kIns opens the form, the first kCtrlEsc cancels it and the second leaves the screen, so the
  // list has been through one full pass with the form.
  script().keys({kIns, kCtrlEsc, kCtrlEsc});
  run([] {
    // Set inside the run, just before the call, so 9 is the value the screen finds on entry and
    // has to leave behind.
    records::ACTION = 9;
    SHO_ITEM();
  });
  EXPECT_EQ(records::ACTION, 9);
}

TEST_F(LocateTest, HelpShowsTheLocateTopic) {
  numbered_items(1, 3);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // screen runs. The second topic gives the lookup something wrong to pick.
  std::ofstream("ZENTORY.HLP") << "help\n@topic LOCATE_1 Locating\nBrowse the list here.\n"
                               << "@topic UPDATE_1 Form\nThe item form.\n";
  script().key(kF1);
  run_screen(SHO_ITEM);
  bool found = false;
  // Searches all 25 rows, so the test does not depend on where the help window puts its text.
  for (int row = 1; row <= 25; ++row) {
    found = found || shown().text(row).find("Browse the list here.") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zentory::testing
