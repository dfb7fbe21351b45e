// Each key file against a rebuild done in memory:
//   1. The file must open as the program opens it (present, of this key, stamped with
//      the data file's identity and generation, closed cleanly).
//   2. Its tree must be well formed; its entries are collected in the order walked.
//   3. The entries a rebuild would give (every live record whose value the key takes,
//      value then record number) are compared with them: entries missing, entries
//      extra (for records that are gone or hold another value), entries out of order.
//   4. A unique key must not hold one value twice; that is the data's fault, not the
//      key file's, so it is reported against the data file.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "platform/files/key_value.h"
#include "tools/file_check_parts.h"

namespace zentory::tools {
namespace {

// Records named one by one before the rest are only counted.
constexpr std::size_t kListed = 10;

using Entry = std::string;

std::uint32_t record_of(const Entry& entry) {
  return files::load_u32_be(reinterpret_cast<const std::uint8_t*>(entry.data()) + entry.size() -
                            files::kRecordNumberBytes);
}

std::vector<Entry> expected_entries(const DataSnapshot& data, const files::KeyDeclaration& key) {
  std::vector<Entry> out;
  const std::size_t length = files::entry_length(key);
  std::vector<std::uint8_t> entry(length);
  for (std::uint32_t n = 1; n <= data.slot_count; ++n) {
    if (!data.is_live(n) || !files::key_takes_record(key, data.record(n))) continue;
    files::build_key_entry(key, data.record(n), n, entry);
    out.emplace_back(reinterpret_cast<const char*>(entry.data()), length);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string open_problem(const files::Fault& f, const std::string& data_name) {
  switch (f.code()) {
    case data::kKeyFileMustBeRebuilt:
      return "is out of date: it does not match " + data_name +
             " (ZenTory stopped without closing it, or it comes from another copy of the files)";
    case data::kInvalidKeyFile:
      return "is not this order's key file, or its header is damaged";
    case data::kDataFileDoesNotMatch:
      return "was made for another key: its entries are shorter than this key needs";
    default:
      break;
  }
  return "cannot be read: " + data::error_text(f.code(), f.message());
}

class KeyCheck {
 public:
  KeyCheck(const DataSnapshot& data, const KeyMeaning& meaning, std::string path,
           FileReport* report)
      : data_(data), meaning_(meaning), path_(std::move(path)), report_(report) {}

  void compare(const std::vector<Entry>& walked, const std::vector<Entry>& expected) {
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
    for (std::size_t i = 0; i < missing.size() && i < kListed; ++i) {
      const std::uint32_t n = record_of(missing[i]);
      add(static_cast<std::int32_t>(n), data_.about_record(n), "is missing from " + meaning_.order);
    }
    if (missing.size() > kListed)
      add(0, {},
          std::to_string(missing.size() - kListed) + " more records are missing from " +
              meaning_.order);
    for (std::size_t i = 0; i < extra.size() && i < kListed; ++i) {
      const std::uint32_t n = record_of(extra[i]);
      if (data_.is_live(n))
        add(static_cast<std::int32_t>(n), data_.about_record(n),
            "stands in " + meaning_.order + " under a " + meaning_.field + " it does not have");
      else
        add(static_cast<std::int32_t>(n), {},
            "stands in " + meaning_.order + " but is not in " + data_.declaration->name);
    }
    if (extra.size() > kListed)
      add(0, {},
          std::to_string(extra.size() - kListed) + " more entries of " + meaning_.order +
              " belong to no record");
    if (out_of_order > 0)
      add(0, {},
          meaning_.order + " is out of order in " + std::to_string(out_of_order) +
              (out_of_order == 1 ? " place" : " places"));
  }

  void add(std::int32_t record, std::string about, std::string problem) {
    add_finding(report_, path_, std::move(problem), Remedy::kRepair, record, std::move(about));
  }

 private:
  const DataSnapshot& data_;
  const KeyMeaning& meaning_;
  std::string path_;
  FileReport* report_;
};

// Records sharing a value of a unique key, reported against the data file.
void check_unique_values(const DataSnapshot& data, const files::KeyDeclaration& key,
                         const KeyMeaning& meaning, const std::vector<Entry>& expected,
                         FileReport* report) {
  if ((key.attributes & files::kKeyDuplicates) != 0) return;
  for (std::size_t i = 1; i < expected.size(); ++i) {
    if (std::memcmp(expected[i - 1].data(), expected[i].data(), key.part.length) != 0) continue;
    const std::uint32_t first = record_of(expected[i - 1]);
    const std::uint32_t again = record_of(expected[i]);
    add_finding(report, data.declaration->name,
                "has the same " + meaning.field + " as record " + std::to_string(first) +
                    ", which no two items may share (change or delete one of them)",
                Remedy::kBackup, static_cast<std::int32_t>(again), data.about_record(again));
  }
}

}  // namespace

void check_key_files(files::FileSystem& view, const DataSnapshot& data,
                     const std::vector<KeyMeaning>& meanings, FileReport* report) {
  const files::FileDeclaration& d = *data.declaration;
  for (std::size_t k = 0; k < d.keys.size(); ++k) {
    const std::string path = files::companion_of(d.name, files::key_extension(k));
    const KeyMeaning& meaning = meanings[k];
    const std::vector<Entry> expected = expected_entries(data, d.keys[k]);
    check_unique_values(data, d.keys[k], meaning, expected, report);
    KeyCheck check(data, meaning, path, report);
    if (view.exists(path) == ENOENT) {
      check.add(0, {}, "is missing: it is the key file of " + meaning.order);
      continue;
    }
    files::KeyFile file(d.keys[k], k, path, 64, false);
    if (const files::Fault f = file.open(view, false, data.stamp); f.failed()) {
      check.add(0, {}, "(the key file of " + meaning.order + ") " + open_problem(f, d.name));
      continue;
    }
    std::vector<std::string> faults;
    std::vector<Entry> walked;
    const std::size_t length = file.entry_length();
    const files::Fault f = file.tree().check(&faults, [&](const std::uint8_t* entry) {
      walked.emplace_back(reinterpret_cast<const char*>(entry), length);
    });
    file.close();
    if (f.failed()) {
      check.add(0, {},
                "(the key file of " + meaning.order + ") is damaged and cannot be read through (" +
                    (f.where().empty() ? data::error_text(f.code()) : f.where()) + ")");
      continue;
    }
    if (!faults.empty()) {
      std::string what = "(the key file of " + meaning.order + ") is damaged: " + faults.front();
      if (faults.size() > 1)
        what += ", and " + std::to_string(faults.size() - 1) +
                (faults.size() == 2 ? " more fault" : " more faults");
      check.add(0, {}, what);
    }
    check.compare(walked, expected);
  }
}

}  // namespace zentory::tools
