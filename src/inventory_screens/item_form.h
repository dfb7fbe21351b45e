// The item form: adds, changes or deletes the inventory item in the record buffer, as
// ACTION asks (1 add, 2 change, 3 delete). ACTION becomes 0 when the action was carried
// out (or the user continued after a file error) and stays as it was when the user
// cancels. The buffer then holds the record as written, or as it was before a delete.
#pragma once

namespace zentory::inventory_screens {

void UPD_ZENTORY();

}  // namespace zentory::inventory_screens
