// The forms the record's values take in exchanged files, and the checks a value read
// from one must pass before it is stored.
//
// Written: dates as ISO 8601 (YYYY-MM-DD), amounts with two decimals, the telephone as
// its digits, whole numbers as their digits; zeros that the screens show blank as
// empty. A stored value that has no such form (a day number outside the calendar, a
// telephone of 1e300) gives nothing, and the caller says so.
//
// Read: blanks around a value are ignored and an empty value is zero. Every reader
// refuses what would not come back exactly: too many digits or decimals, a date that
// does not exist, a number outside what the field and its picture hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentory::tools::exchange {

std::optional<std::string> iso_date_text(std::int32_t day);  // "" for 0
std::string money_text(double amount);                       // "" for 0
std::optional<std::string> telephone_text(double number);    // "" for 0
// The telephone as the screens show it, "(212)555-1234"; "" for 0 or no telephone.
std::string telephone_display(double number);

// Each returns false with the problem in words (the value quoted in it).
bool read_iso_date(std::string_view text, std::int32_t* day, std::string* problem);
// At most what the money picture shows (999,999.99), two decimals; a leading "-" and
// grouping commas are taken as the picture reads them.
bool read_money(std::string_view text, double* amount, std::string* problem);
// Up to 10 digits, or the telephone picture's own form "(212)555-1234".
bool read_telephone(std::string_view text, double* number, std::string* problem);
bool read_whole(std::string_view text, std::int64_t lowest, std::int64_t highest,
                std::int64_t* value, std::string* problem);

}  // namespace zentory::tools::exchange
