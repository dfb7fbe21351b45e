// Between a field's variable and the characters the field shows, through its picture.
// Internal to the screen layer.
#pragma once

#include <string>
#include <string_view>

#include "screen_engine/screen_definition.h"

namespace zentory::screen_engine::open_screens {

// The variable as a number (a text variable of a non-text picture reads back through
// the picture, as a picture text does) or as text.
double number_of(const Element& e);
std::string text_of(const Variable& variable);

// What an entry field shows for its variable: exactly the picture's length.
std::string entry_text_of_variable(const Element& e);
// The value an entry field's text reads back as through its picture (text pictures:
// the number in the text). A text still showing the variable's value gives that value
// unchanged; a date's two-digit year lies in the window of today's year.
double entry_value(const Element& e, std::string_view shown);
// False when the text names no value its picture can hold: digits of a date or time
// that does not exist. Blank digit positions read back (as no date).
bool reads_back(const Element& e, std::string_view shown);
// Stores what an entry field shows into its variable. A text that still reads as the
// variable's current value leaves the variable as it is, and so does a text that does
// not read back.
void store_entry_text(const Element& e, std::string_view shown);
// True when what the entry field shows is blank (text pictures) or zero (the others).
bool entry_is_blank(const Element& e, std::string_view shown);

// Text fields: height x width characters, row by row.
std::string text_field_of_variable(const Element& e);
void store_text_field(const Element& e, std::string_view shown);

// Any variable: a text padded or cut to its length, or a number read from the text.
void store_text(const Variable& variable, std::string_view text);

}  // namespace zentory::screen_engine::open_screens
