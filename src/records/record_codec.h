// The records' bytes as the file manager stores them: every field at its offset,
// numbers little-endian, texts as their bytes, the cost as packed decimal 7.2, the
// telephone number as an IEEE double. Encoded field by field, never copied as a struct.
// Also the three ways of clearing a record buffer.
#pragma once

#include <cstdint>
#include <span>

#include "records/clear_to.h"
#include "records/inventory_record.h"

namespace zentory::records {

// Offsets of the inventory fields the keys are built from.
namespace inventory_offsets {
inline constexpr std::uint16_t kItem = 0;
inline constexpr std::uint16_t kPub = 3;
inline constexpr std::uint16_t kProduct = 44;
inline constexpr std::uint16_t kWhereIns = 218;
inline constexpr std::uint16_t kWhereSto = 248;
}  // namespace inventory_offsets

inline constexpr int kCostDigits = 7;
inline constexpr int kCostDecimals = 2;

// The bytes of an item's licence terms in the terms file: the expiry date, the term, the
// renewal cost (packed as the cost) and the seats in use, little-endian; all zero when the
// item has none.
inline constexpr std::uint16_t kTermsLength = 16;

// REQUIRES: record holds kInventoryRecordLength bytes, memo kMemoLength, terms
// kTermsLength or none (the terms are then neither written nor read: decode leaves the
// item without terms).
void encode(const InventoryRecord& in, std::span<std::uint8_t> record, std::span<std::uint8_t> memo,
            std::span<std::uint8_t> terms = {});
void decode(std::span<const std::uint8_t> record, std::span<const std::uint8_t> memo,
            InventoryRecord& out, std::span<const std::uint8_t> terms = {});
void encode(const LicenceTerms& in, std::span<std::uint8_t> terms);
// Shorter input (none included) reads as zeros.
void decode(std::span<const std::uint8_t> terms, LicenceTerms& out);

// REQUIRES: record holds kSiteRecordLength bytes.
void encode(const SiteRecord& in, std::span<std::uint8_t> record);
void decode(std::span<const std::uint8_t> record, SiteRecord& out);

// Blank: texts to spaces, numbers to 0. Lowest: texts to bytes 00, numbers to their
// minimum. Highest: texts to bytes FF, numbers to their maximum. The memo goes with
// the record; the licence terms are always left as none (no key is built from them).
void clear_record(InventoryRecord& record, ClearTo how);
void clear_record(SiteRecord& record, ClearTo how);

}  // namespace zentory::records
