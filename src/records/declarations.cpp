/*
 * Builds the descriptions from which ZENTORY_FILE() and SITEINFO_FILE() make their record files on
 * first use. Each call fills a new value and returns it, keeping no state. Offsets and record
 * lengths come from named constants, but the key widths are literals here and have to agree with
 * the record layout.
 */
#include "records/declarations.h"

#include "records/files.h"
#include "records/inventory_record.h"
#include "records/record_codec.h"

namespace zentory::records {
namespace {

files::KeyDeclaration text_key(std::uint16_t offset, std::uint16_t length,
                               std::uint8_t attributes) {
  return {{offset, length, files::KeyKind::kText}, attributes};
}

}  // namespace

files::FileDeclaration inventory_declaration() {
  constexpr std::uint8_t kFoldedWithDuplicates = files::kKeyDuplicates | files::kKeyCaseFold;
  files::FileDeclaration d;
  d.name = "ZENTORY.DAT";
  d.field_count = kInventoryFieldCount;
  d.record_length = kInventoryRecordLength;
  d.memo_length = kMemoLength;
  // Sized before the assignments below index into it: BY_ITEM, key 1, fills slot 0 and
  // BY_WHERESTO, key 5, slot 4.
  d.keys.resize(5);
  // Index = key number - 1, which is also the key file's extension number - 1.
  d.keys[BY_ITEM - 1] = {{inventory_offsets::kItem, 2, files::KeyKind::kSigned16},
                         files::kKeyCaseFold};
  d.keys[BY_PUB - 1] = text_key(inventory_offsets::kPub, 30, kFoldedWithDuplicates);
  d.keys[BY_PRODUCT - 1] = text_key(inventory_offsets::kProduct, 30, kFoldedWithDuplicates);
  d.keys[BY_WHEREINS - 1] = text_key(inventory_offsets::kWhereIns, 30, kFoldedWithDuplicates);
  d.keys[BY_WHERESTO - 1] = text_key(inventory_offsets::kWhereSto, 30, kFoldedWithDuplicates);
  d.keeps_history = true;
  // The licence terms, beside each item in ZENTORY.TRM, owned by its item number.
  d.side = {kTermsLength, {inventory_offsets::kItem, 2, files::KeyKind::kSigned16}};
  return d;
}

// Keys, memo length, history and side data are not set, so they keep FileDeclaration's defaults.
files::FileDeclaration site_declaration() {
  files::FileDeclaration d;
  d.name = "SITEINFO.DAT";
  d.field_count = kSiteFieldCount;
  d.record_length = kSiteRecordLength;
  return d;
}

}  // namespace zentory::records
