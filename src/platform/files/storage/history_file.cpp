// History file header (512 bytes, integers little-endian):
//   0 8 magic "ZTRYHST1"   8 2 version (1)   10 2 header length (512)
//   16 8 identity of its data file
//   24 8 the data file's newest change when the history began (0: with the file)
//   32 4 the data file's live records then
//   448 4 crc32 of bytes 0..447
//   464 48 state: end u64 (where the next entry goes), the number of the last entry
//          u64, the sequence number u64 of the change that wrote it, at 488 the end and
//          at 496 the number of entries when an open batch began (0 and 0: none),
//          reserved, crc32 of 464..507 at 508
// Entry, from byte 512 on, each right after the one before:
//   0 4 payload length   4 4 crc32 of bytes 0..3 and 8 on   8 8 number (from 1, one
//   more than the entry before)   16 payload:
//     action u8 (1 add, 2 change, 3 delete, 4 restore), record number u32, time i64
//     (seconds since 1970 UTC), UTC offset i32 (seconds east), user (u16 length,
//     bytes), then the record before, its memo, the record after, its memo (each a u32
//     length and the bytes; a memo without its trailing blanks, an absent one empty),
//     then, only in an entry where either is not empty, the side record before and
//     after (the same way).

#include "platform/files/storage/history_file.h"

#include <algorithm>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"

