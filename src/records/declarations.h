// What the program declares to the file manager about its two data files: names, field
// counts, record and memo lengths, and the keys in the order of their key files.
#pragma once

#include "platform/files/keyed_file.h"

namespace zentory::records {

// ZENTORY.DAT: 18 fields, 308 bytes, a 210-byte memo, keys .K01 BY_ITEM (unique),
// .K02 BY_PUB, .K03 BY_PRODUCT, .K04 BY_WHEREINS, .K05 BY_WHERESTO (duplicates allowed),
// all folding letters.
files::FileDeclaration inventory_declaration();
// SITEINFO.DAT: 6 fields, 145 bytes, no keys, no memo.
files::FileDeclaration site_declaration();

}  // namespace zentory::records
