// The inventory record (RECORD, prefix ZEN) of ZENTORY.DAT and the site record (prefix
// SIT) of SITEINFO.DAT, as the program sees them. On disk they are encoded field by field
// (see record_codec.h); these structs are the record buffers.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/fixed_text.h"

namespace zentory::records {

inline constexpr int kInventoryRecordLength = 308;
inline constexpr int kInventoryFieldCount = 18;
inline constexpr int kMemoLength = 210;
inline constexpr int kMemoLineLength = 70;
inline constexpr int kMemoLines = 3;

// An item's licence terms. They are kept beside its record, in a companion file of
// their own, so that the record's bytes in ZENTORY.DAT stay as they were. All four zero:
// the item has no terms (and no entry in that file).
struct LicenceTerms {
  std::int32_t EXPIRES = 0;       // a date (day number); 0 = none
  std::int16_t TERM_MONTHS = 0;   // 0-999; 0 = perpetual
  double RENEWAL_COST = 0;        // as COST: a whole number of cents, packed 7.2 on disk
  std::int16_t SEATS_IN_USE = 0;  // 0-999, against NUM_USERS
  bool operator==(const LicenceTerms&) const = default;
  bool none() const { return *this == LicenceTerms{}; }
};

struct InventoryRecord {
  std::int16_t ITEM = 0;
  std::uint8_t DELETE_IT = 0;
  data::FixedText<30> PUB;
  double PUB_PHONE = 0;
  std::int16_t PUB_EXT = 0;
  std::uint8_t NUM_USERS = 0;
  data::FixedText<30> PRODUCT;
  data::FixedText<15> SERIAL;
  data::FixedText<30> REG_TO;
  double COST = 0;  // packed decimal 7.2 on disk; always a whole number of cents
  std::int32_t ACQUIRED = 0;
  std::int32_t UPGRADED = 0;
  std::int32_t DISPOSED = 0;
  data::FixedText<76> DISPOSITION;
  data::FixedText<6> VERSION;
  data::FixedText<30> WHEREINS;
  data::FixedText<30> WHERESTO;
  data::FixedText<30> WHEREDOCS;
  // The memo: three lines of 70 characters, one after the other.
  data::FixedText<kMemoLength> COMMENTS;
  LicenceTerms TERMS;

  // Line n (1..3) of COMMENTS, 70 characters.
  std::string_view comment_line(int n) const {
    return COMMENTS.view().substr(static_cast<std::size_t>(n - 1) * kMemoLineLength,
                                  kMemoLineLength);
  }
};

inline constexpr int kSiteRecordLength = 145;
inline constexpr int kSiteFieldCount = 6;

struct SiteRecord {
  data::FixedText<36> COMPANY;
  data::FixedText<36> ADDRESS_1;
  data::FixedText<36> ADDRESS_2;
  data::FixedText<25> CITY;
  data::FixedText<2> STATE;
  // The ZIP picture's display text (#####-####, blank when zero), never a number.
  data::FixedText<10> ZIP;
};

}  // namespace zentory::records
