// The Licence Terms window, opened with F2 on the item form, driven by key scripts.
#include "inventory_screens/licence_terms_window.h"

#include <fstream>
#include <string>
#include <vector>

#include "data/calendar.h"
#include "inventory_screens/inventory_fixture.h"
#include "inventory_screens/item_form.h"
#include "inventory_screens/locate_screen.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using inventory_screens::UPD_ZENTORY;
using records::LicenceTerms;

constexpr int kF2 = function_key(2);
constexpr std::uint8_t kFrame = 0x3F, kLabel = 0x30, kEntry = 0x70, kSelected = 0x0E,
                       kShadow = 0x00;

std::int32_t day_of(int year, int month, int day) {
  return data::day_number({year, month, day});
}

// The terms the item is given in the buffer before the form opens.
const LicenceTerms kEarlier{
    .EXPIRES = day_of(2025, 6, 30), .TERM_MONTHS = 12, .RENEWAL_COST = 99.5, .SEATS_IN_USE = 3};

class LicenceTermsTest : public InventoryTest {
 protected:
  LicenceTermsTest() { script().set_clock(day_of(2026, 3, 5), 1); }

  // The items in the file (as items() makes them), each with the terms kEarlier.
  void termed_items(const std::vector<Item>& list) {
    items(list);
    auto& file = records::ZENTORY_FILE();
    file.set(records::BY_ITEM);
    for (file.next(); records::error_code() == 0; file.next()) {
      records::ZEN.TERMS = kEarlier;
      file.put();
      ASSERT_EQ(records::error_code(), 0) << records::error_text();
    }
    file.close();
  }
  // Ctrl-Home, then `typed`: the field's value replaced.
  void retype(std::string_view typed) { script().key(kCtrlHome).type(typed); }
  ::testing::AssertionResult selected(int row, int col, int width) {
    return coloured(shown(), row, col, width, kSelected);
  }
  bool shows_anywhere(std::string_view text) {
    for (int row = 1; row <= 25; ++row) {
      if (shown().text(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// ---- Layout ----

TEST_F(LicenceTermsTest, WindowShowsTheTermsOverTheForm) {
  termed_items({{.item = 1, .product = "Editor"}});
  script().key(kF2);
  EXPECT_FALSE(act_on(2, 1));
  const auto& s = shown();

  EXPECT_TRUE(shows(
      s, 8, 21,
      "\xC9" + std::string(10, '\xCD') + " Licence Terms " + std::string(11, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 16, 21, "\xC8" + std::string(36, '\xCD') + "\xBC"));
  EXPECT_TRUE(coloured(s, 8, 21, 38, kFrame));
  for (int row = 9; row <= 16; ++row) EXPECT_TRUE(coloured(s, row, 59, 1, kShadow)) << row;
  EXPECT_TRUE(coloured(s, 17, 22, 38, kShadow));

  struct Value {
    int row;
    std::string label, shown;
  };
  const Value values[] = {{10, "Expires..........", " 6/30/25"},
                          {11, "Term Months......", " 12"},
                          {12, "Renewal Cost.....", "     99.50"},
                          {13, "Seats In Use.....", "  3"}};
  for (const Value& v : values) {
    EXPECT_TRUE(shows(s, v.row, 24, v.label));
    EXPECT_TRUE(coloured(s, v.row, 24, 17, kLabel)) << v.label;
    EXPECT_TRUE(shows(s, v.row, 42, v.shown)) << v.label;
  }
  EXPECT_TRUE(selected(10, 42, 8));
  for (const auto& [row, width] : {std::pair{11, 3}, std::pair{12, 10}, std::pair{13, 3}}) {
    EXPECT_TRUE(coloured(s, row, 42, width, kEntry)) << row;
  }
  EXPECT_TRUE(shows(s, 15, 24, "Ctl-Enter to Keep   Esc to Forget"));
  EXPECT_TRUE(coloured(s, 15, 24, 9, kFrame));
  // Around the window the form stands as it was.
  EXPECT_TRUE(shows(s, 3, 26, data::centre("Record will be Changed", 30)));
  EXPECT_TRUE(shows(s, 14, 3, "Date Purchased..."));
}

// ---- Keys ----

struct KeysCase {
  const char* name;
  std::vector<std::string> script;  // see play()
  LicenceTerms kept;                // the buffer's terms once the form has saved
};

void PrintTo(const KeysCase& c, std::ostream* out) {
  *out << c.name;
}

class LicenceTermsKeysTest : public LicenceTermsTest,
                             public ::testing::WithParamInterface<KeysCase> {
 protected:
  // Words name keys ("F2", "Enter", ...); "=text" retypes the field with text.
  void play(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
      if (w.starts_with("=")) {
        retype(w.substr(1));
      } else {
        script().key(w == "F2"        ? kF2
                     : w == "Enter"   ? kEnter
                     : w == "Down"    ? kDown
                     : w == "Up"      ? kUp
                     : w == "Esc"     ? kEsc
                     : w == "C-Esc"   ? kCtrlEsc
                     : w == "C-Enter" ? kCtrlEnter
                                      : (ADD_FAILURE() << w, 0));
      }
    }
  }
};

TEST_P(LicenceTermsKeysTest, WindowKeepsOrForgetsWhatWasTyped) {
  const KeysCase& c = GetParam();
  termed_items({{.item = 1, .product = "Editor"}});
  play(c.script);
  script().key(kCtrlEnter);  // the form saves
  EXPECT_TRUE(act_on(2, 1));
  EXPECT_EQ(records::ACTION, 0);
  EXPECT_EQ(records::ZEN.TERMS, c.kept);
  const auto r = stored_item(1);
  EXPECT_EQ(r->PRODUCT.trimmed(), "Editor");
  EXPECT_EQ(r->TERMS, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, LicenceTermsKeysTest,
    ::testing::Values(
        KeysCase{"EnterThroughAllFourKeeps",
                 {"F2", "=123127", "Enter", "=24", "Enter", "=150", "Enter", "=7", "Enter"},
                 {day_of(2027, 12, 31), 24, 150.0, 7}},
        KeysCase{"DownMovesOnAsEnterDoes",
                 {"F2", "=123127", "Down", "=24", "Down", "=150.25", "Down", "=7", "Down"},
                 {day_of(2027, 12, 31), 24, 150.25, 7}},
        // A two-digit year lies in the window of the clock's year (2026: 1947..2046).
        KeysCase{"TwoDigitYearsAsOnTheForm",
                 {"F2", "=010147", "C-Enter"},
                 {day_of(1947, 1, 1), 12, 99.5, 3}},
        // Up takes the field's change back, as on the form; on Expires it stays there.
        KeysCase{"UpGoesBackAndStaysOnTheFirst",
                 {"F2", "Down", "=36", "Up", "Up", "=010130", "C-Enter"},
                 {day_of(2030, 1, 1), 12, 99.5, 3}},
        KeysCase{"CtrlEnterKeepsFromAnyValue",
                 {"F2", "Down", "Down", "=0", "C-Enter"},
                 {kEarlier.EXPIRES, 12, 0.0, 3}},
        KeysCase{"CtrlEnterKeepsTheFieldItIsPressedIn",
                 {"F2", "Down", "Down", "Down", "=999", "C-Enter"},
                 {kEarlier.EXPIRES, 12, 99.5, 999}},
        KeysCase{"EmptiedValuesAreNoTerms",
                 {"F2", "=", "Down", "=", "Down", "=", "Down", "=", "Enter"},
                 {}},
        KeysCase{"EscForgetsTheVisit", {"F2", "=010130", "Enter", "=6", "Esc"}, kEarlier},
        KeysCase{"CtrlEscForgetsTheVisit", {"F2", "=010130", "Enter", "=6", "C-Esc"}, kEarlier},
        // Esc forgets only its own visit, not what an earlier one kept.
        KeysCase{"EscForgetsOnlyItsOwnVisit",
                 {"F2", "Down", "=6", "C-Enter", "F2", "=010130", "Down", "=48", "Esc"},
                 {kEarlier.EXPIRES, 6, 99.5, 3}},
        KeysCase{"SecondVisitEditsTheKeptTerms",
                 {"F2", "Down", "=6", "C-Enter", "F2", "Down", "Down", "Down", "=4", "Enter"},
                 {kEarlier.EXPIRES, 6, 99.5, 4}}));

TEST_F(LicenceTermsTest, VisitAfterEscShowsTheTermsKeptBefore) {
  termed_items({{.item = 1, .product = "Editor"}});
  script().key(kF2).key(kDown);
  retype("6");
  script().key(kCtrlEnter).key(kF2);
  retype("010130");
  script().key(kDown);
  retype("48");
  script().keys({kEsc, kF2});
  EXPECT_FALSE(act_on(2, 1));
  EXPECT_TRUE(shows(shown(), 10, 42, " 6/30/25"));
  EXPECT_TRUE(shows(shown(), 11, 42, "  6"));
  EXPECT_TRUE(selected(10, 42, 8));
}

// A date that does not exist is refused by Enter, Down and Ctrl-Enter alike: a beep,
// the typed text stays for mending with the cursor in it, and nothing is kept.
TEST_F(LicenceTermsTest, DateThatDoesNotExistIsRefused) {
  termed_items({{.item = 1, .product = "Editor"}});
  for (const int key : {kEnter, kDown, kCtrlEnter}) {
    script().key(kF2);
    retype("023027");
    script().key(key);
    const long before = beeps();
    EXPECT_FALSE(act_on(2, 1)) << key;
    EXPECT_EQ(beeps(), before + 1) << key;
    EXPECT_TRUE(selected(10, 42, 8)) << key;
    EXPECT_TRUE(shows(shown(), 10, 42, "02/30/27")) << key;
    EXPECT_TRUE(shows(shown(), 8, 32, " Licence Terms ")) << key;  // still open
    EXPECT_EQ(records::ZEN.TERMS, kEarlier) << key;
  }
  // Mended there, it is kept.
  script().key(kF2);
  retype("023027");
  script().key(kCtrlEnter);
  retype("022827");
  script().keys({kCtrlEnter, kCtrlEnter});
  EXPECT_TRUE(act_on(2, 1));
  EXPECT_EQ(records::ZEN.TERMS.EXPIRES, day_of(2027, 2, 28));
}

// ---- On the form ----

// Wherever F2 is pressed and however the window closes, the form beneath comes back
// cell for cell, cursor included.
TEST_F(LicenceTermsTest, FormBeneathIsRestoredExactly) {
  struct Case {
    int downs;  // Down presses from Product Name before F2
    std::vector<int> window_keys;
  };
  for (const Case& c : {Case{0, {kEsc}}, Case{6, {kCtrlEsc}}, Case{12, {kCtrlEnter}},
                        Case{15, {kDown, kDown, kDown, kEnter}}, Case{11, {kDown, kUp, kEsc}}}) {
    termed_items({{.item = 1, .product = "Editor", .notes = "First note", .users = 5}});
    for (int i = 0; i < c.downs; ++i) script().key(kDown);
    EXPECT_FALSE(act_on(2, 1));
    const terminal::CellScreen before = shown();

    for (int i = 0; i < c.downs; ++i) script().key(kDown);
    script().key(kF2);
    for (const int key : c.window_keys) script().key(key);
    EXPECT_FALSE(act_on(2, 1));
    EXPECT_TRUE(shown() == before) << c.downs;
    EXPECT_FALSE(shows_anywhere("Licence Terms")) << c.downs;
  }
}

TEST_F(LicenceTermsTest, FormSavesTheTermsWithTheItemAndWhatItWasTyped) {
  termed_items({{.item = 1, .product = "Editor"}});
  retype("Renamed");
  script().key(kDown).key(kF2);
  retype("063027");
  script().key(kCtrlEnter).type("SN-9").key(kCtrlEnter);
  EXPECT_TRUE(act_on(2, 1));
  EXPECT_EQ(records::ZEN.TERMS.EXPIRES, day_of(2027, 6, 30));
  const auto r = stored_item(1);
  EXPECT_EQ(r->PRODUCT.trimmed(), "Renamed");
  EXPECT_EQ(r->SERIAL.trimmed(), "SN-9");  // the cursor came back to Serial No
  EXPECT_EQ(r->TERMS.EXPIRES, day_of(2027, 6, 30));
  EXPECT_EQ(r->TERMS.TERM_MONTHS, kEarlier.TERM_MONTHS);
}

// A refused save's message stays until a field of the form completes: a visit to the
// window is not one.
TEST_F(LicenceTermsTest, VisitLeavesTheFormsMessageAsItWas) {
  items({{.item = 5, .product = "Old"}});
  script().type("New").key(kCtrlEnter).keys({kF2, kEsc});
  EXPECT_EQ(run([] {
              records::ZENTORY_FILE().clear();
              records::ZEN.ITEM = 5;
              records::ACTION = 1;
              UPD_ZENTORY();
            }),
            runtime::kExitScriptEnded);
  EXPECT_TRUE(shows(shown(), 3, 26, data::centre("CREATES DUPLICATE KEY", 30)));
  EXPECT_FALSE(shows_anywhere("Licence Terms"));
}

TEST_F(LicenceTermsTest, CancellingTheFormForgetsTheTermsTyped) {
  termed_items({{.item = 1, .product = "Editor"}});
  // Esc on an untouched Product Name, or Ctrl-Esc anywhere.
  for (const int key : {kEsc, kCtrlEsc}) {
    script().key(kF2);
    retype("010130");
    script().key(kEnter);
    retype("6");
    script().keys({kCtrlEnter, key});
    EXPECT_TRUE(act_on(2, 1)) << key;
    EXPECT_EQ(records::ACTION, 2) << key;
    EXPECT_EQ(records::ZEN.TERMS, kEarlier) << key;
    EXPECT_EQ(stored_item(1)->TERMS, kEarlier) << key;
  }
}

TEST_F(LicenceTermsTest, F2DoesNothingInADelete) {
  termed_items({{.item = 8, .product = "Editor"}});
  script().key(kF2);
  EXPECT_FALSE(act_on(3, 8));
  EXPECT_FALSE(shows_anywhere("Licence Terms"));
  EXPECT_EQ(beeps(), 1);  // the confirmation stop's answer to any key but Enter
  EXPECT_EQ(records::ZEN.TERMS, kEarlier);

  script().keys({kF2, kEnter});
  EXPECT_TRUE(act_on(3, 8));
  EXPECT_TRUE(stored().empty());

  // The item's terms went with it: the same number added again has none.
  script().type("Editor").keys({kF2, kCtrlEnter, kCtrlEnter});
  EXPECT_TRUE(run([] {
                records::ZENTORY_FILE().clear();
                records::ZEN.ITEM = 8;
                records::ACTION = 1;
                UPD_ZENTORY();
              }) != runtime::kExitScriptEnded);
  EXPECT_TRUE(stored_item(8)->TERMS.none());
}

TEST_F(LicenceTermsTest, NewItemStartsWithNoTerms) {
  termed_items({{.item = 1, .product = "Editor"}});
  // A change that keeps terms, then Ins on the list: the new item's window is empty.
  script().key(kEnter).key(kF2);
  retype("010130");
  script().key(kEnter);
  retype("6");
  script().keys({kCtrlEnter, kCtrlEnter, kIns, kF2});
  EXPECT_EQ(run(inventory_screens::SHO_ITEM), runtime::kExitScriptEnded);
  EXPECT_TRUE(shows(shown(), 3, 26, data::centre("Record will be Added", 30)));
  EXPECT_TRUE(shows(shown(), 10, 42, "  /  /  "));
  EXPECT_TRUE(shows(shown(), 11, 42, "  0"));
  EXPECT_TRUE(records::ZEN.TERMS.none());
}

TEST_F(LicenceTermsTest, F1ShowsTheWindowsOwnTopic) {
  termed_items({{.item = 1, .product = "Editor"}});
  std::ofstream("ZENTORY.HLP") << "help\n@topic UPDATE_1 Form\nFill in the item here.\n"
                               << "@topic TERMS Terms\nWhen the licence runs out.\n";
  script().keys({kF2, kF1});
  EXPECT_FALSE(act_on(2, 1));
  EXPECT_TRUE(shows_anywhere("When the licence runs out."));
  EXPECT_FALSE(shows_anywhere("Fill in the item here."));

  // Closed, the window gives the form its own topic back.
  script().keys({kF2, kEsc, kF1});
  EXPECT_FALSE(act_on(2, 1));
  EXPECT_TRUE(shows_anywhere("Fill in the item here."));
}

}  // namespace
}  // namespace zentory::testing
