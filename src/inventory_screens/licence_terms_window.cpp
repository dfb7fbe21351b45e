// The Licence Terms window.
//
// The fields edit a copy of the buffer's terms, so that forgetting a visit is leaving
// the copy behind. Esc, Ctrl-Esc and Ctrl-Enter are terminators. Each pass: accept; then
//   Esc or Ctrl-Esc closes the window and forgets the copy;
//   Ctrl-Enter takes every field's value and finishes the window: the fields from the
//     current one on complete without input (a date that does not exist stops it there,
//     with a beep) up to Seats In Use;
//   Up on Expires, the first value, stays there;
//   Seats In Use completing forward (Enter, Down, or finishing) closes the window and
//     puts the copy into the buffer.
// A date that does not exist is refused by its field on Enter and Down (a beep, the
// cursor stays), as on the form.
#include "inventory_screens/licence_terms_window.h"

#include "inventory_screens/licence_terms_layout.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "screen_engine/screen.h"
#include "screen_engine/screen_pass.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
using namespace terminal;  // key codes

void edit_licence_terms() {
  records::LicenceTerms terms = records::ZEN.TERMS;
  const ScreenDefinition definition = licence_terms_definition(terms);
  Screen screen = OPEN_SCREEN(definition);
  SHOW_VALUES();

  for (;;) {
    set_standard_terminators();
    TERMINATOR_KEYS(kEsc);
    ACCEPT();
    const int key = LAST_KEY();
    const int field = COMPLETED_FIELD();
    if (key == kEsc || key == kCtrlEsc) return;
    if (key == kCtrlEnter) {
      accept_whole_screen();
      continue;
    }
    if (field == kExpiresField && key == kUp) {
      GO_TO_FIELD(kThisField);
    } else if (field == kSeatsInUseField) {
      records::ZEN.TERMS = terms;
      return;
    }
  }
}

}  // namespace zentory::inventory_screens
