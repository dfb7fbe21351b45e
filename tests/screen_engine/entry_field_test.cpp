// Entry and text fields: editing keys, typing modes, pictures and options.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/calendar.h"
#include "data/fixed_text.h"
#include "data/picture.h"
#include "platform/runtime/run_control.h"
#include "screen_engine/open_screens/line_editor.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;
using testing::coloured;
using testing::shows;
using testing::text_picture;

// Tests field editing at two levels. The first feeds key codes straight to a LineEditor and
// compares the text and the number of refused keys. The second opens a whole form, lets scripted
// keys reach ACCEPT, and then checks the bound variable, the field that completed, the beeps and
// the recorded frames. The form writes into the test's own variables, so they must outlive the
// run, and the script must hold its keys before run() starts. The expected values rest on fixed
// field numbers, because a marker stands before and after the fields of each form.
std::int32_t day_of(int year, int month, int day) {
  return data::day_number({year, month, day});
}

// The line editor alone: one body over a table of key sequences.
struct EditCase {
  const char* name;
  // The length of this text is also the width of the field: "ab" has room for two characters, so a
  // third one typed is refused.
  const char* start;
  // The mode before the first key; an Ins among the keys switches it.
  bool insert;
  std::vector<int> keys;
  const char* want;
  int want_refusals;
};

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, KeysGiveTheText) {
  const EditCase& c = GetParam();
  open_screens::LineEditor editor{std::string(c.start)};
  // A local copy, because Ins changes the mode through apply() and the keys after it must see the
  // change. With "abcdef  ", Ins and 'X' give "Xabcdef ", then Ins and 'Y' overwrite the 'a',
  // giving "XYbcdef ".
  bool insert = c.insert;
  int refusals = 0;
  for (const int key : c.keys) {
    if (editor.apply(key, insert) == open_screens::LineEditor::Result::kRefused) ++refusals;
  }
  EXPECT_EQ(editor.text(), c.want);
  EXPECT_EQ(refusals, c.want_refusals);
}

