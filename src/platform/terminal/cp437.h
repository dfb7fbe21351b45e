// Code page 437, the character set of the cells, and Unicode, the terminal's. The
// tables belong to the data layer (stored texts use them too); the terminal names them
// here.
#pragma once

#include "data/code_page_437.h"

namespace zentory::terminal {

using data::append_utf8;
using data::cp437_to_unicode;
using data::cp437_to_utf8;
using data::unicode_to_cp437;
using data::utf8_to_cp437;

}  // namespace zentory::terminal
