// Redo log layout (all integers little-endian):
//   header, 64 bytes: magic "ZTRYLOG1", version u16, header length u16, reserved,
//     data file identity u64 at 16, salt u64 at 24, base sequence u64 at 32 (version 3
//     on; earlier logs count from 0), crc32 of bytes 0..59 at 60;
//   records from offset 64: payload length u32, crc32 u32, sequence u64, payload. The
//   first record's sequence is base + 1 and each next one's is one more: the numbers go
//   on across resets, and the data and memo states carry the number of the change that
//   wrote them, so that a replay can tell what the files already hold.
//   The crc covers the salt, the length and everything after the crc field, so a
//   record left from before the last reset (another salt) never passes.
//   Payload: kind u8 (1 redo, 2 undo, 3 commit; version 1 logs have no kind byte and
//   hold only redo records), write count u32, then per write: target u8, offset u64,
//   length u32, bytes (target 1 the data file, 2 the memo file, 3 the history file, 4 the side
//   file).
//
// Replay:
//   1. A missing log, one whose header was never written (zeros), or another data
//      file's (its identity) holds nothing; a header that fails its magic or crc is
//      damage.
//   2. Records are read in order while each is whole: its length fits the file, its crc
//      matches and its sequence number is the one expected. The first that is not ends
//      the log (a torn append of a change that was never acknowledged) unless records
//      that check follow it, or the data file holds a newer change than the last whole
//      record: then the log is damaged, and nothing is applied but what a mending open
//      asks for (see RedoLog::replay).
//   3. Each whole redo record's writes are handed over in order; applying them again is
//      harmless, as they are after-images.
//   4. Undo records after the last commit record belong to a batch that never
//      committed: they are read again and handed over newest first. Applying them
//      again is harmless too: each holds what its bytes held before the batch touched
//      them, and the oldest goes last.
// The file is grown a megabyte of zeros at a time ahead of the records (just what the
// records need when a megabyte cannot be had), so that the sync of an append need not
// also make a new file length durable; zeros end the replay.

#include "platform/files/log/redo_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "data/error_codes.h"
#include "platform/files/bytes.h"

namespace zentory::files::log {
namespace {

constexpr std::uint8_t kMagic[8] = {'Z', 'T', 'R', 'Y', 'L', 'O', 'G', '1'};
constexpr std::uint16_t kVersion = 3;
// No change writes more than this; a larger length is damage.
constexpr std::uint32_t kMaxPayload = 64u << 20;
constexpr std::uint64_t kMaxOffset = 1ull << 42;
// Records gathered in memory before they are written, when not durable.
constexpr std::size_t kGather = 256 * 1024;

std::uint32_t record_crc(std::uint64_t salt, const std::uint8_t* record, std::size_t payload) {
  std::uint8_t salt_bytes[8];
  store_u64(salt_bytes, salt);
  std::uint32_t crc = crc_of({salt_bytes, 8});
  crc = crc_of({record, 4}, crc);
  return crc_of({record + 8, 8 + payload}, crc);
}

bool parse_payload(std::span<const std::uint8_t> payload, std::uint16_t version, LogRecord* kind,
                   ChangeSet* out) {
  out->clear();
  *kind = LogRecord::kRedo;
  if (version >= 2) {
    if (payload.empty()) return false;
    *kind = static_cast<LogRecord>(payload[0]);
    if (*kind != LogRecord::kRedo && *kind != LogRecord::kUndo && *kind != LogRecord::kCommit)
      return false;
    payload = payload.subspan(1);
  }
  if (payload.size() < 4) return false;
  const std::uint32_t count = load_u32(payload.data());
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (payload.size() - at < 13) return false;
    const std::uint8_t target = payload[at];
    const std::uint64_t offset = load_u64(payload.data() + at + 1);
    const std::uint32_t length = load_u32(payload.data() + at + 9);
    at += 13;
    if (target < static_cast<std::uint8_t>(Target::kData) ||
        target > static_cast<std::uint8_t>(Target::kSide) || offset > kMaxOffset ||
        payload.size() - at < length)
      return false;
    out->add(static_cast<Target>(target), offset, payload.subspan(at, length));
    at += length;
  }
  return at == payload.size();
}

}  // namespace

