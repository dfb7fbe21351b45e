// The screen operations the procedures use, named as the procedures name them.
//
// A procedure opens its screen once with OPEN_SCREEN and keeps the returned Screen for
// as long as it runs; when the Screen goes out of scope (the procedure returns) the
// window closes and the display beneath comes back, and the caller's screen is current
// again with its fields, current field and help topic as they were. When the run
// control abandons procedures (restart, quit), screens are dropped without restoring.
//
// Every other operation works on the current (innermost open) screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen_engine/screen_definition.h"

namespace zentory::screen_engine {

class Screen {
 public:
  Screen(Screen&&) noexcept;
  Screen& operator=(Screen&&) = delete;
  Screen(const Screen&) = delete;
  ~Screen();

  // Closes the screen now (and any opened after it), restoring what it covered; the
  // caller's screen is current again. Later calls and the destructor do nothing.
  void close();

 private:
  friend Screen OPEN_SCREEN(const ScreenDefinition&);
  Screen(std::uint64_t serial, int exceptions) : serial_(serial), exceptions_(exceptions) {}
  std::uint64_t serial_;  // 0: moved from or closed
  int exceptions_;        // std::uncaught_exceptions() when opened
};

// Draws the screen (placement, the three drawing passes); current field = 1; LAST_KEY = 0;
// the screen's help topic becomes current (a screen without one keeps the topic of the
// screen it opens over). `definition` must outlive the Screen. Opening a definition
// that is already open closes that screen first; opening a full screen (rows 0) drops
// every open window without restoring what they covered.
[[nodiscard]] Screen OPEN_SCREEN(const ScreenDefinition& definition);

void HIDE_CURSOR();
void PLACE_CURSOR(int row, int col);

// Position and size of field `field` (1-based field number) on the display; for a field
// in a repeat group, of the copy its group's index variable names.
int FIELD_ROW(int field);
int FIELD_COL(int field);
int FIELD_HEIGHT(int field);
int FIELD_WIDTH(int field);
// The same for a display field or screen string, named by its element id.
struct ElementId {
  int id;
};
int FIELD_ROW(ElementId element);
int FIELD_COL(ElementId element);
int FIELD_HEIGHT(ElementId element);
int FIELD_WIDTH(ElementId element);

// Clears a rectangle (absolute rows/columns) with the current colours: the colour
// override when set, otherwise the current screen's colours as its colour areas left
// them (its base colour where it has none; light grey on black when no screen is
// open), so a cleared list slot keeps its panel's colour. Without arguments: the
// whole display.
void BLANK_AREA(int row, int col, int rows, int cols);
void BLANK_AREA();
// Moves the rectangle's contents up n lines (n < 0: down), blanking freed lines.
void SCROLL_AREA(int row, int col, int rows, int cols, int n);
// Writes a text at an absolute position in the current colours (as BLANK_AREA).
void SHOW(int row, int col, std::string_view text);
void BEEP();

// Display fields and screen strings, assigned like variables by their element id. For an
// element in a repeat group, the copy the group's index names.
void SET_DISPLAY(int id, double value);           // through the field's picture
void SET_DISPLAY_TEXT(int id, std::string_view);  // screen strings (and text pictures)
std::string DISPLAY_TEXT(int id);                 // the characters shown

// ---- Input (the accept loop). ----
// Runs the fields from the current one until one completes forward. With no screen
// open it shows the stop prompt with "NO OPEN SCREEN"; continuing returns with
// COMPLETED_FIELD 0.
void ACCEPT();
int COMPLETED_FIELD();
int LAST_KEY();
int CHOSEN_ENTRY();
// Absolute: the next ACCEPT starts at field n (0 and below are taken as the relative
// steps below, since no field has such a number).
void GO_TO_FIELD(int field);
// Relative to the field that just completed: 0 re-selects it (ending finishing mode),
// -1 the one before, +1 the one after.
struct FieldStep {
  int by;
};
inline constexpr FieldStep kThisField{0}, kPreviousField{-1}, kNextField{+1};
void GO_TO_FIELD(FieldStep step);
// The field the next ACCEPT will start at.
int NEXT_FIELD();
void FINISH_FIELDS();
// Empties the terminator set / adds a key or a range of keys (up to 16 ranges).
void TERMINATOR_KEYS();
void TERMINATOR_KEYS(int key);
void TERMINATOR_KEYS(int first, int last);
// From now on key `from` reaches the fields as `to`; from == to removes the mapping.
void MAP_KEY(int from, int to);
void MAP_KEY();  // empties the table
// Copies the variables of entry and text fields onto the screen through their pictures
// (all fields, or fields first..last).
void SHOW_VALUES();
void SHOW_VALUES(int first, int last);
// Copies what entry and text fields show into their variables, and a menu's
// highlighted item into its variable. A field that has shown no value yet (never
// shown, reached or typed in) leaves its variable alone.
void TAKE_VALUES();
void TAKE_VALUES(int first, int last);
// The code of the key waiting to be read (translated), 0 when none; not consumed.
int KEY_WAITING();
// Waits up to `hundredths` for a key; the code of the waiting key or 0. Not consumed.
int WAIT_KEY(int hundredths);
// Reads one key (translated); it becomes LAST_KEY.
int READ_KEY();
// Puts keys that were read from the backend while the program waited for something
// else (untranslated codes, oldest first) back in front of the keyboard: the next
// reads, waits and Ctrl-Break checks get them first, as if they had just been typed.
void RETURN_KEYS(const std::vector<int>& keys);

// Puts the screen layer's program-wide state back to the start of a run: no open
// screens (dropped without restoring), empty key translation table and terminator
// set, LAST_KEY and CHOSEN_ENTRY 0, overwrite typing. For tests.
void reset_screen_layer();

}  // namespace zentory::screen_engine
