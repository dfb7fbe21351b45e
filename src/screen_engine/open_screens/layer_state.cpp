/*
 * Holds the single LayerState, built on the first call to layer(), and the lookups into open
 * screens. Numbers from outside count from 1 and are turned into vector indexes here; one out of
 * range gives null, -1 or the base colour.
 */
#include "screen_engine/open_screens/layer_state.h"

namespace zentory::screen_engine::open_screens {

LayerState& layer() {
  static LayerState state;
  return state;
}

OpenScreen* current_screen() {
  auto& screens = layer().screens;
  return screens.empty() ? nullptr : screens.back().get();
}

// The group's index variable is read at each call, so changing it moves the element to another
// copy. With three copies, index 3 gives 2, while 0 or 4 gives -1.
int PlacedElement::current_copy_index() const {
  if (group == nullptr || group->index == nullptr) return copies.empty() ? -1 : 0;
  const int n = *group->index;
  return n >= 1 && n <= static_cast<int>(copies.size()) ? n - 1 : -1;
}

const Copy* PlacedElement::current_copy() const {
  const int i = current_copy_index();
  return i < 0 ? nullptr : &copies[static_cast<std::size_t>(i)];
}

Attr OpenScreen::map_at(int row, int col) const {
  if (row < 1 || row > terminal::kRows || col < 1 || col > terminal::kCols) {
    return definition->base;
  }
  // The map is stored row by row: row 2, column 1 is element kCols.
  return colour_map[static_cast<std::size_t>((row - 1) * terminal::kCols + (col - 1))];
}

Field* OpenScreen::field(int number) {
  if (number < 1 || number > static_cast<int>(fields.size())) return nullptr;
  return &fields[static_cast<std::size_t>(number - 1)];
}

PlacedElement* OpenScreen::element_with_id(int id) {
  for (auto& placed : elements) {
    const ElementKind kind = placed.element->kind;
    if ((kind == ElementKind::kDisplayField || kind == ElementKind::kScreenString) &&
        placed.element->id == id) {
      return &placed;
    }
  }
  return nullptr;
}

}  // namespace zentory::screen_engine::open_screens
