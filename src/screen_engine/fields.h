// The fields of the accept loop: their areas, whether they take input, their values,
// and how each kind takes its keys. Internal to the screen layer.
//
// Each field kind's behaviour is one table, filled in that kind's own file
// (entry_field.cpp, marker_field.cpp, menu_field.cpp, pause_field.cpp, point_field.cpp,
// text_field.cpp); a new kind is one file and one entry in field_kind().
#pragma once

#include "screen_engine/open_screens/open_screen.h"

namespace zentory::screen_engine::detail {

enum class Way { kForward, kBackward };
struct Completion {
  Way way = Way::kForward;
  int key = 0;
};

struct FieldKind {
  // Where the field is on the display; for a field in a repeat group, the copy its
  // group's index names (the first when the index is out of range).
  open_screens::Rect (*area)(const open_screens::Field&);
  // False: the field completes at once without reading a key.
  bool (*takes_input)(const open_screens::Field&);
  // SHOW_VALUES and TAKE_VALUES for one field.
  void (*show)(open_screens::Field&);
  void (*take)(open_screens::Field&);
  // Takes input until the field completes.
  Completion (*run)(open_screens::OpenScreen&, open_screens::Field&);
  // Finishing mode: the field completes as if Enter had been pressed. False when it
  // refuses (a required field left blank): it flashes and then takes input.
  bool (*finish)(open_screens::OpenScreen&, open_screens::Field&);
  // When the screen is drawn: the field's starting state and what it paints.
  void (*draw)(open_screens::Field&);
  // Left by a terminator key with a text that cannot be read back (a date that does not
  // exist): its variable still holds the value from before.
  bool (*holds_unread_text)(const open_screens::Field&);
};

extern const FieldKind kEntryFieldKind;
extern const FieldKind kMarkerFieldKind;
extern const FieldKind kMenuFieldKind;
extern const FieldKind kPauseFieldKind;
extern const FieldKind kPointFieldKind;
extern const FieldKind kTextFieldKind;

// The behaviour of an element kind that is a field; null for every other element.
const FieldKind* field_kind(ElementKind kind);
const FieldKind& field_kind(const open_screens::Field& field);

// The table's entries, for the accept loop and the screen's queries.
open_screens::Rect field_area(const open_screens::Field& field);
bool takes_input(const open_screens::Field& field);
void show_value(open_screens::Field& field);
void take_value(open_screens::Field& field);
bool holds_unread_text(const open_screens::Field& field);

// Shared by the kinds' tables.
const open_screens::Copy& field_copy(const open_screens::Field& field);  // the copy the area is on
open_screens::Rect line_area(const open_screens::Field& field);   // one row of the element's width
open_screens::Rect block_area(const open_screens::Field& field);  // the element's height x width
bool always_takes_input(const open_screens::Field& field);
void no_value(open_screens::Field& field);
bool finishes_at_once(open_screens::OpenScreen& screen, open_screens::Field& field);
void draws_nothing(open_screens::Field& field);
bool never_unread(const open_screens::Field& field);

// The next key for a field that takes input, after the translation table; F1 and
// Shift-F1 show the current help topic and reading goes on.
struct FieldKey {
  int key = 0;
  bool terminator = false;
};
FieldKey next_field_key(const open_screens::OpenScreen& screen);

// Shows `field` in `colour` for a moment, then in `after` (the required-field flash).
void flash(const open_screens::Rect& area, Attr colour, Attr after);

}  // namespace zentory::screen_engine::detail
