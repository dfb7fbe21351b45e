// The screens of the setup introduction and the site form, and the numbers of their
// fields. Internal to the setup.
#pragma once

#include "screen_engine/screen_definition.h"

namespace zentory::setup {

// The introduction: a pop-up placed next to the current field.
namespace intro {
inline constexpr int kBackOutMarker = 1;
inline constexpr int kPrompt = 2;
inline constexpr int kGoOnMarker = 3;
}  // namespace intro
screen_engine::ScreenDefinition setup_intro_definition();

// The site form over the site record buffer, fixed at row 2, column 5.
namespace form {
inline constexpr int kBackOutMarker = 1;
inline constexpr int kWriteMarker = 8;
enum ElementId { kDateId = 1 };
}  // namespace form
screen_engine::ScreenDefinition site_form_definition();

}  // namespace zentory::setup
