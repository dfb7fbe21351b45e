// The Licence Terms window over the item form, and the numbers of its fields.
#pragma once

#include "records/inventory_record.h"
#include "screen_engine/screen_definition.h"

namespace zentory::inventory_screens {

// Fields in accept order.
inline constexpr int kExpiresField = 1;
inline constexpr int kTermMonthsField = 2;
inline constexpr int kRenewalCostField = 3;
inline constexpr int kSeatsInUseField = 4;

// The window's screen over `terms`, which must outlive it.
screen_engine::ScreenDefinition licence_terms_definition(records::LicenceTerms& terms);

}  // namespace zentory::inventory_screens
