// The fields of the accept loop: their areas, whether they take input, their values,
// and how each kind takes its keys. Internal to the screen layer.
//
// Each field kind's behaviour is one table, filled in that kind's own file
// (entry_field.cpp, marker_field.cpp, menu_field.cpp, pause_field.cpp, point_field.cpp,
// text_field.cpp); a new kind is one file and one entry in field_kind().
#pragma once

#include "screen_engine/display/open_screen.h"

namespace zentory::screen_engine::detail {

enum class Way { kForward, kBackward };
struct Completion {
  Way way = Way::kForward;
  int key = 0;
};

struct FieldKind {
  // Where the field is on the display; for a field in a repeat group, the copy its
  // group's index names (the first when the index is out of range).
  Rect (*area)(const Field&);
  // False: the field completes at once without reading a key.
  bool (*takes_input)(const Field&);
  // SHOW_VALUES and TAKE_VALUES for one field.
  void (*show)(Field&);
  void (*take)(Field&);
  // Takes input until the field completes.
  Completion (*run)(OpenScreen&, Field&);
  // Finishing mode: the field completes as if Enter had been pressed. False when it
  // refuses (a required field left blank): it flashes and then takes input.
  bool (*finish)(OpenScreen&, Field&);
  // When the screen is drawn: the field's starting state and what it paints.
  void (*draw)(Field&);
  // Left by a terminator key with a text that cannot be read back (a date that does not
  // exist): its variable still holds the value from before.
  bool (*holds_unread_text)(const Field&);
};

extern const FieldKind kEntryFieldKind;
extern const FieldKind kMarkerFieldKind;
extern const FieldKind kMenuFieldKind;
extern const FieldKind kPauseFieldKind;
extern const FieldKind kPointFieldKind;
extern const FieldKind kTextFieldKind;

// The behaviour of an element kind that is a field; null for every other element.
const FieldKind* field_kind(ElementKind kind);
const FieldKind& field_kind(const Field& field);

// The table's entries, for the accept loop and the screen's queries.
Rect field_area(const Field& field);
bool takes_input(const Field& field);
void show_value(Field& field);
void take_value(Field& field);
bool holds_unread_text(const Field& field);

// Shared by the kinds' tables.
const Copy& field_copy(const Field& field);  // the copy the area is on
Rect line_area(const Field& field);          // one row of the element's width
Rect block_area(const Field& field);         // the element's height x width
bool always_takes_input(const Field& field);
void no_value(Field& field);
bool finishes_at_once(OpenScreen& screen, Field& field);
void draws_nothing(Field& field);
bool never_unread(const Field& field);

// The next key for a field that takes input, after the translation table; F1 and
// Shift-F1 show the current help topic and reading goes on.
struct FieldKey {
  int key = 0;
  bool terminator = false;
};
FieldKey next_field_key(const OpenScreen& screen);

// Shows `field` in `colour` for a moment, then in `after` (the required-field flash).
void flash(const Rect& area, Attr colour, Attr after);

}  // namespace zentory::screen_engine::detail
