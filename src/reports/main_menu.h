// The main menu: the program's hub between the opening screen and the end.
#pragma once

namespace zentory::reports {

void MAIN();

}  // namespace zentory::reports
