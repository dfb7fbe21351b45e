// The record slots of a data file seen from outside the manager: where a slot starts,
// setting its checksum after a test changed it, and the layout before slot checksums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentory::files::testing {

// Where record n's slot starts in a data file of the current layout, and its length.
std::size_t slot_length(std::size_t record_length = 64);
std::size_t slot_at(std::int32_t record, std::size_t record_length = 64);
// Sets record n's checksum to match its bytes, as a writer that got the record wrong
// would leave it.
void seal_slot(std::vector<std::uint8_t>* data, std::int32_t record,
               std::size_t record_length = 64);
// The same data file in the layout before slot checksums (version 1).
std::vector<std::uint8_t> earlier_layout(const std::vector<std::uint8_t>& data);
// The data file's layout version (its header's bytes 8..9).
int layout_version(const std::vector<std::uint8_t>& data);

}  // namespace zentory::files::testing