// Inserting pushes the text into the trailing blanks, so it is refused once the last position is
// taken, as in "abcdefgh". End goes just after the last letter. Tab moves the cursor without
// changing the text: from position 1 to 9 in sixteen blanks, but in ten blanks the second Tab
// stops at position 10. After 'x' and 'y' fill "ab" the cursor is past the end, and Left from
// there goes to position 1, so 'q' gives "qy".
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(
        EditCase{"overwrite", "abcdef  ", false, {'X', 'Y'}, "XYcdef  ", 0},
        EditCase{"insert", "abcdef  ", true, {'X', 'Y'}, "XYabcdef", 0},
        EditCase{"insert_refused_when_full", "abcdefgh", true, {'X'}, "abcdefgh", 1},
        EditCase{"ins_toggles", "abcdef  ", false, {kIns, 'X', kIns, 'Y'}, "XYbcdef ", 0},
        EditCase{"end_then_type", "abc     ", false, {kEnd, 'd'}, "abcd    ", 0},
        EditCase{"backspace", "abcdef  ", false, {kEnd, kBackspace, kBackspace}, "abcd    ", 0},
        EditCase{"del", "abcdef  ", false, {kRight, kDel}, "acdef   ", 0},
        EditCase{"ctrl_home_clears", "abcdef  ", false, {kEnd, kCtrlHome, 'z'}, "z       ", 0},
        EditCase{
            "ctrl_end_clears_to_end", "abcdef  ", false, {kRight, kRight, kCtrlEnd}, "ab      ", 0},
        EditCase{"words_right",
                 "one two three   ",
                 false,
                 {kCtrlRight, kCtrlRight, 'X'},
                 "one two Xhree   ",
                 0},
        EditCase{
            "words_left", "one two three   ", false, {kEnd, kCtrlLeft, 'X'}, "one two Xhree   ", 0},
        EditCase{"tab_to_next_eighth_column",
                 "                ",
                 false,
                 {kTab, 'X'},
                 "        X       ",
                 0},
        EditCase{"tab_stops_at_the_last_position",
                 "          ",
                 false,
                 {kTab, kTab, 'X'},
                 "         X",
                 0},
        EditCase{"typing_past_the_end", "ab", false, {'x', 'y', 'z'}, "xy", 1},
        EditCase{"left_from_past_the_end", "ab", false, {'x', 'y', kLeft, 'q'}, "qy", 0},
        EditCase{"home", "abc ", false, {kEnd, kHome, 'Z'}, "Zbc ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixture for fields on a real form. Most tests describe one field with form() and run it with
// edit(); those with several fields, or with settings to make on the open screen, call run()
// themselves.
class EntryField : public testing::ScreenTest {
 protected:
  // The leading marker is field 1, so the first field passed in is number 2. Going back from it
  // ends on field 1, which is how the tests recognise backing out. A test that does not call
  // GO_TO_FIELD needs one extra ACCEPT to get past this marker.
  static ScreenDefinition form(std::vector<Element> fields) {
    ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
    s.elements = {marker(1, 1)};
    for (auto& f : fields) s.elements.push_back(std::move(f));
    s.elements.push_back(marker(24, 1));
    return s;
  }
  // Runs the form's second field once with `keys` (after SHOW_VALUES); returns what
  // ended the ACCEPT.
  std::pair<int, int> edit(const ScreenDefinition& s, std::initializer_list<int> keys) {
    script().keys(keys);
    // Values that match no expected result, so a run that ends before ACCEPT returns fails the
    // comparison.
    std::pair<int, int> out{-1, -1};
    run([&] {
      Screen screen = OPEN_SCREEN(s);
      SHOW_VALUES();
      GO_TO_FIELD(2);
      ACCEPT();
      // Both are read, and the display copied, while the screen is still open, since it closes
      // when the lambda ends.
      out = {COMPLETED_FIELD(), LAST_KEY()};
      after_ = runtime::display();
    });
    return out;
  }
  // The display when the field had completed, before the screen closed.
  const CellScreen& after() const { return after_; }
  CellScreen after_;
};

TEST_F(EntryField, TextIsStoredOnEnterAndShownInItsColours) {
  data::FixedText<8> v{"abc"};
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey, kYellowOnBlack)});
  EXPECT_EQ(edit(s, {kEnd, 'd', kEnter}), (std::pair{2, kEnter}));
  EXPECT_EQ(v.str(), "abcd    ");
  // While the cursor was in the field it had its selected colour and the cursor.
  const CellScreen& waiting = script().frames().back();
  EXPECT_TRUE(coloured(waiting, 5, 10, 8, kYellowOnBlack));
  // The field starts at column 10 and the cursor stands after the four letters of "abcd", so its
  // column is 10 + 4 = 14.
  EXPECT_EQ(waiting.cursor, (Cursor{5, 14, true, CursorShape::kOverwrite}));
  EXPECT_TRUE(coloured(after(), 5, 10, 8, kBlackOnLightGrey));
  EXPECT_TRUE(shows(after(), 5, 10, "abcd    "));
}

// The typing is stored as with Enter, but LAST_KEY tells the two apart.
TEST_F(EntryField, DownCompletesForwardLikeEnter) {
  data::FixedText<8> v;
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey)});
  EXPECT_EQ(edit(s, {'q', kDown}), (std::pair{2, kDown}));
  EXPECT_EQ(v.trimmed(), "q");
}

// The first Esc only undoes the typing and stays in the field; the second finds nothing to undo
// and goes back to the marker, field 1.
TEST_F(EntryField, EscPutsTheTextBackThenBacksOut) {
  data::FixedText<8> v{"abc"};
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey)});
  EXPECT_EQ(edit(s, {'x', 'y', kEsc, kEsc}), (std::pair{1, kEsc}));
  EXPECT_EQ(v.trimmed(), "abc");
}

// If Esc left the 'x' in place, End and 'd' would give "xbcd" instead of "abcd".
TEST_F(EntryField, EscAfterTypingStaysInTheField) {
  data::FixedText<8> v{"abc"};
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey)});
  EXPECT_EQ(edit(s, {'x', kEsc, kEnd, 'd', kEnter}), (std::pair{2, kEnter}));
  EXPECT_EQ(v.trimmed(), "abcd");
}

// Unlike Esc, a single Up both drops the typing and leaves. The old text must also be back on the
// display, not just in the variable.
TEST_F(EntryField, UpDiscardsTheTypingAndGoesBack) {
  data::FixedText<8> v{"abc"};
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey)});
  EXPECT_EQ(edit(s, {'x', kUp}), (std::pair{1, kUp}));
  EXPECT_EQ(v.trimmed(), "abc");
  EXPECT_TRUE(shows(after(), 5, 10, "abc     "));
}

