// TEMPORARY stand-in until the closing pages land: ends at once, so that the end of the
// program goes straight on. Delete this file when closing.cpp arrives.
#include "info/closing.h"

namespace zentory::info {

void CLOSING() {}

}  // namespace zentory::info
