// zentory --list ORDER: one of the four printed listings, written to standard output
// byte for byte as the printer receives it from the reports menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "reports/listings.h"
#include "tools/console.h"

namespace zentory::command_line {

// The order a user names: the listing's number on the reports menu (1-4), the key's
// name (item, product, whereins, wheresto) or a word for it (number, name, installed,
// installation, stored, storage, ...), in any case. Nothing for any other name.
std::optional<reports::ListingOrder> listing_order_named(std::string_view name);

// Writes the listing to console.out, headed with `today`'s date. 0: written; 1: it
// stopped at a record that could not be read (named); 2: the files could not be
// opened (another ZenTory has them, the key files must be rebuilt, ...) or the output
// not written.
int run_list(reports::ListingOrder order, std::int32_t today, tools::Console& console);

// The names --help shows.
inline constexpr const char* kListingNames = "item|product|whereins|wheresto";

}  // namespace zentory::command_line
