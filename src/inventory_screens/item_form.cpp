// The item form.
//
// Each pass: centre the message; refresh the header (item number, message, date)
// unless the form is finishing; terminators Ctrl-Enter and Ctrl-Esc, and F2 in an add
// or a change; accept; then
//   Ctrl-Esc cancels;
//   F2 opens the Licence Terms window over the form and, once it closes, sends the
//     cursor back to the field it was in; the message line is left as it was;
//   the mode's message is set ("Record will be Added", ...);
//   Ctrl-Enter takes every field's value and finishes the form: every remaining field
//     completes without input, through the rules below, up to the save marker;
//   the first marker completing with Esc cancels; in a delete it sends the cursor to
//     the confirmation stop;
//   No of Users outside 0..254 beeps and keeps the cursor there;
//   the save marker carries out the action: a duplicate item number shows the error
//     text on the message line and goes back to Product Name; any other error goes to
//     the stop prompt; then ACTION = 0 and the form returns;
//   the confirmation stop goes on to the save marker on Enter, Ctrl-Enter or while
//     finishing, and beeps at any other key.
// Cancelling puts the buffer's licence terms back as they were when the form opened:
// terms typed in the window are written with the item or not at all.
#include "inventory_screens/item_form.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "data/conversions.h"
#include "data/error_codes.h"
#include "inventory_screens/item_form_layout.h"
#include "inventory_screens/licence_terms_window.h"
#include "platform/runtime/run_control.h"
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
using records::FORM_MESSAGE;

constexpr int kMostUsers = 254;
constexpr int kLicenceTermsKey = function_key(2);

struct ActionTexts {
  std::string_view message;  // the mode's message line
  std::string_view failure;  // what the stop prompt says was being done
};

// By ACTION: 1 add, 2 change, 3 delete.
const ActionTexts* texts_of(int action) {
  static constexpr ActionTexts kTexts[] = {
      {"Record will be Added", "Adding to ZENTORY"},
      {"Record will be Changed", "Changing ZENTORY"},
      {"Press Enter to Delete", "Deleting from ZENTORY"},
  };
  return action >= 1 && action <= 3 ? &kTexts[action - 1] : nullptr;
}

bool finishing() {
  const int completed = COMPLETED_FIELD();
  return completed > 1 && LAST_KEY() == kNoKey && NEXT_FIELD() > completed;
}

void refresh_header() {
  SET_DISPLAY(kFormItemId, records::ZEN.ITEM);
  SET_DISPLAY_TEXT(kFormMessageId, FORM_MESSAGE.view());
  SET_DISPLAY(kFormDateId, runtime::TODAY());
}

// Carries out ACTION on the inventory file; the last error tells how it went.
void write_record(int action) {
  records::InventoryFile& file = records::ZENTORY_FILE();
  switch (action) {
    case 1:
      file.add();
      break;
    case 2:
      file.put();
      break;
    case 3:
      file.remove();
      break;
    default:
      break;
  }
}

// Adds and changes have licence terms to edit; a delete shows the item as it stands.
bool edits_terms(int action) {
  return action == 1 || action == 2;
}

}  // namespace

void UPD_ZENTORY() {
  const records::LicenceTerms terms_on_entry = records::ZEN.TERMS;
  const auto cancel = [&terms_on_entry] { records::ZEN.TERMS = terms_on_entry; };
  std::int16_t users = records::ZEN.NUM_USERS;
  const ScreenDefinition definition = item_form_definition(&users);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  SHOW_VALUES();

  for (;;) {
    FORM_MESSAGE = data::centre(FORM_MESSAGE.view(), static_cast<int>(FORM_MESSAGE.size()));
    if (!finishing()) refresh_header();
    set_standard_terminators();
    const bool terms_key = edits_terms(ACTION);
    if (terms_key) TERMINATOR_KEYS(kLicenceTermsKey);
    ACCEPT();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();
    if (key == kCtrlEsc) return cancel();
    // In a delete F2 reaches the confirmation stop as any other key does.
    if (terms_key && key == kLicenceTermsKey) {
      edit_licence_terms();
      GO_TO_FIELD(kThisField);
      continue;
    }

    const ActionTexts* texts = texts_of(ACTION);
    if (texts == nullptr) return cancel();  // not asked for anything the form can do
    FORM_MESSAGE = texts->message;

    if (key == kCtrlEnter) {
      accept_whole_screen();
      continue;
    }

    switch (field) {
      case kFormFirstMarker:
        if (key == kEsc) return cancel();
        if (ACTION == 3) GO_TO_FIELD(kDeleteStop);
        break;

      case kNumUsersField:
        if (users < 0 || users > kMostUsers) {
          BEEP();
          GO_TO_FIELD(kNumUsersField);
        } else {
          records::ZEN.NUM_USERS = static_cast<std::uint8_t>(users);
        }
        break;

      case kSaveMarker: {
        if (key == kNoKey) GO_TO_FIELD(kSaveMarker);  // ends the finishing mode
        if (ACTION != 3 && (users < 0 || users > kMostUsers)) {
          // Never store a number of users the form refuses.
          BEEP();
          GO_TO_FIELD(kNumUsersField);
          break;
        }
        if (ACTION != 3) records::ZEN.NUM_USERS = static_cast<std::uint8_t>(users);
        write_record(ACTION);
        if (records::error_code() == data::kCreatesDuplicateKey) {
          FORM_MESSAGE = records::error_text();
          GO_TO_FIELD(kProductNameField);
          break;
        }
        if (!records::error_text().empty()) {
          runtime::STOP("Error: " + records::error_text() + " " + std::string(texts->failure));
        }
        ACTION = 0;
        return;
      }

      case kDeleteStop:
        if (key == kEnter || key == kCtrlEnter || key == kNoKey) {
          GO_TO_FIELD(kSaveMarker);
        } else {
          BEEP();
        }
        break;

      default:
        break;
    }
  }
}

}  // namespace zentory::inventory_screens
