// What makes one locate screen differ from the others. The five screens are one engine
// (run_locate_screen) driven by a table of these (locate_variants.cpp).
#pragma once

#include <string_view>

#include "data/fixed_text.h"
#include "records/files.h"
#include "records/inventory_record.h"
#include "screen_engine/screen_definition.h"

namespace zentory::inventory_screens {

struct LocateVariant {
  records::InventoryKey key;  // browsed, cached and used for every positioning
  std::string_view title;     // row 3, on the yellow-on-blue colour area
  int title_col;
  int area_first_col;  // the colour area on row 3
  int area_last_col;
  int arrow_col;  // five lines and a triangle pointing at the locator
  int locator_col;
  int locator_width;   // characters the locator accepts (and its display's width)
  int locator_colour;  // an Attr, or kFromBeneath
  int marker_col;      // the two marker fields on row 3
  // The buffer field the locator sets and the page entries keep as their key value;
  // null for the item number (the locator is then read as a number into ZEN:ITEM).
  data::FixedText<30> records::InventoryRecord::*text_field;
};

// Fields of every locate screen, in accept order.
inline constexpr int kFirstMarker = 1;
inline constexpr int kSecondMarker = 2;
inline constexpr int kListField = 3;

// Display fields and screen strings by id; the slot elements form repeat group
// kSlotGroup, whose index is the slot the bar is on.
enum LocateElementId {
  kLocatorId = 1,
  kSlotItemId,
  kSlotFirstLineId,
  kSlotSecondLineId,
  kSlotSeparatorId,
};
inline constexpr int kSlotGroup = 1;

inline constexpr int kPageSize = 5;
inline constexpr int kSlotHeight = 3;
inline constexpr int kListWidth = 76;
inline constexpr int kFirstLineWidth = 56;
inline constexpr int kSecondLineWidth = 69;

// The screen of a variant; `slot` is the repeat group's index (it must outlive the
// definition's use).
screen_engine::ScreenDefinition locate_screen_definition(const LocateVariant& variant, int* slot);

// The locate procedure for one variant: runs until the user leaves.
void run_locate_screen(const LocateVariant& variant);

}  // namespace zentory::inventory_screens
