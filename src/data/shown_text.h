// Outside text (arguments, file names, values read, the environment) as a message may
// show it on a terminal: nothing in it reaches the terminal as a command to it, nor
// turns the order of what follows it around.
#pragma once

#include <string>
#include <string_view>

namespace zentory::data {

// `text` with each control character (C0, DEL, C1) and each bidirectional control
// (U+202A-U+202E, U+2066-U+2069) written as its number in angle brackets ("<U+001B>"),
// and each byte that is not UTF-8 likewise ("<byte 0x9B>"); the rest as it is.
std::string shown_text(std::string_view text);

// shown_text(text) in double quotes, as messages quote outside input.
std::string quoted_text(std::string_view text);

}  // namespace zentory::data
