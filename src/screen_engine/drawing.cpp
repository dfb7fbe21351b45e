// Drawing an opened screen, in three passes over its elements:
//  1. Fill the window with blanks in the base colour and start an 80 x 25 colour map
//     with the base colour. Colour areas paint blanks in their colour (a transparent one
//     copies character and colour from the display as it was before the window) and
//     record that colour in the map; in a repeat group once per copy.
//  2. Every other element marked "colour from beneath" takes the map's colour at its
//     first cell (per copy); then the blink, bright and swap modifiers apply. An input
//     field's or menu item's selected colour is its own, or its colour swapped.
//  3. In element order: texts (a byte 0 keeps the cell beneath), blank screen strings,
//     display fields through their pictures, menu items; each field as its kind draws
//     it (entry fields with a picture and text fields as blank areas in their colour;
//     marker, menu, point and pause fields paint nothing).
#include "screen_engine/drawing.h"

#include <algorithm>
#include <string>

#include "platform/runtime/run_control.h"
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/layer_state.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::current_screen;
using open_screens::Field;
using open_screens::OpenScreen;
using open_screens::PlacedElement;
using open_screens::Rect;

namespace {

using terminal::Cell;
using terminal::CellScreen;

constexpr Attr kNoScreenColour = kLightGreyOnBlack;

Attr with_modifiers(const Element& e, Attr colour) {
  if (e.swap) colour = swapped(colour);
  if (e.bright) colour = static_cast<Attr>(colour | 0x08);
  if (e.blink) colour = static_cast<Attr>(colour | kBlink);
  return colour;
}

const RepeatGroup* group_of(const ScreenDefinition& def, int id) {
  if (id == 0) return nullptr;
  for (const auto& group : def.groups) {
    if (group.id == id) return &group;
  }
  return nullptr;
}

// The element's copies at their absolute positions (colours still unresolved).
std::vector<Copy> copies_of(const Element& e, const RepeatGroup* group, int row_offset,
                            int col_offset) {
  std::vector<Copy> copies;
  const int down = group ? std::max(group->down, 1) : 1;
  const int across = group ? std::max(group->across, 1) : 1;
  copies.resize(static_cast<std::size_t>(down * across));
  for (int j = 0; j < across; ++j) {
    for (int i = 0; i < down; ++i) {
      Copy& c = copies[static_cast<std::size_t>(j * down + i)];
      c.row = e.row + row_offset + (group ? i * group->row_step : 0);
      c.col = e.col + col_offset + (group ? j * group->col_step : 0);
    }
  }
  return copies;
}

void set_map(OpenScreen& s, int row, int col, Attr colour) {
  if (row < 1 || row > terminal::kRows || col < 1 || col > terminal::kCols) return;
  s.colour_map[static_cast<std::size_t>((row - 1) * terminal::kCols + (col - 1))] = colour;
}

void paint_colour_area(OpenScreen& s, const Element& e, const Copy& c, const CellScreen& before) {
  for (int r = c.row; r < c.row + e.height; ++r) {
    for (int col = c.col; col < c.col + e.width; ++col) {
      if (e.transparent) {
        const Cell beneath = before.at(r, col);
        runtime::display().set(r, col, beneath);
        set_map(s, r, col, beneath.attr);
      } else {
        const Attr colour = static_cast<Attr>(e.colour);
        runtime::display().set(r, col, Cell{' ', ink(colour)});
        set_map(s, r, col, colour);
      }
    }
  }
}

std::string padded(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

void paint_pass_three(const PlacedElement& placed) {
  const Element& e = *placed.element;
  for (std::size_t i = 0; i < placed.copies.size(); ++i) {
    const Copy& c = placed.copies[i];
    switch (e.kind) {
      case ElementKind::kText:
        put_text(c.row, c.col, e.text, c.colour, true);
        break;
      case ElementKind::kScreenString:
      case ElementKind::kDisplayField:
        paint_shown(placed, static_cast<int>(i));
        break;
      case ElementKind::kMenuItem:
        paint_menu_item(placed, false);
        break;
      default:
        break;
    }
  }
}

}  // namespace

Attr ink(Attr colour) {
  return runtime::colour_override().value_or(colour);
}

Attr current_colour_at(int row, int col) {
  if (const auto override = runtime::colour_override()) return *override;
  if (const OpenScreen* s = current_screen()) return s->map_at(row, col);
  return kNoScreenColour;
}

void put_text(int row, int col, std::string_view text, Attr colour, bool nul_transparent) {
  CellScreen& d = runtime::display();
  const Attr painted = ink(colour);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(text[i]);
    if (nul_transparent && ch == 0) continue;
    d.set(row, col + static_cast<int>(i), Cell{ch, painted});
  }
}

void fill_rect(const Rect& area, Attr colour) {
  for (int r = area.row; r < area.row + area.height; ++r) {
    for (int c = area.col; c < area.col + area.width; ++c) {
      runtime::display().set(r, c, Cell{' ', ink(colour)});
    }
  }
}

