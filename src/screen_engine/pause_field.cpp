// Pause fields: the prompt shows (in the field's colour) only while the field waits for
// its one key, and the cells beneath come back afterwards. Esc or Up completes
// backward, any other key forward with that key.
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::Field;
using open_screens::OpenScreen;
using open_screens::Rect;

namespace {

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

}  // namespace

const FieldKind kPauseFieldKind{
    .area = line_area,
    .takes_input = always_takes_input,
    .show = no_value,
    .take = no_value,
    .run = run_pause_field,
    .finish = finishes_at_once,
    .draw = draws_nothing,
    .holds_unread_text = never_unread,
};

}  // namespace zentory::screen_engine::detail
