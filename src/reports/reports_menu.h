// The reports menu: the four inventory listings, behind item 6 of the main menu.
#pragma once

namespace zentory::reports {

void REPORTS();

}  // namespace zentory::reports
