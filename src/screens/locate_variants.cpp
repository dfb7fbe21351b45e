// The five locate screens: one engine, and this table of how they differ.
#include "screens/locate_screen.h"
#include "screens/locate_variant.h"

namespace zentory::screens {
namespace {

using records::InventoryRecord;

// key, title, title column, colour area, arrow, locator column, width and colour,
// marker column, buffer field of the locator.
const LocateVariant kByItem{records::BY_ITEM, "Locate By Item Number", 24, 24, 44, 46,
                            53, 4, kBlackOnLightGrey, 57, nullptr};
const LocateVariant kByProduct{records::BY_PRODUCT, "Locate By Product Name", 11, 9, 44, 34,
                               41, 30, kYellowOnBlue, 71, &InventoryRecord::PRODUCT};
const LocateVariant kByPublisher{records::BY_PUB, "Locate By Publisher", 12, 12, 44, 32,
                                 39, 30, kFromBeneath, 69, &InventoryRecord::PUB};
const LocateVariant kByWhereInstalled{records::BY_WHEREINS, "Locate By Installation Location",
                                      6, 6, 44, 38, 45, 30, kYellowOnBlue, 75,
                                      &InventoryRecord::WHEREINS};
const LocateVariant kByWhereStored{records::BY_WHERESTO, "Locate By Disk Storage Location",
                                   6, 6, 44, 38, 45, 30, kYellowOnBlue, 75,
                                   &InventoryRecord::WHERESTO};

}  // namespace

void SHO_ITEM() { run_locate_screen(kByItem); }
void SHO_PRODUCT() { run_locate_screen(kByProduct); }
void SHO_PUB() { run_locate_screen(kByPublisher); }
void SHO_WHEREINS() { run_locate_screen(kByWhereInstalled); }
void SHO_WHERESTO() { run_locate_screen(kByWhereStored); }

}  // namespace zentory::screens
