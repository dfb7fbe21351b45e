// Marker fields: a place in the field order that never takes input. The accept loop
// completes one forward at once with LAST_KEY unchanged, so a procedure can act between
// two fields or name it as a way back.
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/layer_state.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::Field;
using open_screens::layer;
using open_screens::OpenScreen;
using open_screens::Rect;

namespace {

Rect marker_area(const Field& f) {
  const Copy& c = field_copy(f);
  return Rect{c.row, c.col, 1, 0};
}

bool marker_takes_input(const Field&) {
  return false;
}

Completion run_marker_field(OpenScreen&, Field&) {
  return Completion{Way::kForward, layer().last_key};
}

}  // namespace

const FieldKind kMarkerFieldKind{
    .area = marker_area,
    .takes_input = marker_takes_input,
    .show = no_value,
    .take = no_value,
    .run = run_marker_field,
    .finish = finishes_at_once,
    .draw = draws_nothing,
    .holds_unread_text = never_unread,
};

}  // namespace zentory::screen_engine::detail
