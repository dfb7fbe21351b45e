// The paging steps of the locate screens.
//
// A read past either end of the key fails and leaves the buffer as it was, so each
// one-record step takes the read's own result as the end test.
//
// 1. First page: up to five records from the start of the key; bar on slot 1.
// 2. Last page: up to five records read backward from the end of the key.
// 3. Fill down (the file positioned where the page must start): up to five records
//    appended, each pushing one out at the top. When the page was empty and fewer
//    than five records follow, the last page is shown instead.
// 4. Page at a record: the key set at exactly that record, the page emptied, then 3.
// 5. Refresh: the key set at exactly the top entry (or the next one when it is gone),
//    the page emptied, then 3.
// 6. Show page: each entry in its slot, the rest of the slots blanked (so they cannot
//    be chosen), the bar on CURRENT_POINTER's slot if it is on the page; then no
//    current pointer and a blank record buffer.
#include "inventory_screens/locate_page.h"

#include <string>

#include "records/files.h"
#include "records/globals.h"
#include "screen_engine/screen.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

records::InventoryFile& inventory() {
  return records::ZENTORY_FILE();
}
bool last_read_ok() {
  return records::error_code() == 0;
}

}  // namespace

// ---- LIST_PAGE ----

const ListEntry* ListPage::entry(int n) const {
  return n >= 1 && n <= count_ ? &entries_[static_cast<std::size_t>(n - 1)] : nullptr;
}

void ListPage::append(const ListEntry& entry) {
  entries_[static_cast<std::size_t>(count_++)] = entry;
  if (count_ > kPageSize) {
    for (int i = 0; i < kPageSize; ++i) entries_[i] = entries_[i + 1];
    count_ = kPageSize;
  }
}

void ListPage::insert_first(const ListEntry& entry) {
  const int kept = count_ < kPageSize ? count_ : kPageSize - 1;
  for (int i = kept; i > 0; --i) entries_[i] = entries_[i - 1];
  entries_[0] = entry;
  count_ = kept + 1;
}

// ---- Entries and the buffer ----

ListEntry LocateList::make_entry() const {
  const records::InventoryRecord& r = records::ZEN;
  ListEntry e;
  e.pointer = inventory().pointer();
  e.item = r.ITEM;
  std::string line = "Product: ";
  line.append(r.PRODUCT.trimmed()).append("  ").append(r.VERSION.view());
  e.first_line = line;
  line = "Publisher: ";
  line.append(r.PUB.trimmed()).append("  Serial No: ").append(r.SERIAL.view());
  e.second_line = line;
  if (variant_.text_field != nullptr) e.key_value = r.*variant_.text_field;
  return e;
}

void LocateList::put_key_back(const ListEntry& entry) const {
  if (variant_.text_field == nullptr) {
    records::ZEN.ITEM = entry.item;
  } else {
    records::ZEN.*variant_.text_field = entry.key_value;
  }
}

// ---- One record at a time ----

bool LocateList::add_one_below() {
  inventory().next();
  if (!last_read_ok()) return false;
  page_.append(make_entry());
  return true;
}

bool LocateList::add_one_above() {
  inventory().previous();
  if (!last_read_ok()) return false;
  page_.insert_first(make_entry());
  return true;
}

// The key set at exactly the last (first) entry and that entry read, so that the next
// read in the same direction returns the record beyond it.
bool LocateList::position_after_page() {
  const ListEntry* last = page_.entry(page_.count());
  if (last == nullptr) return false;
  put_key_back(*last);
  inventory().set_at_pointer(variant_.key, last->pointer);
  inventory().next();
  return true;
}

bool LocateList::position_before_page() {
  const ListEntry* first = page_.entry(1);
  if (first == nullptr) return false;
  put_key_back(*first);
  inventory().set_at_pointer(variant_.key, first->pointer);
  inventory().previous();
  return true;
}

// ---- Display ----

void LocateList::show_entry(const ListEntry& entry) const {
  SET_DISPLAY(kSlotItemId, entry.item);
  SET_DISPLAY_TEXT(kSlotFirstLineId, entry.first_line.view());
  SET_DISPLAY_TEXT(kSlotSecondLineId, entry.second_line.view());
  SET_DISPLAY_TEXT(kSlotSeparatorId, records::DOTTED_LINE.view());
}

void LocateList::blank_slot(int slot) const {
  BLANK_AREA(list_row_ + (slot - 1) * kSlotHeight, list_col_, kSlotHeight, kListWidth);
}

void LocateList::show_page() {
  int bar_slot = slot_;
  for (int n = 1; n <= page_.count(); ++n) {
    slot_ = n;
    show_entry(*page_.entry(n));
    if (page_.entry(n)->pointer == current_pointer_) bar_slot = n;
  }
  for (int n = page_.count() + 1; n <= kPageSize; ++n) blank_slot(n);
  slot_ = bar_slot;
  current_pointer_ = 0;
  inventory().clear();
}

// ---- The paging steps ----

void LocateList::first_page() {
  page_.clear();
  inventory().clear(records::ClearTo::kLowest);
  inventory().set(variant_.key);
  for (slot_ = 1; slot_ <= kPageSize; ++slot_) {
    if (!add_one_below()) break;
  }
  slot_ = 1;
  show_page();
}

void LocateList::last_page() {
  const int remembered = slot_;
  page_.clear();
  inventory().clear(records::ClearTo::kHighest);
  inventory().set(variant_.key);
  for (int n = 0; n < kPageSize; ++n) {
    if (!add_one_above()) break;
  }
  slot_ = remembered;
  show_page();
}

void LocateList::fill_down() {
  const bool was_empty = page_.empty();
  for (int n = 0; n < kPageSize; ++n) {
    if (!add_one_below()) {
      if (was_empty) {
        last_page();
        return;
      }
      break;
    }
  }
  show_page();
}

void LocateList::page_at_record() {
  if (current_pointer_ == 0) {
    // No record named: the one that follows the file's current position.
    inventory().next();
    if (last_read_ok()) current_pointer_ = inventory().pointer();
  }
  inventory().set_at_pointer(variant_.key, current_pointer_);
  page_.clear();
  fill_down();
}

void LocateList::refresh_page() {
  const ListEntry* first = page_.entry(1);
  if (first == nullptr) {
    first_page();
    return;
  }
  put_key_back(*first);
  inventory().set_at_pointer(variant_.key, first->pointer);
  page_.clear();
  fill_down();
}

void LocateList::scroll_down_one() {
  if (!position_after_page() || !add_one_below()) return;
  SCROLL_AREA(list_row_, list_col_, kPageSize * kSlotHeight, kListWidth, kSlotHeight);
  show_entry(*page_.entry(page_.count()));
}

void LocateList::scroll_up_one() {
  if (!position_before_page() || !add_one_above()) return;
  SCROLL_AREA(list_row_, list_col_, kPageSize * kSlotHeight, kListWidth, -kSlotHeight);
  show_entry(*page_.entry(1));
}

void LocateList::page_down() {
  if (position_after_page()) fill_down();
}

void LocateList::page_up() {
  if (!position_before_page()) return;
  for (int n = 0; n < kPageSize; ++n) {
    if (!add_one_above()) break;
  }
  show_page();
}

}  // namespace zentory::inventory_screens
