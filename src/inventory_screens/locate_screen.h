// The five locate screens: the inventory five items at a time in the order of one key,
// with scrolling, paging, the typed locator, and adding, changing and deleting items
// through the item form. Each returns to its caller when the user leaves it.
#pragma once

namespace zentory::inventory_screens {

void SHO_ITEM();
void SHO_PRODUCT();
void SHO_PUB();
void SHO_WHEREINS();
void SHO_WHERESTO();

}  // namespace zentory::inventory_screens