void recolour_rect(const Rect& area, Attr colour) {
  CellScreen& d = runtime::display();
  for (int r = area.row; r < area.row + area.height; ++r) {
    for (int c = area.col; c < area.col + area.width; ++c) {
      Cell cell = d.at(r, c);
      cell.attr = ink(colour);
      d.set(r, c, cell);
    }
  }
}

std::vector<Cell> save_rect(const Rect& area) {
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(std::max(area.height * area.width, 0)));
  for (int r = area.row; r < area.row + area.height; ++r) {
    for (int c = area.col; c < area.col + area.width; ++c)
      cells.push_back(runtime::display().at(r, c));
  }
  return cells;
}

void restore_rect(const Rect& area, const std::vector<Cell>& cells) {
  std::size_t i = 0;
  for (int r = area.row; r < area.row + area.height; ++r) {
    for (int c = area.col; c < area.col + area.width && i < cells.size(); ++c) {
      runtime::display().set(r, c, cells[i++]);
    }
  }
}

void settle(OpenScreen& screen) {
  if (!screen.lingering_bar) return;
  restore_rect(screen.lingering_bar->area, screen.lingering_bar->beneath);
  screen.lingering_bar.reset();
}

void settle_current() {
  if (OpenScreen* s = current_screen()) settle(*s);
}

void settle_over(const Rect& area) {
  OpenScreen* s = current_screen();
  if (s == nullptr || !s->lingering_bar) return;
  const Rect& bar = s->lingering_bar->area;
  const bool apart = area.row + area.height <= bar.row || bar.row + bar.height <= area.row ||
                     area.col + area.width <= bar.col || bar.col + bar.width <= area.col;
  if (!apart) settle(*s);
}

void paint_shown(const PlacedElement& placed, int copy) {
  if (copy < 0 || copy >= static_cast<int>(placed.copies.size())) return;
  const Copy& c = placed.copies[static_cast<std::size_t>(copy)];
  put_text(c.row, c.col, placed.shown[static_cast<std::size_t>(copy)], c.colour, false);
}

void paint_menu_item(const PlacedElement& item, bool selected) {
  for (const Copy& c : item.copies) {
    put_text(c.row, c.col, padded(item.element->text, item.element->width),
             selected ? c.selected : c.colour, false);
  }
}

void draw_screen(OpenScreen& s) {
  const ScreenDefinition& def = *s.definition;
  const CellScreen before = runtime::display();

  s.elements.clear();
  s.fields.clear();
  // Fields and menu fields point into these vectors: no reallocation after this.
  s.elements.reserve(def.elements.size());
  s.fields.reserve(def.elements.size());
  for (const Element& e : def.elements) {
    PlacedElement placed;
    placed.element = &e;
    placed.group = group_of(def, e.group);
    placed.copies = copies_of(e, placed.group, s.row_offset, s.col_offset);
    s.elements.push_back(std::move(placed));
  }

  // Pass 1.
  s.colour_map.fill(def.base);
  fill_rect(s.window, def.base);
  for (PlacedElement& placed : s.elements) {
    if (placed.element->kind != ElementKind::kColourArea) continue;
    for (const Copy& c : placed.copies) paint_colour_area(s, *placed.element, c, before);
  }

  // Pass 2.
  for (PlacedElement& placed : s.elements) {
    const Element& e = *placed.element;
    if (e.kind == ElementKind::kColourArea) continue;
    for (Copy& c : placed.copies) {
      const Attr own =
          e.colour == kFromBeneath ? s.map_at(c.row, c.col) : static_cast<Attr>(e.colour);
      c.colour = with_modifiers(e, own);
      c.selected = e.selected == kSwapColours ? swapped(c.colour) : static_cast<Attr>(e.selected);
    }
  }

  // Pass 3, and the field list (menu items belong to the menu field before them).
  Field* menu_field = nullptr;
  for (PlacedElement& placed : s.elements) {
    const Element& e = *placed.element;
    if (e.kind == ElementKind::kScreenString || e.kind == ElementKind::kDisplayField) {
      const std::string initial = e.kind == ElementKind::kDisplayField && e.picture != nullptr
                                      ? e.picture->format(0)
                                      : std::string();
      placed.shown.assign(placed.copies.size(), padded(initial, e.width));
    }
    if (const FieldKind* kind = field_kind(e.kind)) {
      Field f;
      f.number = static_cast<int>(s.fields.size()) + 1;
      f.placed = &placed;
      s.fields.push_back(std::move(f));
      if (e.kind == ElementKind::kMenuField) menu_field = &s.fields.back();
      kind->draw(s.fields.back());
      continue;
    }
    if (e.kind == ElementKind::kMenuItem && menu_field != nullptr) {
      menu_field->items.push_back(&placed);
    }
    paint_pass_three(placed);
  }
}

}  // namespace zentory::screen_engine::detail