std::uint64_t random_u64() {
  std::random_device device;
  std::uint64_t v = 0;
  while (v == 0) v = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  return v;
}

RedoLog::RedoLog(FileSystem& fs, std::string path, std::uint64_t file_id, bool durable)
    : fs_(fs), path_(std::move(path)), file_id_(file_id), durable_(durable) {}

Fault RedoLog::replay(const std::function<Fault(const ChangeSet&)>& apply, std::size_t* replayed) {
  LogReplay result;
  // Nothing to compare with: every record counts as newer, and damage hands over nothing.
  Fault f = replay(apply, 0, false, &result);
  *replayed = result.damaged ? 0 : result.records;
  return f;
}

Fault RedoLog::replay(const std::function<Fault(const ChangeSet&)>& apply,
                      std::uint64_t file_sequence, bool mend, LogReplay* out,
                      std::uint64_t needed,
                      const std::function<Fault(std::uint64_t, std::uint64_t)>& before_applying) {
  *out = LogReplay{};
  end_ = 0;
  // A log with nothing for the changes the data file was writing.
  auto lacks_needed = [&]() {
    if (needed == 0) return;
    out->damaged = true;
    out->damage = "the whole log (it is missing, or is not this file's)";
    out->half_written = needed;
  };
  std::unique_ptr<FileHandle> file;
  const int err = fs_.open(path_, OpenMode::kReadOnly, &file);
  if (err == ENOENT) {
    lacks_needed();
    return {};
  }
  if (err != 0) return Fault::from_errno(err, path_);
  std::uint64_t size = 0;
  if (const int e = file->size(&size); e != 0) return Fault::from_errno(e, path_);

  std::uint8_t header[kHeaderLength];
  std::size_t got = 0;
  if (const int e = file->read_at(0, header, &got); e != 0) return Fault::from_errno(e, path_);
  // A log whose header was never written (zeros, or too short to hold the magic) holds
  // nothing of ours; one whose header fails (written in one sector, so never torn), the
  // magic included, is damage: taking a damaged magic for a stranger's file would drop
  // every change the log holds without a word.
  const bool no_header =
      got < 8 || std::all_of(header, header + 8, [](std::uint8_t b) { return b == 0; });
  if (no_header) {
    lacks_needed();
    return {};
  }
  const bool header_damaged = got < kHeaderLength || std::memcmp(header, kMagic, 8) != 0 ||
                              load_u32(header + 60) != crc_of({header, 60});
  if (header_damaged) {
    out->damaged = true;
    out->damage = "its header";
    // A mend still reads the records by the salt the header holds: a record checks only
    // under the right one, so a damaged byte elsewhere in the header costs nothing.
    if (!mend || got < kHeaderLength) {
      out->half_written = needed;
      return {};
    }
  } else if (load_u64(header + 16) != file_id_) {
    lacks_needed();
    return {};
  }
  const std::uint64_t salt = load_u64(header + 24);
  const std::uint16_t version = header_damaged ? kVersion : load_u16(header + 8);
  std::uint64_t base = version >= 3 ? load_u64(header + 32) : 0;
  if (header_damaged) {
    // The first record's own number stands for the base the header held.
    std::uint8_t first[kRecordHeaderLength];
    std::size_t first_got = 0;
    if (const int e = file->read_at(kHeaderLength, first, &first_got); e != 0)
      return Fault::from_errno(e, path_);
    base = first_got == kRecordHeaderLength ? load_u64(first + 8) - 1 : 0;
  }

  std::uint64_t at = kHeaderLength;
  std::uint64_t sequence = base + 1;
  std::vector<std::uint8_t> record;
  ChangeSet change;
  LogRecord kind = LogRecord::kRedo;
  struct Whole {
    std::uint64_t at;
    std::uint64_t sequence;
    LogRecord kind;
  };
  std::vector<Whole> whole_records;
  auto read_record = [&](std::uint64_t from, bool* whole) -> Fault {
    *whole = false;
    std::uint8_t head[kRecordHeaderLength];
    if (const int e = file->read_at(from, head, &got); e != 0) return Fault::from_errno(e, path_);
    const std::uint32_t length = load_u32(head);
    if (got < kRecordHeaderLength || length > kMaxPayload ||
        size - from - kRecordHeaderLength < length)
      return {};
    record.resize(kRecordHeaderLength + length);
    if (const int e = file->read_at(from, record, &got); e != 0) return Fault::from_errno(e, path_);
    *whole = got == record.size() &&
             load_u32(record.data() + 4) == record_crc(salt, record.data(), length) &&
             parse_payload({record.data() + kRecordHeaderLength, length}, version, &kind, &change);
    return {};
  };
  while (size - at >= kRecordHeaderLength) {
    bool whole = false;
    if (Fault f = read_record(at, &whole); f.failed()) return f;
    if (!whole || load_u64(record.data() + 8) != sequence) break;
    whole_records.push_back({at, sequence, kind});
    ++sequence;
    at += record.size();
  }
  out->records = whole_records.size();
  out->log_newest = sequence - 1;

  // Where the records stop. A torn append leaves nothing that checks after it; records
  // that do, under this log's salt and later sequence numbers, mean bytes were damaged.
  bool tail_blank = true;
  std::vector<Whole> later_records;
  if (at < size) {
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - at));
    if (const int e = file->read_at(at, tail, &got); e != 0) return Fault::from_errno(e, path_);
    tail.resize(got);
    tail_blank = std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
    for (std::size_t p = 1; !tail_blank && p + kRecordHeaderLength <= tail.size(); ++p) {
      const std::uint64_t s = load_u64(tail.data() + p + 8);
      const std::uint32_t length = load_u32(tail.data() + p);
      if (s < sequence || s - sequence > (1u << 24) || length > kMaxPayload ||
          tail.size() - p - kRecordHeaderLength < length ||
          load_u32(tail.data() + p + 4) != record_crc(salt, tail.data() + p, length))
        continue;
      // The run of records that check from here on.
      std::uint64_t expected = s;
      while (p + kRecordHeaderLength <= tail.size()) {
        const std::uint32_t n = load_u32(tail.data() + p);
        if (n > kMaxPayload || tail.size() - p - kRecordHeaderLength < n ||
            load_u64(tail.data() + p + 8) != expected ||
            load_u32(tail.data() + p + 4) != record_crc(salt, tail.data() + p, n))
          break;
        ++out->later_sound;
        if (expected > file_sequence) ++out->later_newer;
        later_records.push_back({at + p, expected, LogRecord::kRedo});
        ++expected;
        p += kRecordHeaderLength + n;
      }
      break;
    }
  }
  // A record is durable before the data file takes its change. So a record after the
  // break that the data file already holds, or a data file newer than the log's last
  // whole record, means bytes of the log were lost or damaged. (Records after the break
  // that are newer than the data file can be the sectors that a power cut happened to
  // keep of an append never synced: no sign of damage by themselves.)
  // A log of version 2 numbers its records from 1 after every reset, so only the first
  // sign tells there.
  if (!header_damaged &&
      (out->later_sound > out->later_newer || (version >= 3 && file_sequence > out->log_newest) ||
       needed > out->log_newest)) {
    out->damaged = true;
    out->damage = tail_blank ? "its end (cut off at byte " + std::to_string(at) + ")"
                             : "record " + std::to_string(whole_records.size() + 1) +
                                   " (byte " + std::to_string(at) + ")";
  }
  if (out->damaged && !mend) {
    if (needed > out->log_newest) out->half_written = needed;
    return {};
  }
  // The newest change the files hold once the records below are handed over.
  std::uint64_t reached = file_sequence;
  if (!out->damaged && before_applying && !whole_records.empty()) {
    if (Fault f = before_applying(whole_records.front().sequence - 1, out->log_newest);
        f.failed())
      return f;
  }

  // Undo records after the last commit record belong to a batch that never committed.
  std::vector<std::uint64_t> undo_at;
  for (const Whole& w : whole_records) {
    if (w.kind == LogRecord::kRedo) {
      // In a log that checks to its end the last record is the newest state, and
      // replaying every one in order ends there (and writes again what a power cut may
      // have lost of them, although the state part that counts them survived). In a
      // damaged one only what the data file provably lacks is applied.
      if (out->damaged && w.sequence <= file_sequence) {
        ++out->already_held;
        continue;
      }
      // Nor over a gap: the log then starts past what the data file holds.
      if (out->damaged && file_sequence > 0 && whole_records.front().sequence > file_sequence + 1)
        break;
      reached = std::max(reached, w.sequence);
      bool whole = false;
      if (Fault f = read_record(w.at, &whole); f.failed()) return f;
      if (!whole) return Fault::fatal(data::kInvalidDataFile, path_ + ": changed while replayed");
      if (Fault f = apply(change); f.failed()) return f;
      ++out->applied;
    } else if (w.kind == LogRecord::kUndo) {
      undo_at.push_back(w.at);
      reached = std::max(reached, w.sequence);
    } else {
      undo_at.clear();
      reached = std::max(reached, w.sequence);
    }
  }
  // Past the damage, the records that carry on from the data file's own number without
  // a gap are as sure as those before it: each checks under this log's salt and follows
  // the one before. Applied in order, they finish what the data file lacks (the change a
  // killed process was writing, say). Undo records are left to the data file's record
  // of an open batch.
  if (out->damaged && mend) {
    std::uint64_t next = std::max(file_sequence, out->log_newest) + 1;
    for (const Whole& w : later_records) {
      if (w.sequence < next) continue;
      if (w.sequence > next) break;
      bool whole = false;
      if (Fault f = read_record(w.at, &whole); f.failed()) return f;
      if (!whole || load_u64(record.data() + 8) != w.sequence) break;
      if (kind == LogRecord::kRedo) {
        if (Fault f = apply(change); f.failed()) return f;
        ++out->applied;
        --out->later_newer;
      }
      reached = std::max(reached, w.sequence);
      ++next;
    }
  }
  if (needed > reached) out->half_written = needed;
  if (!out->damaged) {
    for (auto it = undo_at.rbegin(); it != undo_at.rend(); ++it) {
      bool whole = false;
      if (Fault f = read_record(*it, &whole); f.failed()) return f;
      if (!whole) return Fault::fatal(data::kInvalidDataFile, path_ + ": changed while replayed");
      if (Fault f = apply(change); f.failed()) return f;
      out->undone = true;
    }
  }
  salt_ = salt;
  next_sequence_ = std::max(next_sequence_, sequence);
  // A damaged log is not appended to: the next append starts it afresh.
  end_ = out->damaged ? 0 : at;
  allocated_ = size;
  return {};
}

