// The fields of the accept loop: their areas, whether they take input, their values,
// and how each kind takes its keys. Internal to the screen layer.
#pragma once

#include "screen_engine/open_screen.h"

namespace zentory::screens::detail {

// Where a field is on the display; for a field in a repeat group, the copy its group's
// index names (the first when the index is out of range). Menu fields: the item under
// the bar.
Rect field_area(const Field& field);

// Marker fields, menus with no items and point fields whose entries are all blank
// complete at once without reading a key.
bool takes_input(const Field& field);

// SHOW_VALUES and TAKE_VALUES for one field.
void show_value(Field& field);
void take_value(Field& field);
// An entry field left by a terminator key with a text its picture cannot read back (a
// date that does not exist): its variable still holds the value from before.
bool holds_unread_text(const Field& field);

enum class Way { kForward, kBackward };
struct Completion {
  Way way = Way::kForward;
  int key = 0;
};

// The next key for a field that takes input, after the translation table; F1 and
// Shift-F1 show the current help topic and reading goes on.
struct FieldKey {
  int key = 0;
  bool terminator = false;
};
FieldKey next_field_key(const OpenScreen& screen);

// Each field kind takes input until it completes.
Completion run_entry_field(OpenScreen& screen, Field& field);
Completion run_text_field(OpenScreen& screen, Field& field);
Completion run_menu_field(OpenScreen& screen, Field& field);
Completion run_pause_field(OpenScreen& screen, Field& field);
Completion run_point_field(OpenScreen& screen, Field& field);

// Finishing mode: the field completes as if Enter had been pressed. False when it
// refuses (a required field left blank): it flashes and then takes input.
bool finish_entry_field(OpenScreen& screen, Field& field);
bool finish_text_field(OpenScreen& screen, Field& field);
void finish_menu_field(Field& field);
void finish_point_field(Field& field);

// Point fields: whether entry n (1-based) of the group shows nothing but blanks.
bool point_entry_blank(const Field& field, int entry);
int point_entries(const Field& field);

// Shows `field` in `colour` for a moment, then in `after` (the required-field flash).
void flash(const Rect& area, Attr colour, Attr after);

}  // namespace zentory::screens::detail