namespace zentory::files::storage {
namespace {

constexpr std::uint8_t kMagic[8] = {'Z', 'T', 'R', 'Y', 'H', 'S', 'T', '1'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kStaticCrcOffset = 448;
// How far ahead of the last sound entry a reading looks for the next one after damage.
constexpr std::uint64_t kMaxNumberGap = 1u << 24;

std::uint32_t entry_crc(const std::uint8_t* entry, std::size_t payload) {
  const std::uint32_t crc = crc_of({entry, 4});
  return crc_of({entry + 8, 8 + payload}, crc);
}

// Reads the fields of a payload in order; any read past its end spoils it.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == bytes_.size(); }
  const std::uint8_t* take(std::size_t n) {
    if (!ok_ || bytes_.size() - at_ < n) {
      ok_ = false;
      return nullptr;
    }
    const std::uint8_t* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }
  std::uint8_t u8() {
    const std::uint8_t* p = take(1);
    return p ? *p : 0;
  }
  std::uint32_t u32() {
    const std::uint8_t* p = take(4);
    return p ? load_u32(p) : 0;
  }
  std::uint64_t u64() {
    const std::uint8_t* p = take(8);
    return p ? load_u64(p) : 0;
  }
  std::span<const std::uint8_t> bytes(std::size_t n) {
    const std::uint8_t* p = take(n);
    return p ? std::span<const std::uint8_t>(p, n) : std::span<const std::uint8_t>();
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void put_bytes(std::uint8_t*& p, std::span<const std::uint8_t> bytes) {
  store_u32(p, static_cast<std::uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(p + 4, bytes.data(), bytes.size());
  p += 4 + bytes.size();
}

Fault not_a_history(const std::string& path) {
  return Fault::code(data::kRunTimeMessage, base_name_of(path));
}

}  // namespace

bool decode_history_payload(std::span<const std::uint8_t> payload, HistoryEntry* out) {
  PayloadReader r(payload);
  const std::uint8_t action = r.u8();
  if (action < static_cast<std::uint8_t>(HistoryAction::kAdd) ||
      action > static_cast<std::uint8_t>(HistoryAction::kRestore))
    return false;
  out->action = static_cast<HistoryAction>(action);
  out->record_number = r.u32();
  out->time = static_cast<std::int64_t>(r.u64());
  out->utc_offset = static_cast<std::int32_t>(r.u32());
  const std::uint8_t* user_length = r.take(2);
  const std::span<const std::uint8_t> user = r.bytes(user_length ? load_u16(user_length) : 0);
  out->user = {reinterpret_cast<const char*>(user.data()), user.size()};
  out->old_record = r.bytes(r.u32());
  out->old_memo = r.bytes(r.u32());
  out->new_record = r.bytes(r.u32());
  out->new_memo = r.bytes(r.u32());
  out->old_side = {};
  out->new_side = {};
  if (r.ok() && !r.at_end()) {
    out->old_side = r.bytes(r.u32());
    out->new_side = r.bytes(r.u32());
  }
  if (!r.ok() || !r.at_end()) return false;
  // What each action holds: an add none of before, a delete none of after.
  const bool adds = out->action == HistoryAction::kAdd || out->action == HistoryAction::kRestore;
  if (adds && !out->old_record.empty()) return false;
  if (out->action == HistoryAction::kDelete && !out->new_record.empty()) return false;
  if (out->action != HistoryAction::kDelete && out->new_record.empty()) return false;
  if (!adds && out->old_record.empty()) return false;
  return true;
}

std::vector<std::uint8_t> HistoryFile::empty_file(std::uint64_t file_id, HistoryStart start) {
  std::vector<std::uint8_t> bytes(kHistoryHeaderLength, 0);
  std::uint8_t* header = bytes.data();
  std::memcpy(header, kMagic, 8);
  store_u16(header + 8, kVersion);
  store_u16(header + 10, kHistoryHeaderLength);
  store_u64(header + 16, file_id);
  store_u64(header + 24, start.after_change);
  store_u32(header + 32, start.records);
  store_u32(header + kStaticCrcOffset, crc_of({header, kStaticCrcOffset}));
  ChangeSet state;
  HistoryFile("").plan_state(HistoryState{}, &state);
  const auto part = state.bytes_of(state.writes().front());
  std::memcpy(header + kHistoryStateOffset, part.data(), part.size());
  return bytes;
}

Fault HistoryFile::load_header(std::uint64_t file_id) {
  std::uint8_t header[kHistoryHeaderLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(0, header, &got); e != 0) return Fault::from_errno(e, path_);
  if (got < kHistoryHeaderLength || std::memcmp(header, kMagic, 8) != 0 ||
      load_u16(header + 8) != kVersion || load_u16(header + 10) != kHistoryHeaderLength ||
      load_u64(header + 16) != file_id ||
      load_u32(header + kStaticCrcOffset) != crc_of({header, kStaticCrcOffset}))
    return not_a_history(path_);
  start_ = {load_u64(header + 24), load_u32(header + 32)};
  return {};
}

Fault HistoryFile::load_state() {
  std::uint8_t bytes[kHistoryStateLength];
  std::size_t got = 0;
  if (const int e = file_->read_at(kHistoryStateOffset, bytes, &got); e != 0)
    return Fault::from_errno(e, path_);
  if (got < kHistoryStateLength || load_u32(bytes + 44) != crc_of({bytes, 44}))
    return not_a_history(path_);
  const HistoryState s{load_u64(bytes), load_u64(bytes + 8), load_u64(bytes + 16),
                       load_u64(bytes + 24), load_u64(bytes + 32)};
  std::uint64_t size = 0;
  if (const int e = file_->size(&size); e != 0) return Fault::from_errno(e, path_);
  if (s.end < kHistoryHeaderLength || s.end > size || s.batch_end > s.end ||
      s.batch_entries > s.entries)
    return not_a_history(path_);
  state_ = s;
  return {};
}

void HistoryFile::plan_state(const HistoryState& state, ChangeSet* change) const {
  std::span<std::uint8_t> out =
      change->add(Target::kHistory, kHistoryStateOffset, kHistoryStateLength);
  std::fill(out.begin(), out.end(), 0);
  store_u64(out.data(), state.end);
  store_u64(out.data() + 8, state.entries);
  store_u64(out.data() + 16, state.sequence);
  store_u64(out.data() + 24, state.batch_end);
  store_u64(out.data() + 32, state.batch_entries);
  store_u32(out.data() + 44, crc_of({out.data(), 44}));
}

void HistoryFile::plan_entry(const HistoryChange& entry, HistoryState* state,
                             ChangeSet* change) const {
  const std::string& user = entry.stamp->user;
  const std::size_t user_length = std::min<std::size_t>(user.size(), 255);
  const bool sides = !entry.old_side.empty() || !entry.new_side.empty();
  const std::size_t payload = 1 + 4 + 8 + 4 + 2 + user_length + 16 + entry.old_record.size() +
                              entry.old_memo.size() + entry.new_record.size() +
                              entry.new_memo.size() +
                              (sides ? 8 + entry.old_side.size() + entry.new_side.size() : 0);
  std::span<std::uint8_t> out = change->add(
      Target::kHistory, state->end, static_cast<std::uint32_t>(kHistoryEntryHeader + payload));
  std::uint8_t* p = out.data();
  store_u32(p, static_cast<std::uint32_t>(payload));
  store_u64(p + 8, state->entries + 1);
  std::uint8_t* q = p + kHistoryEntryHeader;
  q[0] = static_cast<std::uint8_t>(entry.action);
  store_u32(q + 1, entry.record_number);
  store_u64(q + 5, static_cast<std::uint64_t>(entry.stamp->time));
  store_u32(q + 13, static_cast<std::uint32_t>(entry.stamp->utc_offset));
  store_u16(q + 17, static_cast<std::uint16_t>(user_length));
  std::memcpy(q + 19, user.data(), user_length);
  q += 19 + user_length;
  put_bytes(q, entry.old_record);
  put_bytes(q, entry.old_memo);
  put_bytes(q, entry.new_record);
  put_bytes(q, entry.new_memo);
  if (sides) {
    put_bytes(q, entry.old_side);
    put_bytes(q, entry.new_side);
  }
  store_u32(p + 4, entry_crc(p, payload));
  state->end += out.size();
  ++state->entries;
}

Fault HistoryFile::sound_copy(std::uint64_t file_id, std::vector<std::uint8_t>* out,
                              HistoryReading* reading) const {
  *out = empty_file(file_id, start_);
  HistoryState state = state_;
  state.batch_end = 0;
  state.batch_entries = 0;
  Fault f = scan(
      [&](const HistoryEntry& entry, std::span<const std::uint8_t> raw) {
        out->insert(out->end(), raw.begin(), raw.end());
        state.entries = entry.number;
        return true;
      },
      reading);
  if (f.failed()) return f;
  state.end = out->size();
  ChangeSet part;
  plan_state(state, &part);
  const auto bytes = part.bytes_of(part.writes().front());
  std::copy(bytes.begin(), bytes.end(), out->begin() + kHistoryStateOffset);
  return {};
}

Fault HistoryFile::read(const std::function<bool(const HistoryEntry&)>& each,
                        HistoryReading* reading) const {
  return scan([&](const HistoryEntry& entry, std::span<const std::uint8_t>) { return each(entry); },
              reading);
}

Fault HistoryFile::scan(
    const std::function<bool(const HistoryEntry&, std::span<const std::uint8_t>)>& each,
    HistoryReading* reading) const {
  const std::uint64_t end = state_.end;
  std::vector<std::uint8_t> entry;
  std::uint64_t last = 0;  // the number of the last sound entry
  // Whether a sound entry numbered after `last` starts at `at`; it is then in `entry`.
  auto sound_at = [&](std::uint64_t at, bool* sound) -> Fault {
    *sound = false;
    std::uint8_t head[kHistoryEntryHeader];
    std::size_t got = 0;
    if (end - at < kHistoryEntryHeader) return {};
    if (const int e = file_->read_at(at, head, &got); e != 0) return Fault::from_errno(e, path_);
    const std::uint32_t length = load_u32(head);
    const std::uint64_t number = load_u64(head + 8);
    if (got < kHistoryEntryHeader || length > kMaxHistoryPayload ||
        end - at - kHistoryEntryHeader < length || number <= last || number - last > kMaxNumberGap)
      return {};
    entry.resize(kHistoryEntryHeader + length);
    if (const int e = file_->read_at(at, entry, &got); e != 0) return Fault::from_errno(e, path_);
    *sound = got == entry.size() && load_u32(entry.data() + 4) == entry_crc(entry.data(), length);
    return {};
  };
  std::uint64_t at = kHistoryHeaderLength;
  HistoryEntry decoded;
  while (at < end) {
    bool sound = false;
    if (Fault f = sound_at(at, &sound); f.failed()) return f;
    const bool decodes = sound && decode_history_payload({entry.data() + kHistoryEntryHeader,
                                                          entry.size() - kHistoryEntryHeader},
                                                         &decoded);
    if (decodes) {
      decoded.number = load_u64(entry.data() + 8);
      last = decoded.number;
      at += entry.size();
      ++reading->entries;
      if (!each(decoded, {entry.data(), entry.size()})) return {};
      continue;
    }
    // Damage: the next entry that checks, numbered after the last sound one, is where the
    // reading goes on; what lies between is named and skipped.
    // The bytes are looked through a window at a time; only a place whose header could
    // start the next entry is read whole.
    const std::uint64_t from = at;
    std::uint64_t next = end;
    constexpr std::size_t kWindow = 1u << 20;
    std::vector<std::uint8_t> window;
    for (std::uint64_t start = at + 1; next == end && start + kHistoryEntryHeader <= end;
         start += kWindow) {
      window.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(kWindow + kHistoryEntryHeader, end - start)));
      std::size_t got = 0;
      if (const int e = file_->read_at(start, window, &got); e != 0)
        return Fault::from_errno(e, path_);
      for (std::size_t i = 0; i < kWindow && i + kHistoryEntryHeader <= got; ++i) {
        const std::uint64_t number = load_u64(window.data() + i + 8);
        if (number <= last || number - last > kMaxNumberGap ||
            load_u32(window.data() + i) > kMaxHistoryPayload)
          continue;
        bool found = false;
        if (Fault f = sound_at(start + i, &found); f.failed()) return f;
        if (found && decode_history_payload({entry.data() + kHistoryEntryHeader,
                                             entry.size() - kHistoryEntryHeader},
                                            &decoded)) {
          next = start + i;
          break;
        }
      }
    }
    std::string words = "entry " + std::to_string(last + 1);
    if (next < end) {
      const std::uint64_t resumes = load_u64(entry.data() + 8);
      if (resumes > last + 2)
        words = "entries " + std::to_string(last + 1) + " to " + std::to_string(resumes - 1);
    } else {
      words += " and any after it";
    }
    reading->damaged.push_back(words + " (bytes " + std::to_string(from) + " to " +
                               std::to_string(next) + ")");
    at = next;
  }
  return {};
}

Fault HistoryFile::sync() {
  if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  return {};
}

}  // namespace zentory::files::storage