Fault RedoLog::ensure_open() {
  if (file_) return {};
  const bool existed = fs_.exists(path_) == 0;
  const int err = fs_.open(path_, OpenMode::kCreate, &file_);
  if (err != 0) return Fault::from_errno(err, path_);
  // A log the directory does not durably list would take its synced records with it.
  if (!existed) {
    if (const int e = fs_.sync_directory(path_); e != 0) {
      file_.reset();
      return Fault::from_errno(e, path_);
    }
  }
  return {};
}

Fault RedoLog::write_header() {
  std::uint8_t header[kHeaderLength] = {};
  std::memcpy(header, kMagic, 8);
  store_u16(header + 8, kVersion);
  store_u16(header + 10, kHeaderLength);
  store_u64(header + 16, file_id_);
  store_u64(header + 24, salt_);
  store_u64(header + 32, next_sequence_ - 1);
  store_u32(header + 60, crc_of({header, 60}));
  if (const int e = file_->write_at(0, header); e != 0) return Fault::from_errno(e, path_);
  return {};
}

Fault RedoLog::reset() {
  if (Fault f = ensure_open(); f.failed()) return f;
  // Whatever records were gathered have been applied and synced by now.
  unwritten_.clear();
  end_ = 0;
  salt_ = random_u64();
  // The new header is durable before the old records go: a cut between the two steps
  // could otherwise keep the cutting off and lose the header, leaving the old header
  // with none of its records, which reads as a log that lost changes the data file holds.
  // Under the new salt the old records never check, so once the header is there the
  // log is empty whether or not they are cut off yet.
  if (Fault f = write_header(); f.failed()) return f;
  if (durable_) {
    if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  }
  if (const int e = file_->truncate(kHeaderLength); e != 0) return Fault::from_errno(e, path_);
  allocated_ = kHeaderLength;
  if (durable_) {
    if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  }
  end_ = kHeaderLength;
  return {};
}