// The first Enter meets an empty field and does not complete it, so the same ACCEPT goes on to
// take the 'a' and the second Enter.
TEST_F(EntryField, RequiredFieldFlashesAndKeepsTheCursor) {
  data::FixedText<8> v;
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey, kYellowOnBlack,
                             FieldOptions{.required = true})});
  EXPECT_EQ(edit(s, {kEnter, 'a', kEnter}), (std::pair{2, kEnter}));
  EXPECT_EQ(v.trimmed(), "a");
  // The flash is passing, so the frames recorded during the run are searched rather than the final
  // display.
  bool flashed = false;
  for (const auto& frame : script().frames()) {
    if (frame.at(5, 10).attr == swapped(kYellowOnBlack)) flashed = true;
  }
  EXPECT_TRUE(flashed);
}

// The field is empty and required, so Enter would be held back here; a key named in
// TERMINATOR_KEYS ends the ACCEPT all the same. It is set on the open screen before ACCEPT, which
// is why edit() is not used.
TEST_F(EntryField, TerminatorSkipsTheRequiredCheck) {
  data::FixedText<8> v;
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey, kYellowOnBlack,
                             FieldOptions{.required = true})});
  script().key(kCtrlEsc);
  int key = 0;
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    TERMINATOR_KEYS(kCtrlEsc);
    GO_TO_FIELD(2);
    ACCEPT();
    key = LAST_KEY();
  });
  EXPECT_EQ(key, kCtrlEsc);
}

TEST_F(EntryField, LeftJustifyAndUpperCase) {
  data::FixedText<8> company;
  data::FixedText<2> state;
  const auto s = form({entry(5, 10, text_picture<8>(), company, kBlackOnLightGrey, kSwapColours,
                             FieldOptions{.left_justify = true}),
                       entry(6, 10, text_picture<2>(), state, kBlackOnLightGrey, kSwapColours,
                             FieldOptions{.upper_case = true})});
  // The two leading blanks are removed when the field completes, and the lower-case 'b' stays
  // because only the second field converts to capitals.
  script().keys({' ', ' ', 'A', 'b', kEnter, 'n', 'y', kEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    ACCEPT();
    ACCEPT();
    ACCEPT();
  });
  EXPECT_EQ(company.str(), "Ab      ");
  EXPECT_EQ(state.str(), "NY");
}

// Typing 'x' at the start of "ab  " gives "xab " when inserting and "xb  " when overwriting, so
// the stored text reveals the mode.
TEST_F(EntryField, InsertAndOverwriteOptionsSetTheTypingMode) {
  data::FixedText<4> a{"ab"};
  data::FixedText<4> b{"ab"};
  data::FixedText<4> c{"ab"};
  const auto s = form({entry(5, 10, text_picture<4>(), a, kBlackOnLightGrey, kSwapColours,
                             FieldOptions{.insert_mode = true}),
                       entry(6, 10, text_picture<4>(), b, kBlackOnLightGrey),
                       entry(7, 10, text_picture<4>(), c, kBlackOnLightGrey, kSwapColours,
                             FieldOptions{.overwrite_mode = true})});
  script().keys({'x', kEnter, 'x', kEnter, 'x', kEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    // Four rounds: the marker and then the three fields.
    for (int i = 0; i < 4; ++i) ACCEPT();
  });
  EXPECT_EQ(a.str(), "xab ");
  EXPECT_EQ(b.str(), "xab ");  // the mode stays from the field before
  EXPECT_EQ(c.str(), "xb  ");
}

// The typing mode shows in the cursor's shape, in entry and text fields alike, from the
// field's option and after each Ins.
TEST_F(EntryField, TheCursorsShapeFollowsTheTypingMode) {
  data::FixedText<4> a{"ab"};
  data::FixedText<8> notes;
  const auto s = form({entry(5, 10, text_picture<4>(), a, kBlackOnLightGrey, kSwapColours,
                             FieldOptions{.insert_mode = true}),
                       text_field(20, 6, 2, 4, notes, kBlackOnLightGrey)});
  // In the first field Ins turns inserting off and Enter completes it. In the two-line text field
  // Ins turns it on again, the first Enter moves from row 20 to row 21, and the second completes
  // the field.
  script().keys({kIns, kEnter, kIns, kEnter, kEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    ACCEPT();
    ACCEPT();
    ACCEPT();
  });
  // The shapes the cursor had, one entry for each run of frames with the same.
  std::vector<std::pair<int, CursorShape>> shapes;
  for (const CellScreen& f : script().frames()) {
    // A hidden cursor has no visible shape, so such frames are left out of the comparison.
    if (!f.cursor.visible) continue;
    const std::pair<int, CursorShape> now{f.cursor.row, f.cursor.shape};
    if (shapes.empty() || shapes.back() != now) shapes.push_back(now);
  }
  EXPECT_EQ(shapes, (std::vector<std::pair<int, CursorShape>>{{5, CursorShape::kInsert},
                                                              {5, CursorShape::kOverwrite},
                                                              {20, CursorShape::kOverwrite},
                                                              {20, CursorShape::kInsert},
                                                              {21, CursorShape::kInsert}}));
}

