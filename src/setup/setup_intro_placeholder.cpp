// TEMPORARY stand-in until the site setup lands: returns at once, so that F9 on the main
// menu comes straight back. Delete this file when setup_intro.cpp arrives.
#include "setup/setup_intro.h"

namespace zentory::setup {

void SETUP_INTRO() {}

}  // namespace zentory::setup
