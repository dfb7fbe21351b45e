/*
 * Walks an open inventory file by record number, from 1 to the last, so no key order is relied on,
 * and decodes the live records. A number that holds no record is passed over. The two readers
 * differ in what a failed read does: read_every_item notes it, reopens the file and goes on, while
 * highest_item_number stops there and reports the record.
 */
#include "tools/inventory_reading.h"

#include <algorithm>

#include "data/error_codes.h"
#include "records/record_codec.h"

namespace zentory::tools {
namespace {

// Calls `each` with every live record, decoded.
template <class Each>
files::Status for_each_item(files::KeyedFile& file, std::int32_t* failed_at, Each each) {
  // Decoded into anew for each record, so `each` must copy what it wants to keep.
  records::InventoryRecord item;
  const std::int32_t last = file.last_record_number();
  for (std::int32_t n = 1; n <= last; ++n) {
    const files::Status s = file.get(n);
    if (s.code() == data::kRecordNotFound) continue;
    if (!s.ok()) {
      *failed_at = n;
      return s;
    }
    records::decode(file.record(), file.memo(), item, file.side());
    each(n, item);
  }
  return files::Status::ok_status(files::Operation::kGet);
}

}  // namespace

files::Status read_every_item(files::KeyedFile& file, std::vector<NumberedItem>* items,
                              std::vector<UnreadableRecord>* unreadable) {
  items->clear();
  unreadable->clear();
  // A negative count cast to size_t would ask for an enormous reservation.
  items->reserve(static_cast<std::size_t>(std::max(0, file.records())));
  records::InventoryRecord item;
  for (std::int32_t n = 1; n <= file.last_record_number(); ++n) {
    const files::Status s = file.get(n);
    if (s.code() == data::kRecordNotFound) continue;
    if (s.ok()) {
      records::decode(file.record(), file.memo(), item, file.side());
      items->push_back({n, item});
      continue;
    }
    unreadable->push_back({n, s});
    // A damaged record can leave the file unusable for this session.
    (void)file.close();
    // A file with stale keys, or one that can only be read, still serves reads by number, so those
    // two codes let the walk go on. After another failure the items read so far stay in *items.
    const files::Status reopened = file.open();
    if (!reopened.ok() && reopened.code() != data::kKeyFileMustBeRebuilt &&
        reopened.code() != data::kFileOpenedReadOnly)
      return reopened;
  }
  return files::Status::ok_status(files::Operation::kGet);
}

files::Status highest_item_number(files::KeyedFile& file, std::int16_t* highest,
                                  std::int32_t* failed_at) {
  *highest = 0;
  // Starting from 0, item numbers -3 and 0 leave the result at 0.
  return for_each_item(file, failed_at,
                       [highest](std::int32_t, const records::InventoryRecord& item) {
                         *highest = std::max(*highest, item.ITEM);
                       });
}

}  // namespace zentory::tools
