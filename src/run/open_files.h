// Opening the two data files for a working cycle, creating a missing file and
// rebuilding damaged key files on the way; what cannot be repaired ends in the stop
// prompt, which then keeps coming back until the user quits.
#pragma once

#include <vector>

#include "records/files.h"

namespace zentory::run {

// Opens the inventory file, then the site file, then clears the whole screen. Both are
// open when it returns.
void G_OPENFILES();

// Opens TARGET_FILE, reporting on row 25 which file it is opening; a missing file is
// created, missing or stale key files are rebuilt. On return the file is open.
template <class Record>
void G_OPENFILES2(records::RecordFile<Record>& TARGET_FILE);

extern template void G_OPENFILES2(records::InventoryFile&);
extern template void G_OPENFILES2(records::SiteFile&);

// After a create: when it moved earlier files aside, says which and as what on row 25
// (black on light grey) and waits for a key, then leaves light grey on black and a
// clear row. Nothing when it moved none.
void tell_set_aside(const std::vector<files::SetAside>& moved);

}  // namespace zentory::run
