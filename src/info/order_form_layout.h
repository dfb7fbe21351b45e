// The order form as a print block, and the values the form procedure assigns to it.
// Internal to the order form.
#pragma once

#include <string>

#include "records/inventory_record.h"
#include "reports/report_model.h"

namespace zentory::info::order_form {

// Lines on a page of the form (the form itself is the page header and counts none).
inline constexpr int kPageLength = 30;

enum Slot { kDate, kCityLine };

// The whole form, 29 lines: the sender's company and address lines are bound to `site`
// (refreshed each time it prints; line 10 prints even when blank); the date and the city
// line are assigned.
reports::Block form(const records::SiteRecord& site);

// Line 11: the city without trailing blanks, ", ", both characters of the state, three
// blanks and the ZIP as stored, cut at 36 characters.
std::string city_line(const records::SiteRecord& site);

}  // namespace zentory::info::order_form
