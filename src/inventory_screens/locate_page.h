// The page of a locate screen (LIST_PAGE: at most five entries, in display order) and
// the steps that fill it from the inventory file and show it in the five list slots.
//
// After every redisplay of the page the record buffer is cleared and there is no
// current pointer: the page alone holds what is needed to re-read a record (its record
// pointer) or to re-position in the key (its key value).
#pragma once

#include <array>
#include <cstdint>

#include "data/fixed_text.h"
#include "inventory_screens/locate_variant.h"

namespace zentory::inventory_screens {

struct ListEntry {
  std::int32_t pointer = 0;
  std::int16_t item = 0;
  data::FixedText<kFirstLineWidth> first_line;
  data::FixedText<kSecondLineWidth> second_line;
  data::FixedText<30> key_value;  // text-keyed screens: the record's ordering field
};

class ListPage {
 public:
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Entry n (1-based), or null when there is none.
  const ListEntry* entry(int n) const;
  void clear() { count_ = 0; }
  // Appends; when that makes six, the first entry goes.
  void append(const ListEntry& entry);
  // Inserts at position 1; when that makes six, the sixth goes.
  void insert_first(const ListEntry& entry);

 private:
  std::array<ListEntry, kPageSize + 1> entries_{};
  int count_ = 0;
};

class LocateList {
 public:
  explicit LocateList(const LocateVariant& variant) : variant_(variant) {}
  LocateList(const LocateList&) = delete;
  LocateList& operator=(const LocateList&) = delete;

  // SLOT: the slot the bar is on, also the slot group's index variable.
  int* slot_variable() { return &slot_; }
  int slot() const { return slot_; }
  void set_slot(int slot) { slot_ = slot; }
  // Where the first slot lies on the display (the point field's position).
  void set_list_area(int row, int col) {
    list_row_ = row;
    list_col_ = col;
  }
  const ListPage& page() const { return page_; }
  void clear_page() { page_.clear(); }
  // CURRENT_POINTER: the record the next redisplay puts the bar on; 0 = none.
  void set_current_pointer(std::int32_t pointer) { current_pointer_ = pointer; }

  // The paging steps. Each leaves the page shown (where it redisplays) and the bar's
  // slot in SLOT.
  void first_page();
  void last_page();
  // The record CURRENT_POINTER names (the buffer holding its key value) at the top with
  // the bar on it; the last page when fewer than five records follow it.
  void page_at_record();
  // Rebuilt from the record at the top, or from the next one if that one is gone.
  void refresh_page();
  // With the file positioned where the page must start.
  void fill_down();
  // Down on the bottom slot / Up on the top slot: one item further, the list scrolled
  // by one slot. Nothing moves at the ends.
  void scroll_down_one();
  void scroll_up_one();
  void page_down();
  void page_up();

 private:
  ListEntry make_entry() const;
  void put_key_back(const ListEntry& entry) const;
  bool add_one_below();
  bool add_one_above();
  bool position_after_page();
  bool position_before_page();
  void show_entry(const ListEntry& entry) const;  // in slot SLOT
  void blank_slot(int slot) const;
  void show_page();

  const LocateVariant& variant_;
  ListPage page_;
  int slot_ = 1;
  std::int32_t current_pointer_ = 0;
  int list_row_ = 6;
  int list_col_ = 3;
};

}  // namespace zentory::inventory_screens
