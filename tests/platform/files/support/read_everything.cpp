/*
 * Walks each key in both directions, then fetches by record number, counting successful reads in
 * one ReadResult. A walk ends on kRecordNotAvailable rather than on eof() or bof(), so those flags
 * are themselves tested against what the read returns.
 */
#include "read_everything.h"

#include "data/error_codes.h"

namespace zentory::files::testing {

ReadResult read_everything(KeyedFile& file, std::int32_t highest_record) {
  ReadResult result;
  auto failed = [&](const Status& s) {
    result.code = s.code();
    result.fatal = s.fatal();
    return result;
  };
  // With 10 records the limit is 12: reaching step 13 without an end gives code -1.
  const std::int64_t limit = static_cast<std::int64_t>(file.records()) + 2;
  for (std::size_t key = 0; key < file.declaration().keys.size(); ++key) {
    for (const bool forward : {true, false}) {
      if (Status s = file.set(key); !s.ok()) return failed(s);
      for (std::int64_t steps = 0;; ++steps) {
        if (steps > limit) {
          result.code = -1;
          return result;
        }
        const bool at_end = forward ? file.eof() : file.bof();
        const Status s = forward ? file.next() : file.previous();
        if (s.code() == data::kRecordNotAvailable) break;
        if (!s.ok()) return failed(s);
        if (at_end) {
          // Said to be at the end, yet a record came.
          result.code = -2;
          return result;
        }
        ++result.records_read;
      }
    }
  }
  // Number 0 and the one past the highest are tried too; kRecordNotFound is accepted for any
  // number.
  for (std::int32_t n = 0; n <= highest_record + 1; ++n) {
    const Status s = file.get(n);
    if (s.ok())
      ++result.records_read;
    else if (s.code() != data::kRecordNotFound)
      return failed(s);
  }
  return result;
}

}  // namespace zentory::files::testing
