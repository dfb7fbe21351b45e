// The screen of the item form and the numbers of its fields.
#pragma once

#include <cstdint>

#include "screen_engine/screen_definition.h"

namespace zentory::inventory_screens {

// Fields in accept order.
inline constexpr int kFormFirstMarker = 1;
inline constexpr int kProductNameField = 2;
inline constexpr int kNumUsersField = 8;
inline constexpr int kNotesField = 17;
inline constexpr int kSaveMarker = 18;
inline constexpr int kDeleteStop = 19;

// Display fields and screen strings of the header.
enum ItemFormElementId { kFormItemId = 1, kFormDateId, kFormMessageId };

// The form's screen over the inventory record buffer; the number of users goes through
// `users` (wider than the one-byte field, so that a number above 255 can be refused).
screen_engine::ScreenDefinition item_form_definition(std::int16_t* users);

}  // namespace zentory::inventory_screens
