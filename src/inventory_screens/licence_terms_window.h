// The Licence Terms window, opened by F2 on the item form: edits the licence terms of
// the item in the record buffer (ZEN.TERMS). Closed keeping what was typed, the buffer
// holds the new terms; closed forgetting it, the terms stay as they were when the
// window opened. Nothing is written to a file: the form writes the terms when it saves.
#pragma once

namespace zentory::inventory_screens {

void edit_licence_terms();

}  // namespace zentory::inventory_screens
