// The main menu: the program's hub between the opening screen and the end.
#pragma once

namespace zentory::run {

void MAIN();

}  // namespace zentory::run