Fault RedoLog::append(const ChangeSet& change, LogRecord kind, bool hold) {
  if (Fault f = ensure_open(); f.failed()) return f;
  if (end_ == 0) {
    // The records of a log without our header would not replay; start it afresh.
    if (Fault f = reset(); f.failed()) return f;
  }
  std::size_t payload = 5;
  for (const ChangeSet::Write& w : change.writes()) payload += 13 + w.length;
  const std::size_t at = unwritten_.size();
  unwritten_.resize(at + kRecordHeaderLength + payload, 0);
  std::uint8_t* p = unwritten_.data() + at;
  store_u32(p, static_cast<std::uint32_t>(payload));
  store_u64(p + 8, next_sequence_);
  std::uint8_t* q = p + kRecordHeaderLength;
  q[0] = static_cast<std::uint8_t>(kind);
  store_u32(q + 1, static_cast<std::uint32_t>(change.writes().size()));
  q += 5;
  for (const ChangeSet::Write& w : change.writes()) {
    q[0] = static_cast<std::uint8_t>(w.target);
    store_u64(q + 1, w.offset);
    store_u32(q + 9, w.length);
    const auto bytes = change.bytes_of(w);
    std::memcpy(q + 13, bytes.data(), bytes.size());
    q += 13 + w.length;
  }
  store_u32(p + 4, record_crc(salt_, p, payload));

  end_ += kRecordHeaderLength + payload;
  ++next_sequence_;
  if (!durable_ || hold) {
    if (unwritten_.size() < kGather) return {};
    // Records acknowledged before this one go with it: the session cannot go on.
    if (Fault f = flush(); f.failed()) return Fault::fatal(f.code(), path_, f.message());
    return {};
  }
  if (Fault f = flush(); f.failed()) {
    // Not committed: whatever part reached the file is cut off again (best effort; a
    // later append overwrites it in any case, and its sequence number is reused).
    end_ -= kRecordHeaderLength + payload;
    --next_sequence_;
    if (file_->truncate(end_) == 0) allocated_ = end_;
    return f;
  }
  return {};
}

Fault RedoLog::flush() {
  if (unwritten_.empty()) return {};
  constexpr std::uint64_t kGrowth = 1u << 20;
  const std::uint64_t from = end_ - unwritten_.size();
  if (end_ > allocated_) {
    // A megabyte ahead when the disk (or the file-size limit) allows it, else just what
    // these records need: growing the log never asks for more room than the change.
    const std::size_t need = static_cast<std::size_t>(end_ - allocated_);
    std::size_t take = std::max<std::size_t>(need, kGrowth);
    const std::vector<std::uint8_t> zeros(take, 0);
    int e = file_->write_at(allocated_, zeros);
    if (e != 0 && take > need) {
      take = need;
      e = file_->write_at(allocated_, {zeros.data(), need});
    }
    if (e != 0) {
      unwritten_.clear();
      return Fault::from_errno(e, path_);
    }
    allocated_ += take;
  }
  int err = file_->write_at(from, unwritten_);
  if (err == 0 && durable_) err = file_->sync();
  unwritten_.clear();
  if (err != 0) return Fault::from_errno(err, path_);
  return {};
}

}  // namespace zentory::files::log
