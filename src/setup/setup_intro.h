// The setup introduction: a pop-up that explains the site setup and leads to the site
// form. F9 on the main menu calls it.
#pragma once

namespace zentory::setup {

void SETUP_INTRO();

}  // namespace zentory::setup
