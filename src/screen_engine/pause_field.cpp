// Pause fields: the prompt shows (in the field's colour) only while the field waits for
// its one key, and the cells beneath come back afterwards. Esc or Up completes
// backward, any other key forward with that key.
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"

namespace zentory::screens::detail {

Completion run_pause_field(OpenScreen& s, Field& f) {
  const Rect area = field_area(f);
  const Copy* c = f.placed->current_copy();
  const std::vector<terminal::Cell> beneath = save_rect(area);
  put_text(area.row, area.col, f.element().text, c ? c->colour : kLightGreyOnBlack, false);
  const FieldKey in = next_field_key(s);
  restore_rect(area, beneath);
  const bool back = !in.terminator && (in.key == terminal::kEsc || in.key == terminal::kUp);
  return Completion{back ? Way::kBackward : Way::kForward, in.key};
}

}  // namespace zentory::screens::detail
