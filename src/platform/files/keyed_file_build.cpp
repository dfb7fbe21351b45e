// Rebuilding the key files from the data file:
//   1. Close the key files. When the log holds changes, sync the data and memo files and
//      empty it, so that nothing replayed later can undo the repairs below.
//   2. Read the data file once, in large runs of slots; for every live record and every
//      key that takes it, hand its entry to that key's sorter (memory bounded; sorted
//      runs spill to a scratch file and are merged). Note each slot's status and memo
//      reference, and repair the counts and free lists from them (repair.cpp).
//   3. For each key, write a new file next to the old one (".K01.TMP"): the tree bottom-up
//      from the sorted entries, then its header (clean, stamped with the data file's
//      identity and generation); sync it and rename it over the old file.
//   4. Sync the directory; reopen the key files.
// Repeated values in a unique key do not stop the build: every record is entered, and
// the record numbers concerned are listed in the .BLD text file, under the line "The
// Following record numbers are duplicates for:" and the key file's name.

#include <algorithm>
#include <cstring>
#include <string>

#include "data/error_codes.h"
#include "platform/files/btree/entry_sorter.h"
#include "platform/files/btree/key_value.h"
#include "platform/files/btree/tree_writer.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "platform/files/replace_file.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_file_impl.h"

namespace zentory::files {
namespace {

constexpr std::size_t kSortMemory = 32u << 20;
constexpr std::size_t kReadBytes = 1u << 20;

}  // namespace

Fault KeyedFile::Impl::build_keys(bool* duplicates) {
  *duplicates = false;
  // The trees are replaced and the records repaired: nothing found in them serves.
  caches_.forget();
  for (auto& key : files_.keys) key->close();
  files_.keys.clear();
  session_.state = State::kNeedsRebuild;
  const std::size_t key_count = declaration_.keys.size();
  const std::string scratch = companion_of(declaration_.name, kTemporaryExtension);

  if (Fault f = flush_pending(); f.failed()) return f;
  if (files_.log->has_records() && !session_.checkpoint_failure.failed()) {
    if (Fault f = files_.data->sync(); f.failed()) return f;
    if (Fault f = sync_companions(); f.failed()) return f;
    if (Fault f = files_.log->reset(); f.failed()) return f;
  }

  std::vector<std::unique_ptr<btree::EntrySorter>> sorters;
  for (std::size_t k = 0; k < key_count; ++k)
    sorters.push_back(std::make_unique<btree::EntrySorter>(
        fs_, scratch + std::to_string(k + 1),
        static_cast<std::uint32_t>(btree::entry_length(declaration_.keys[k])),
        kSortMemory / std::max<std::size_t>(key_count, 1)));

  const std::uint32_t stored = files_.data->stored_length();
  const std::uint32_t per_read = std::max<std::uint32_t>(1, kReadBytes / stored);
  const std::uint32_t slots = files_.data->state().slot_count;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(per_read) * stored);
  std::vector<std::uint8_t> entry(storage::kRecordHeaderLength + 256 + btree::kRecordNumberBytes);
  std::vector<std::uint8_t> deleted(slots + std::size_t{1}, 0);
  std::vector<std::uint32_t> links(slots + std::size_t{1}, 0);
  std::vector<std::uint32_t> memo_refs;
  for (std::uint32_t first = 1; first <= slots; first += per_read) {
    const std::uint32_t count = std::min(per_read, slots - first + 1);
    // A slot whose checksum fails still gives its keys: the damage is the check's to
    // report and a read's to refuse, and the keys stay in step with the slots either way.
    if (Fault f = files_.data->read_slots_as_stored(first, count, buffer); f.failed()) return f;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* slot = buffer.data() + static_cast<std::size_t>(i) * stored;
      links[first + i] = load_u32(slot + 1);
      if ((slot[0] & storage::kStatusDeleted) != 0) {
        deleted[first + i] = 1;
        continue;
      }
      if (links[first + i] != 0) memo_refs.push_back(links[first + i]);
      std::span<const std::uint8_t> record{slot + storage::kRecordHeaderLength,
                                           declaration_.record_length};
      for (std::size_t k = 0; k < key_count; ++k) {
        const KeyDeclaration& key = declaration_.keys[k];
        if (!btree::key_takes_record(key, record)) continue;
        btree::build_key_entry(key, record, first + i, {entry.data(), btree::entry_length(key)});
        if (Fault f = sorters[k]->add(entry.data()); f.failed()) return f;
      }
    }
  }
  bool repaired = false;
  if (Fault f = files_.data->repair(deleted, links, &repaired); f.failed()) return f;
  if (repaired) {
    if (Fault f = files_.data->sync(); f.failed()) return f;
  }
  if (Fault f = empty_damaged_sides(deleted); f.failed()) return f;
  std::vector<std::uint8_t>().swap(deleted);
  std::vector<std::uint32_t>().swap(links);
  if (files_.memo) {
    if (Fault f = files_.memo->repair(memo_refs, &repaired); f.failed()) return f;
    if (repaired) {
      if (Fault f = files_.memo->sync(); f.failed()) return f;
    }
  }
  std::vector<std::uint32_t>().swap(memo_refs);

  const btree::KeyStamp stamp{files_.data->file_id(), files_.data->state().generation};
  std::string report;
  for (std::size_t k = 0; k < key_count; ++k) {
    const KeyDeclaration& key = declaration_.keys[k];
    const std::string path = companion_of(declaration_.name, key_extension(k));
    const auto length = static_cast<std::uint32_t>(btree::entry_length(key));
    const bool unique = (key.attributes & kKeyDuplicates) == 0;
    std::vector<std::uint32_t> repeated;
    Fault written = btree::KeyFile::write_anew(
        fs_, path, declaration_.name, key, k, stamp, [&](btree::TreeWriter& writer) {
          std::vector<std::uint8_t> previous(length);
          bool have_previous = false;
          Fault sorted = sorters[k]->finish([&](const std::uint8_t* e) -> Fault {
            if (unique && have_previous && std::memcmp(previous.data(), e, key.part.length) == 0) {
              const std::uint32_t earlier = load_u32_be(previous.data() + key.part.length);
              if (repeated.empty() || repeated.back() != earlier) repeated.push_back(earlier);
              repeated.push_back(load_u32_be(e + key.part.length));
            }
            std::memcpy(previous.data(), e, length);
            have_previous = true;
            return writer.add(e);
          });
          sorters[k].reset();  // its memory is free before the tree's last pages go out
          return sorted;
        });
    if (written.failed()) return written;
    if (!repeated.empty()) {
      report += "The Following record numbers are duplicates for:\n" + path + "\n";
      for (const std::uint32_t n : repeated) report += std::to_string(n) + "\n";
    }
  }
  if (const int e = fs_.sync_directory(declaration_.name); e != 0)
    return Fault::from_errno(e, declaration_.name);

  if (!report.empty()) {
    *duplicates = true;
    const std::string path = companion_of(declaration_.name, kBuildReportExtension);
    if (Fault f = replace_file(
            fs_, {path, path + std::string(kTemporaryExtension), declaration_.name}, report);
        f.failed())
      return f;
  }

  if (Fault f = measure_room(); f.failed()) return f;
  if (Fault f = open_keys(); f.failed()) return f;
  // The keys are whole again; the clean close records it (keys-behind flag, stamps).
  session_.changed = true;
  session_.state = State::kOpen;
  return {};
}

}  // namespace zentory::files