// Ctrl-Home first removes the 42 on show, so the typed digits stand alone. On completion the 12 is
// shown right-aligned in the four positions of the picture.
TEST_F(EntryField, NumericFieldTakesTheNumberAsTyped) {
  std::int16_t ext = 42;
  const auto s = form({entry(7, 38, data::pictures::item_number(), &ext, kBlackOnLightGrey,
                             kYellowOnBlack, FieldOptions{.insert_mode = true})});
  EXPECT_EQ(edit(s, {kCtrlHome, '1', '2', kEnter}).second, kEnter);
  EXPECT_EQ(ext, 12);
  EXPECT_TRUE(shows(after(), 7, 38, "  12"));
}

// The picture holds six integer digits and two decimals. The keys 1 to 6 are taken and the 7 is
// refused; then ".5" is taken, the second point refused, the 0 taken as second decimal, and the 9
// and the 'a' refused. That makes four beeps and 123456.50, with the comma added by the picture.
TEST_F(EntryField, NumericFieldRefusesWhatThePictureCannotHold) {
  double cost = 0;
  const auto s = form({entry(14, 69, data::pictures::money(), &cost, kBlackOnLightGrey)});
  const long before = beeps();
  // 7 integer digits, a second point, a third decimal and a letter are refused.
  edit(s, {'1', '2', '3', '4', '5', '6', '7', '.', '5', '.', '0', '9', 'a', kEnter});
  EXPECT_EQ(beeps(), before + 4);
  EXPECT_DOUBLE_EQ(cost, 123456.50);
  EXPECT_TRUE(shows(after(), 14, 69, "123,456.50"));
}

// A zero is not shown as a digit, so the 5 typed in insert mode is the whole number.
TEST_F(EntryField, NumericFieldStartsEmptyForZeroAndKeepsAnUnchangedValue) {
  std::uint8_t users = 0;
  const auto s = form({entry(7, 64, data::pictures::small_count(), &users, kBlackOnLightGrey,
                             kSwapColours, FieldOptions{.insert_mode = true})});
  edit(s, {'5', kEnter});
  EXPECT_EQ(users, 5);
  double cost = 1000000.0;  // more than the picture shows
  const auto t = form({entry(14, 69, data::pictures::money(), &cost, kBlackOnLightGrey)});
  // The value has seven integer digits and the picture six, so storing what is displayed would
  // damage it. Enter without typing must leave the variable alone.
  edit(t, {kEnter});
  EXPECT_DOUBLE_EQ(cost, 1000000.0);
}

// The picture accepts three digits but the variable holds at most 255. The result is held at that
// limit; plain wrapping would give 300 - 256 = 44, which looks like a valid entry.
TEST_F(EntryField, OneByteNumberTooLargeStaysTooLarge) {
  std::uint8_t users = 0;
  const auto s = form({entry(7, 64, data::pictures::small_count(), &users, kBlackOnLightGrey)});
  edit(s, {'3', '0', '0', kEnter});
  EXPECT_EQ(users, 255);
}

// Six digits are enough, because the typing passes over the slashes. On completion the leading
// zero of the month is shown as a blank.
TEST_F(EntryField, DateFieldTypesOverTheDigitPositions) {
  std::int32_t day = 0;
  const auto s = form({entry(14, 22, data::pictures::short_date_blank(), &day, kBlackOnLightGrey)});
  edit(s, {'0', '1', '0', '5', '9', '3', kEnter});
  EXPECT_EQ(day, 70135);  // January 5, 1993
  EXPECT_TRUE(shows(after(), 14, 22, " 1/05/93"));
  // While typing the blank date showed its slashes.
  EXPECT_TRUE(shows(script().frames().front(), 14, 22, "  /  /  "));
}

