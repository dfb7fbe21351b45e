// The locate engine: one procedure for the five locate screens.
//
// Start: open the screen, set up the key's read cache, show the first page.
// Each pass: ACTION back to its value at entry; terminators Ctrl-Esc and Ctrl-Enter;
// accept; then
//   Ctrl-Esc anywhere leaves;
//   the first marker completing with Esc (or once the user gave up adding to an empty
//     list) leaves; the second marker leads either back to the first (Esc) or on to
//     the list;
//   the list completing with key K: an empty list opens the item form in add mode;
//     otherwise K builds the locator (printable keys and Backspace) or empties it;
//     after a locator key and half a second without another one, the page moves to
//     the first record at or after the locator; then K acts (Ins adds, Enter and
//     Ctrl-Enter change, Del deletes, the arrows and page keys move the list).
#include <cstdint>
#include <string>

#include "data/conversions.h"
#include "inventory_screens/item_form.h"
#include "inventory_screens/locate_page.h"
#include "inventory_screens/locate_variant.h"
#include "inventory_screens/new_item_number.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_pass.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

using namespace terminal;  // key codes
using records::ACTION;

// The locator waits this long (hundredths) after a locator key for the next one.
constexpr int kLocatorPause = 50;

enum FormAction : std::int16_t { kAdd = 1, kChange = 2, kDelete = 3 };

// Holds the read cache of the browsed key while the screen runs.
class KeyCache {
 public:
  explicit KeyCache(int key) { records::ZENTORY_FILE().cache_key(key, 0.25); }
  ~KeyCache() { records::ZENTORY_FILE().release_cache(); }
  KeyCache(const KeyCache&) = delete;
  KeyCache& operator=(const KeyCache&) = delete;
};

class LocateScreen {
 public:
  explicit LocateScreen(const LocateVariant& variant)
      : variant_(variant),
        list_(variant),
        definition_(locate_screen_definition(variant, list_.slot_variable())) {}

  void run();

 private:
  bool is_locator_key(int key) const { return is_printable(key) || key == kBackspace; }
  void edit_locator(int key);
  void show_locator() const { SET_DISPLAY_TEXT(kLocatorId, locator_); }
  void empty_locator() {
    locator_.clear();
    show_locator();
  }
  void place_cursor_in_locator() const {
    PLACE_CURSOR(locator_row_, locator_col_ + static_cast<int>(locator_.size()));
  }
  void put_locator_in_buffer() const;
  void locate();
  void act_on_empty_list();
  void act_on_list(int key);
  void add_item();
  void change_item();
  void delete_item();

  const LocateVariant& variant_;
  LocateList list_;
  const ScreenDefinition definition_;
  // LOCATOR: the typed text; its length is LOCATOR_LEN.
  std::string locator_;
  int locator_row_ = 3;
  int locator_col_ = 1;
  std::int16_t saved_action_ = 0;
  bool stay_ = true;
};

void LocateScreen::run() {
  saved_action_ = ACTION;
  Screen screen = OPEN_SCREEN(definition_);
  HIDE_CURSOR();
  list_.set_slot(1);
  stay_ = true;
  list_.set_list_area(FIELD_ROW(kListField), FIELD_COL(kListField));
  locator_row_ = FIELD_ROW(ElementId{kLocatorId});
  locator_col_ = FIELD_COL(ElementId{kLocatorId});
  const KeyCache cache(variant_.key);
  list_.first_page();

  for (;;) {
    ACTION = saved_action_;
    accept_with_standard_terminators();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();
    if (key == kCtrlEsc) break;
    if (key == kCtrlEnter && field != kListField) {
      accept_whole_screen();
      continue;
    }
    if (field == kFirstMarker) {
      if (key == kEsc || !stay_) break;
    } else if (field == kSecondMarker) {
      if (key == kEsc) {
        GO_TO_FIELD(kFirstMarker);
        empty_locator();
        HIDE_CURSOR();
      } else {
        GO_TO_FIELD(kListField);
        locator_.clear();
        place_cursor_in_locator();
      }
    } else if (field == kListField) {
      if (list_.page().empty()) {
        act_on_empty_list();
      } else {
        act_on_list(key);
      }
    }
  }
  list_.clear_page();
}

