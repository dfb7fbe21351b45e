// SIT:ZIP is a picture text: it always holds the ZIP picture's display text
// (#####-####, blank when zero), never a number.
#pragma once

#include <string_view>

#include "records/inventory_record.h"

namespace zentory::records {

// The number's digits right-aligned in the nine digit positions, zeros to their left;
// 10 blanks when no digit is 1 to 9.
void store_zip(SiteRecord& site, double number);
// Typed text through the picture: "12345" is stored as "12345-0000".
void store_zip_text(SiteRecord& site, std::string_view typed);
// The nine digit positions read back as a number (blanks count as 0).
double zip_number(const SiteRecord& site);

}  // namespace zentory::records