// 1997 is not a leap year, so the first Enter beeps and keeps the cursor in the field. The empty
// field is then accepted and stored as 0, which this picture shows as blanks.
TEST_F(EntryField, DateThatDoesNotExistIsRefused) {
  std::int32_t day = 0;
  const auto s = form({entry(14, 22, data::pictures::short_date_blank(), &day, kBlackOnLightGrey)});
  const long before = beeps();
  // February 29, 1997 is refused; the user clears the field and leaves it empty.
  edit(s, {'0', '2', '2', '9', '9', '7', kEnter, kCtrlHome, kEnter});
  EXPECT_EQ(beeps(), before + 1);
  EXPECT_EQ(day, 0);
  EXPECT_TRUE(shows(after(), 14, 22, "        "));
}

// The two-digit year typed is placed by the window of the clock's year alone, never by
// the date it replaces; an untouched date keeps its century.
TEST_F(EntryField, TwoDigitYearLiesInTheWindowOfTheClocksYear) {
  // The window runs from 79 years before the clock's year to 20 after it. For 2026 that is 1947 to
  // 2046, so 46 gives 2046 and 47 gives 1947; for 1990, 10 gives 2010 and 11 gives 1911. Four
  // times Right passes the month and day digits, so '9' and '8' replace only the year. February 29
  // with 00 must fall in 2000, as 1900 had no such day. The 1850 case types nothing: read again,
  // its 50 would become 1950.
  struct Case {
    int clock_year;
    std::int32_t stored;
    std::vector<int> keys;
    std::int32_t expected;
  } cases[] = {
      {2026,
       day_of(2099, 12, 31),
       {kRight, kRight, kRight, kRight, '9', '8'},
       day_of(1998, 12, 31)},
      {2085,
       day_of(2099, 12, 31),
       {kRight, kRight, kRight, kRight, '9', '8'},
       day_of(2098, 12, 31)},
      {2026, 0, {'0', '2', '2', '9', '0', '0'}, day_of(2000, 2, 29)},
      {2026, 0, {'1', '2', '2', '1', '4', '6'}, day_of(2046, 12, 21)},
      {2026, 0, {'0', '1', '0', '1', '4', '7'}, day_of(1947, 1, 1)},
      {1990, 0, {'0', '1', '0', '1', '1', '0'}, day_of(2010, 1, 1)},
      {1990, 0, {'0', '1', '0', '1', '1', '1'}, day_of(1911, 1, 1)},
      {2026, day_of(1850, 7, 4), {}, day_of(1850, 7, 4)},
  };
  for (const Case& c : cases) {
    std::int32_t day = c.stored;
    // The clock is set before the run, since it decides the century of the year typed.
    script().set_clock(day_of(c.clock_year, 6, 1), 1);
    // Built anew in each round, because the entry points at this round's `day`.
    const auto s =
        form({entry(14, 22, data::pictures::short_date_blank(), &day, kBlackOnLightGrey)});
    const long before = beeps();
    // These go into the script ahead of the Enter that edit() adds.
    for (int key : c.keys) script().key(key);
    edit(s, {kEnter});
    EXPECT_EQ(beeps(), before) << c.clock_year << " " << c.expected;
    EXPECT_EQ(day, c.expected) << c.clock_year << " " << c.expected;
  }
}

// A field whose picture shows no sign refuses a minus with a beep: the display could
// not show it, and the number would be stored without it.
TEST_F(EntryField, MinusIsRefusedWhereThePictureShowsNoSign) {
  double cost = 0;
  std::int16_t ext = 0;
  std::uint8_t users = 0;
  const auto s = form({entry(14, 69, data::pictures::money(), &cost, kBlackOnLightGrey),
                       entry(7, 38, data::pictures::item_number(), &ext, kBlackOnLightGrey),
                       entry(7, 64, data::pictures::small_count(), &users, kBlackOnLightGrey)});
  // The minus is tried before the digits in two fields and after a digit in the third. Each is
  // refused once, and the digits around it still make the number.
  script().keys({'-', '5', kEnter, '-', '1', '2', kEnter, '1', '-', kEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    GO_TO_FIELD(2);
    for (int i = 0; i < 3; ++i) ACCEPT();
  });
  EXPECT_EQ(beeps(), 3);
  EXPECT_EQ(cost, 5.0);
  EXPECT_EQ(ext, 12);
  EXPECT_EQ(users, 1);
}

