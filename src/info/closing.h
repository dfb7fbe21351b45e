// The closing pages: the end procedure that the opening screen registers.
#pragma once

namespace zentory::info {

void CLOSING();

}  // namespace zentory::info
