// The site form: edits the site's name and address (record 1 of SITEINFO.DAT) and writes
// it back.
#pragma once

namespace zentory::setup {

// Called by the setup introduction with ACTION 2. Reads record 1 afresh, lets the user
// edit it, and writes it when the user goes on past the ZIP code (or presses Ctrl-Enter).
// ACTION is 0 afterwards when the record was written, or when the user continued after a
// failed write; it stays 2 when the user left without writing (Esc in the first field,
// Ctrl-Esc anywhere). Leaving without writing puts the site buffer back as it was read.
void SET_UP();

}  // namespace zentory::setup
