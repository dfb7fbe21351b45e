// Each key file against a rebuild done in memory:
//   1. The entries a rebuild would give (every live record whose value the key takes,
//      value then record number). A unique key must not hold one value twice; that is
//      the data's fault, not the key file's, so it is found against the data file.
//   2. The key file, open (a missing, stale or foreign one is the finding instead); its
//      tree well formed, its entries collected in the order walked.
//   3. The two compared: entries missing, entries extra (for records that are gone or
//      hold another value), entries out of order.

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/check_passes.h"
#include "platform/files/key_value.h"

namespace zentory::files {
namespace {

// Records found one by one before the rest are only counted.
constexpr std::size_t kListed = 10;

using Entry = std::string;

std::uint32_t record_of(const Entry& entry) {
  return load_u32_be(reinterpret_cast<const std::uint8_t*>(entry.data()) + entry.size() -
                     kRecordNumberBytes);
}

std::vector<Entry> expected_entries(const CheckedFile& data, const KeyDeclaration& key) {
  std::vector<Entry> out;
  std::vector<std::uint8_t> entry(entry_length(key));
  for (std::uint32_t n = 1; n <= data.slot_count; ++n) {
    if (!data.is_live(n) || !key_takes_record(key, data.record(n))) continue;
    build_key_entry(key, data.record(n), n, entry);
    out.emplace_back(reinterpret_cast<const char*>(entry.data()), entry.size());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void check_unique_values(const KeyDeclaration& key, std::size_t k, const std::string& data_path,
                         const std::vector<Entry>& expected, CheckedFile* out) {
  if ((key.attributes & kKeyDuplicates) != 0) return;
  for (std::size_t i = 1; i < expected.size(); ++i) {
    if (std::memcmp(expected[i - 1].data(), expected[i].data(), key.part.length) != 0) continue;
    out->add(Problem::kValueRepeated, data_path, record_of(expected[i]), k).figures = {
        record_of(expected[i - 1])};
  }
}

// The differences of the entries walked in key file `path` from those expected, each
// listed up to kListed.
void compare(const std::vector<Entry>& walked, const std::vector<Entry>& expected,
             const std::string& path, std::size_t k, CheckedFile* out) {
  auto add = [&](Problem problem, std::uint32_t record, std::uint64_t figure = 0) {
    out->add(problem, path, record, k).figures[0] = figure;
  };
  std::size_t out_of_order = 0;
  for (std::size_t i = 1; i < walked.size(); ++i)
    if (walked[i - 1] >= walked[i]) ++out_of_order;
  std::vector<Entry> sorted = walked;
  std::sort(sorted.begin(), sorted.end());
  std::vector<Entry> missing, extra;
  std::set_difference(expected.begin(), expected.end(), sorted.begin(), sorted.end(),
                      std::back_inserter(missing));
  std::set_difference(sorted.begin(), sorted.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  for (std::size_t i = 0; i < missing.size() && i < kListed; ++i)
    add(Problem::kEntryMissing, record_of(missing[i]));
  if (missing.size() > kListed) add(Problem::kMoreEntriesMissing, 0, missing.size() - kListed);
  for (std::size_t i = 0; i < extra.size() && i < kListed; ++i) {
    const std::uint32_t n = record_of(extra[i]);
    add(out->is_live(n) ? Problem::kEntryWrongValue : Problem::kEntryOfNoRecord, n);
  }
  if (extra.size() > kListed) add(Problem::kMoreEntriesExtra, 0, extra.size() - kListed);
  if (out_of_order > 0) add(Problem::kOutOfOrder, 0, out_of_order);
}

}  // namespace

void check_keys(const FileDeclaration& declaration, const KeyFileOf& key_file, CheckedFile* out) {
  for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
    const std::vector<Entry> expected = expected_entries(*out, declaration.keys[k]);
    check_unique_values(declaration.keys[k], k, declaration.name, expected, out);
    KeyFile* file = key_file(k);
    if (file == nullptr) continue;
    std::vector<std::string> faults;
    std::vector<Entry> walked;
    const std::size_t length = file->entry_length();
    Fault f = file->tree().check(&faults, [&](const std::uint8_t* entry) {
      walked.emplace_back(reinterpret_cast<const char*>(entry), length);
    });
    if (f.failed()) {
      out->add(Problem::kKeyUnreadable, file->path(), 0, k).fault = std::move(f);
      continue;
    }
    if (!faults.empty()) {
      Finding& damaged = out->add(Problem::kKeyDamaged, file->path(), 0, k);
      damaged.figures = {faults.size()};
      damaged.fault = Fault::fatal(data::kKeyFileMustBeRebuilt, faults.front());
    }
    compare(walked, expected, file->path(), k, out);
  }
}

}  // namespace zentory::files