// The refused letter changes nothing, so Enter leaves the stored day as it was.
TEST_F(EntryField, DateFieldRefusesLetters) {
  std::int32_t day = 70194;
  const auto s = form({entry(14, 22, data::pictures::short_date(), &day, kBlackOnLightGrey)});
  const long before = beeps();
  edit(s, {'x', kEnter});
  EXPECT_EQ(beeps(), before + 1);
  EXPECT_EQ(day, 70194);
}

// Only digits are typed. The telephone number is stored as a plain number and its brackets and
// hyphen exist on the display alone, while the zip text keeps its hyphen in the variable. The four
// zip positions left untyped are stored as zeros.
TEST_F(EntryField, PatternFieldsKeepTheirLiterals) {
  double phone = 0;
  data::FixedText<10> zip;
  const auto s = form({entry(7, 19, data::pictures::telephone(), &phone, kBlackOnLightGrey,
                             kSwapColours, FieldOptions{.number_lock = true}),
                       entry(16, 53, data::pictures::zip(), zip, kBlackOnLightGrey)});
  script().keys(
      {'2', '1', '2', '5', '5', '5', '1', '2', '3', '4', kEnter, '1', '2', '3', '4', '5', kEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    ACCEPT();
    ACCEPT();
    ACCEPT();
    after_ = runtime::display();
  });
  EXPECT_DOUBLE_EQ(phone, 2125551234.0);
  EXPECT_TRUE(shows(after(), 7, 19, "(212)555-1234"));
  EXPECT_EQ(zip.str(), "12345-0000");
}

// Without SHOW_VALUES the field never displayed "keep", so taking its contents would overwrite the
// variable with blanks.
TEST_F(EntryField, TakeValuesLeavesFieldsThatNeverShowedAValue) {
  data::FixedText<8> v{"keep"};
  const auto s = form({entry(5, 10, text_picture<8>(), v, kBlackOnLightGrey)});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    TAKE_VALUES();
  });
  EXPECT_EQ(v.trimmed(), "keep");
}

// Three rows of four make the twelve characters of the variable, joined without separators: "ab
// ", "cdeZ" and "g   ".
TEST_F(EntryField, TextFieldMovesByLinesAndStoresRowByRow) {
  data::FixedText<12> notes;
  const auto s = form({text_field(20, 6, 3, 4, notes, kBlackOnLightGrey)});
  script().keys({'a', 'b', kEnter, 'c', 'd', 'e', 'f', 'g', kUp, kEnd, 'Z', kDown, kDown, kEnter});
  run([&] {
    Screen screen = OPEN_SCREEN(s);
    SHOW_VALUES();
    ACCEPT();
    ACCEPT();
    after_ = runtime::display();
  });
  // "cdef" filled line 2 and 'g' ran on to line 3; Up went back to line 2 and End
  // put the cursor on its last position, where 'Z' overwrote 'f'.
  EXPECT_EQ(notes.str(), "ab  cdeZg   ");
  EXPECT_TRUE(shows(after(), 21, 6, "cdeZ"));
}

// Up on the first line goes back keeping the typing; Esc puts the text back first.
TEST_F(EntryField, TextFieldUpOnTheFirstLineGoesBackKeepingTheTyping) {
  // Each call starts from a fresh "old" over two rows of four and expects to end on the marker
  // through Up. An entry field would drop the typing here.
  const auto leave = [this](std::initializer_list<int> keys) {
    data::FixedText<8> notes{"old"};
    const auto s = form({text_field(20, 6, 2, 4, notes, kBlackOnLightGrey)});
    EXPECT_EQ(edit(s, keys), (std::pair{1, kUp}));
    return std::string(notes.trimmed());
  };
  EXPECT_EQ(leave({'x', kUp}), "xld");  // typed over the first letter
  // Down puts the cursor on the second row, so 'y' is stored as the fifth character, after "old"
  // and its blank. The first Up returns to the first row and the second leaves the field.
  EXPECT_EQ(leave({kDown, 'y', kUp, kUp}), "old y");
  EXPECT_EQ(leave({kDown, 'y', kEsc, kUp}), "old");  // Esc also goes to the first line
}

}  // namespace
}  // namespace zentory::screen_engine