void LocateScreen::act_on_empty_list() {
  // The list completed at once: nothing to show in this order. Offer to add an item.
  ACTION = kAdd;
  if (prepare_new_item()) UPD_ZENTORY();
  list_.set_current_pointer(records::ZENTORY_FILE().pointer());
  list_.first_page();
  if (list_.page().empty()) {
    stay_ = false;
    GO_TO_FIELD(kFirstMarker);
  } else {
    GO_TO_FIELD(kListField);
    place_cursor_in_locator();
  }
}

void LocateScreen::edit_locator(int key) {
  const auto width = static_cast<std::size_t>(variant_.locator_width);
  if (is_printable(key)) {
    if (locator_.size() < width) locator_.push_back(static_cast<char>(key));
  } else if (key == kBackspace) {
    if (!locator_.empty()) locator_.pop_back();
  } else {
    locator_.clear();
  }
  show_locator();
}

void LocateScreen::put_locator_in_buffer() const {
  const std::string_view typed = data::trim_trailing(locator_);
  if (variant_.text_field == nullptr) {
    records::ZEN.ITEM = static_cast<std::int16_t>(data::text_to_number(typed));
  } else {
    records::ZEN.*variant_.text_field = typed;
  }
}

// The first record at or after the locator's value at the top of the page; the last
// record when the value lies past the end of the key.
void LocateScreen::locate() {
  records::InventoryFile& file = records::ZENTORY_FILE();
  file.set_at_value(variant_.key);
  file.next();
  if (records::error_code() != 0) {
    file.set(variant_.key);
    file.previous();
    if (records::error_code() != 0) return;
  }
  list_.set_current_pointer(file.pointer());
  list_.page_at_record();
}

void LocateScreen::act_on_list(int key) {
  edit_locator(key);
  place_cursor_in_locator();
  put_locator_in_buffer();
  if (is_locator_key(key)) {
    // Still typing? Then the next key extends the locator before anything moves. Only
    // locator keys wait: any other key has emptied the locator, and the key typed right
    // after it (the first letter of a product after Ins) must reach the form, not the
    // locator.
    const int waiting = WAIT_KEY(kLocatorPause);
    if (is_locator_key(waiting)) {
      GO_TO_FIELD(kListField);
      return;
    }
    if (!locator_.empty()) locate();
  }

  switch (key) {
    case kIns:
      add_item();
      break;
    case kEnter:
    case kCtrlEnter:
      change_item();
      break;
    case kDel:
      delete_item();
      break;
    case kDown:
      list_.scroll_down_one();
      break;
    case kPgDn:
      list_.page_down();
      break;
    case kCtrlPgDn:
      list_.last_page();
      list_.set_slot(list_.page().count());
      break;
    case kUp:
      list_.scroll_up_one();
      break;
    case kPgUp:
      list_.page_up();
      break;
    case kCtrlPgUp:
      list_.first_page();
      list_.set_slot(1);
      break;
    default:
      break;
  }
  // The list stays the current field, so the next key reaches it directly (and a
  // locator being typed keeps its text).
  GO_TO_FIELD(kListField);
}

void LocateScreen::add_item() {
  records::ZENTORY_FILE().clear();
  ACTION = kAdd;
  if (!prepare_new_item()) return;
  UPD_ZENTORY();
  if (ACTION != 0) return;
  list_.set_current_pointer(records::ZENTORY_FILE().pointer());
  list_.page_at_record();
}

void LocateScreen::change_item() {
  const ListEntry* entry = list_.page().entry(list_.slot());
  if (entry == nullptr) return;
  records::InventoryFile& file = records::ZENTORY_FILE();
  file.get(entry->pointer);
  if (records::error_code() == 0) {
    ACTION = kChange;
    UPD_ZENTORY();
    if (ACTION != 0) return;  // cancelled: the list stays as it is
  }
  list_.set_current_pointer(file.pointer());
  list_.page_at_record();
}

void LocateScreen::delete_item() {
  const ListEntry* entry = list_.page().entry(list_.slot());
  if (entry == nullptr) return;
  records::ZENTORY_FILE().get(entry->pointer);
  if (records::error_code() != 0) return;
  ACTION = kDelete;
  UPD_ZENTORY();
  if (ACTION != 0) return;
  const int slot = list_.slot();
  list_.refresh_page();
  list_.set_slot(slot);
}

}  // namespace

void run_locate_screen(const LocateVariant& variant) {
  LocateScreen screen(variant);
  screen.run();
}

}  // namespace zentory::inventory_screens
