// The five locate screens: one engine, and this table of how they differ.
#include "inventory_screens/locate_screen.h"
#include "inventory_screens/locate_variant.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

using records::InventoryRecord;

// clang-format off
const LocateVariant kByItem{
    .key = records::BY_ITEM, .title = "Locate By Item Number", .title_col = 24,
    .area_first_col = 24, .area_last_col = 44, .arrow_col = 46,
    .locator_col = 53, .locator_width = 4, .locator_colour = kBlackOnLightGrey,
    .marker_col = 57, .text_field = nullptr};
// The columns hang together: the title ends two columns before the arrow (11 + 22 characters ends
// at 32, arrow at 34), the locator starts seven after the arrow (41), and the marker fields stand
// right behind the locator (41 + 30 = 71). A changed title or width moves the rest.
const LocateVariant kByProduct{
    .key = records::BY_PRODUCT, .title = "Locate By Product Name", .title_col = 11,
    .area_first_col = 9, .area_last_col = 44, .arrow_col = 34,
    .locator_col = 41, .locator_width = 30, .locator_colour = kYellowOnBlue,
    .marker_col = 71, .text_field = &InventoryRecord::PRODUCT};
// The only entry with kFromBeneath, so its locator takes no colour of its own from this table.
const LocateVariant kByPublisher{
    .key = records::BY_PUB, .title = "Locate By Publisher", .title_col = 12,
    .area_first_col = 12, .area_last_col = 44, .arrow_col = 32,
    .locator_col = 39, .locator_width = 30, .locator_colour = kFromBeneath,
    .marker_col = 69, .text_field = &InventoryRecord::PUB};
// With the locator at 45 and 30 characters wide, the marker column comes to 75, the furthest right
// in the table.
const LocateVariant kByWhereInstalled{
    .key = records::BY_WHEREINS, .title = "Locate By Installation Location", .title_col = 6,
    .area_first_col = 6, .area_last_col = 44, .arrow_col = 38,
    .locator_col = 45, .locator_width = 30, .locator_colour = kYellowOnBlue,
    .marker_col = 75, .text_field = &InventoryRecord::WHEREINS};
// The title is as long as that of kByWhereInstalled, 31 characters, so both entries share the same
// columns; only key, title and field differ.
const LocateVariant kByWhereStored{
    .key = records::BY_WHERESTO, .title = "Locate By Disk Storage Location", .title_col = 6,
    .area_first_col = 6, .area_last_col = 44, .arrow_col = 38,
    .locator_col = 45, .locator_width = 30, .locator_colour = kYellowOnBlue,
    .marker_col = 75, .text_field = &InventoryRecord::WHERESTO};
// clang-format on

}  // namespace

void SHO_ITEM() { run_locate_screen(kByItem); }
void SHO_PRODUCT() { run_locate_screen(kByProduct); }
void SHO_PUB() { run_locate_screen(kByPublisher); }
void SHO_WHEREINS() { run_locate_screen(kByWhereInstalled); }
void SHO_WHERESTO() { run_locate_screen(kByWhereStored); }

}  // namespace zentory::inventory_screens
