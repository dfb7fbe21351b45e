// The passes every check runs, on the data file's slots, its memo chains and its keys:
//   1. Every slot: its checksum (a file of the earlier layout has none), a status byte
//      of a live or a deleted record; the live records' bytes are kept for the keys.
//   2. Live records counted as the header says; the deleted ones each once on the free
//      list, and nothing else on it.
//   3. Every live record's memo chain readable, no block in two chains, the blocks in
//      use and the free ones together all the blocks there are.
//   4. The caller's judge on every live record.
//   5. Each key against a rebuild done in memory: the entries a rebuild would give
//      (every live record whose value the key takes, value then record number). A
//      unique key must not hold one value twice; that is the data's fault, not the key
//      file's, so it is found against the data file.
//   6. The key file (a missing, stale or foreign one is the finding instead): its tree
//      well formed, and its entries in the order walked compared with those of step 5:
//      entries missing, entries extra (for records gone or holding another value),
//      entries out of order.

#include "platform/files/inspect/check_passes.h"

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/btree/key_value.h"
#include "platform/files/bytes.h"

namespace zentory::files::inspect {
namespace {

constexpr std::uint32_t kSlotsPerRead = 256;
// Records found one by one before the rest are only counted.
constexpr std::size_t kListed = 10;

void check_memo(const storage::MemoFile& memo, const std::string& data_path,
                const std::vector<std::uint32_t>& memo_refs, CheckedFile* out) {
  const std::string& path = memo.path();
  const std::uint32_t blocks = memo.state().block_count;
  std::vector<std::uint32_t> owner(blocks + 1, 0);
  std::vector<std::uint32_t> chain;
  bool broken = false;
  for (std::uint32_t n = 1; n <= out->slot_count; ++n) {
    if (!out->is_live(n) || memo_refs[n] == 0) continue;
    if (Fault f = memo.chain(memo_refs[n], &chain); f.failed()) {
      broken = true;
      out->add(Problem::kNotesBroken, data_path, n).fault = std::move(f);
      continue;
    }
    for (const std::uint32_t b : chain) {
      if (owner[b] != 0)
        out->add(Problem::kBlockShared, path).figures = {b, owner[b], n};
      else
        owner[b] = n;
    }
  }
  if (Fault f = memo.free_blocks(&chain); f.failed()) {
    out->add(Problem::kMemoFreeListDamaged, path).fault = std::move(f);
    return;
  }
  for (const std::uint32_t b : chain) {
    if (owner[b] != 0)
      out->add(Problem::kFreeBlockInUse, path).figures = {b, owner[b]};
    else
      owner[b] = ~0u;
  }
  const auto accounted = static_cast<std::uint32_t>(
      std::count_if(owner.begin() + 1, owner.end(), [](std::uint32_t o) { return o != 0; }));
  // The blocks of a broken chain are not counted as in use; they are not lost either.
  if (accounted < blocks && !broken)
    out->add(Problem::kBlocksLost, path).figures = {blocks - accounted};
}

// Steps 1 to 4; false when the slots could not be read through.
bool check_records(const storage::DataFile& data, const storage::MemoFile* memo,
                   const FieldJudge& judge, CheckedFile* out) {
  const std::string& path = data.path();
  const storage::DataState& state = data.state();
  const std::size_t length = data.declaration().record_length;
  out->record_length = length;
  out->slot_count = state.slot_count;
  out->live.assign(state.slot_count + 1, 0);
  out->bytes.assign(state.slot_count * length, 0);
  std::vector<std::uint32_t> memo_refs(state.slot_count + 1, 0);
  std::vector<std::uint32_t> next_free(state.slot_count + 1, 0);
  std::vector<std::uint8_t> deleted(state.slot_count + 1, 0);
  std::uint32_t live = 0;
  const std::size_t stored = data.stored_length();
  std::vector<std::uint8_t> chunk(kSlotsPerRead * stored);
  for (std::uint32_t first = 1; first <= state.slot_count; first += kSlotsPerRead) {
    const std::uint32_t count = std::min(kSlotsPerRead, state.slot_count - first + 1);
    if (Fault f = data.read_slots_as_stored(first, count, chunk); f.failed()) {
      Finding& unread = out->add(Problem::kSlotsUnreadable, path);
      unread.figures = {first};
      unread.fault = std::move(f);
      return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t n = first + i;
      const std::uint8_t* slot = chunk.data() + static_cast<std::size_t>(i) * stored;
      if (!data.slot_is_sound(slot))
        out->add(Problem::kSlotDamaged, path, n);
      else if ((slot[0] & ~storage::kStatusDeleted) != 0)
        out->add(Problem::kStatusDamaged, path, n);
      if ((slot[0] & storage::kStatusDeleted) != 0) {
        deleted[n] = 1;
        next_free[n] = load_u32(slot + 1);
        continue;
      }
      ++live;
      out->live[n] = 1;
      memo_refs[n] = load_u32(slot + 1);
      std::memcpy(out->bytes.data() + (n - 1) * length, slot + storage::kRecordHeaderLength,
                  length);
    }
  }
  out->records = static_cast<std::int32_t>(live);
  if (live != state.live_count)
    out->add(Problem::kLiveCountWrong, path).figures = {state.live_count, live};
  std::uint32_t on_list = 0;
  for (std::uint32_t at = state.free_head; at != 0; at = next_free[at]) {
    if (at > state.slot_count || deleted[at] != 1) {
      out->add(Problem::kFreeListDamaged, path).figures = {at};
      break;
    }
    deleted[at] = 2;
    ++on_list;
  }
  if (on_list < state.slot_count - live)
    out->add(Problem::kFreeSlotsMissing, path).figures = {state.slot_count - live - on_list};
  if (memo != nullptr) check_memo(*memo, path, memo_refs, out);
  for (std::uint32_t n = 1; judge && n <= out->slot_count; ++n) {
    if (!out->is_live(n)) continue;
    if (const std::uint64_t code = judge(out->record(n)); code != 0)
      out->add(Problem::kFieldDamaged, path, n).figures = {code};
  }
  return true;
}

using Entry = std::string;

std::uint32_t record_of(const Entry& entry) {
  return load_u32_be(reinterpret_cast<const std::uint8_t*>(entry.data()) + entry.size() -
                     btree::kRecordNumberBytes);
}

std::vector<Entry> expected_entries(const CheckedFile& data, const KeyDeclaration& key) {
  std::vector<Entry> out;
  std::vector<std::uint8_t> entry(btree::entry_length(key));
  for (std::uint32_t n = 1; n <= data.slot_count; ++n) {
    if (!data.is_live(n) || !btree::key_takes_record(key, data.record(n))) continue;
    btree::build_key_entry(key, data.record(n), n, entry);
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

// Steps 5 and 6.
void check_keys(const FileDeclaration& declaration, const inspect::KeyFileOf& key_file,
                CheckedFile* out) {
  for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
    const std::vector<Entry> expected = expected_entries(*out, declaration.keys[k]);
    check_unique_values(declaration.keys[k], k, declaration.name, expected, out);
    btree::KeyFile* file = key_file(k);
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

}  // namespace

// Side records of deleted records, or left in a slot by a program that keeps none (of
// another owner), are no one's: never read, written over by the slot's next record.
void check_side(const storage::SideFile& side, const SideDeclaration& declared, CheckedFile* out) {
  out->side_kept = true;
  Fault f = side.scan(out->slot_count, [&](std::uint32_t n, const storage::SideSlot& slot) {
    if (!out->is_live(n)) return;
    if (slot.kind == storage::SideSlot::Kind::kDamaged) {
      out->add(Problem::kSideDamaged, side.path(), n);
    } else if (slot.owner == storage::owner_of(declared, out->record(n))) {
      ++out->side_records;
    }
  });
  if (f.failed()) out->add(Problem::kSideDamaged, side.path()).fault = std::move(f);
}

void check_parts(const storage::DataFile& data, const storage::MemoFile* memo,
                 const storage::SideFile* side, const FieldJudge& judge,
                 const inspect::KeyFileOf& key_file, CheckedFile* out) {
  const bool read_through = check_records(data, memo, judge, out);
  if (read_through && side != nullptr) check_side(*side, data.declaration().side, out);
  if (read_through && key_file) check_keys(data.declaration(), key_file, out);
}

}  // namespace zentory::files::inspect
