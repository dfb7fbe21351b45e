// The maker of ZenTory as the program names it: on the opening screen, on the closing
// page that tells how to order, and on the printed order form. Placeholders of ours,
// kept here alone so that the three cannot tell the user different things.
#pragma once

#include <string_view>

namespace zentory::data::maker {

inline constexpr std::string_view kName =
    "Orivel Data Systems";  // one word a row on the opening screen
inline constexpr std::string_view kStreet = "1420 Cedar Ridge Road, Suite 5";
inline constexpr std::string_view kTown = "Fernwick, WA 98999";  // town, state, postal code
inline constexpr std::string_view kTelephone = "(206) 555-0142";

// The registered version in dollars, and the sales tax that buyers in the maker's
// state add.
inline constexpr std::string_view kPrice = "49.00";
inline constexpr std::string_view kShipping = "5.00";
inline constexpr std::string_view kTaxState = "Washington";
inline constexpr std::string_view kTaxRate = "8.2%";

}  // namespace zentory::data::maker
