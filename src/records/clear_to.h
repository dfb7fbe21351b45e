// How a record buffer is cleared.
#pragma once

namespace zentory::records {

enum class ClearTo { kBlank, kLowest, kHighest };

}  // namespace zentory::records
