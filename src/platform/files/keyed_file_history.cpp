// The history: its file opened (or begun) with the data file, the entry each change
// writes in its own commit, and the reading of it.
//
// An entry is planned into the change's after-images like the memo's blocks: it goes at
// the history's end, and the history's state part (its new end) goes with it. So the log
// carries both in the change's one record, synced once, and a replay writes them again;
// a batch's entries, like its records, only ever append, and taking the batch back takes
// the history's end back to where it was.

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/error_codes.h"
#include "platform/files/file_names.h"
#include "platform/files/inspect/set_aside.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_file_impl.h"
#include "platform/files/read_ahead_file.h"
#include "platform/files/replace_file.h"

namespace zentory::files {
namespace {

// The login name of the process's real user; the environment's when the user database
// does not know it; the number as a last resort.
std::string login_name() {
  const uid_t uid = getuid();
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0')
    return found->pw_name;
  for (const char* name : {"LOGNAME", "USER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return std::to_string(uid);
}

std::span<const std::uint8_t> without_trailing_blanks(std::span<const std::uint8_t> memo) {
  // Eight bytes at a time: most memos are blank, or end in a blank line or two.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t n = memo.size();
  for (std::uint64_t word; n >= 8; n -= 8) {
    std::memcpy(&word, memo.data() + n - 8, sizeof word);
    if (word != kBlanks) break;
  }
  while (n > 0 && memo[n - 1] == ' ') --n;
  return memo.first(n);
}

}  // namespace

const HistoryStamp& KeyedFile::Impl::next_stamp() {
  if (options_.history_stamp != nullptr) {
    stamp_ = options_.history_stamp();
    return stamp_;
  }
  if (history_user_.empty()) history_user_ = login_name();
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  // Changes made within one second share its stamp: the clock's offset from UTC is
  // looked up once a second, not once a change.
  if (stamp_.time == now && stamp_.user == history_user_ && now != 0) return stamp_;
  stamp_ = HistoryStamp{};
  stamp_.time = now;
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  if (localtime_r(&t, &local) != nullptr)
    stamp_.utc_offset = static_cast<std::int32_t>(local.tm_gmtoff);
  stamp_.user = history_user_;
  return stamp_;
}

Fault KeyedFile::Impl::sync_companions() {
  if (files_.memo) {
    if (Fault f = files_.memo->sync(); f.failed()) return f;
  }
  if (files_.history) {
    if (Fault f = files_.history->sync(); f.failed()) return f;
  }
  if (files_.side) {
    if (Fault f = files_.side->sync(); f.failed()) return f;
  }
  return {};
}

// Before the log is replayed: a missing history is begun now (it starts with the data
// file's next change), unless the files are only read.
Fault KeyedFile::Impl::open_history(OpenMode mode) {
  files_.history.reset();
  files_.history_new = false;
  if (!declaration_.keeps_history) return {};
  const std::string path = companion_of(declaration_.name, kHistoryExtension);
  std::unique_ptr<FileHandle> handle;
  const int err = fs_.open(path, mode, &handle);
  if (err == ENOENT) {
    if (files_.read_only) return {};
    storage::DataState stored;
    const bool known = files_.data->stored_state(&stored);
    const storage::HistoryStart start{known ? stored.sequence : 0, known ? stored.live_count : 0};
    // A folder that takes no new file (or a view that writes nothing) keeps no history
    // this session; the data is no less usable for it.
    if (put_history(path, storage::HistoryFile::empty_file(files_.data->file_id(), start),
                    declaration_.name, files_.data->file_id())
            .failed()) {
      files_.history.reset();
      return {};
    }
    files_.history_new = true;
    return {};
  }
  if (err != 0) return Fault::from_errno(err, path);
  files_.history = std::make_unique<storage::HistoryFile>(path);
  files_.history->attach(std::make_unique<ReadAheadFile>(std::move(handle)));
  if (Fault f = files_.history->load_header(files_.data->file_id()); f.failed()) {
    // Not this file's history, or its header is damaged: it is never written over. A
    // mending open sets it aside and begins anew.
    if (!options_.mend_damaged_log || files_.read_only) return f;
    if (Fault s = set_history_aside(); s.failed()) return s;
    return open_history(mode);
  }
  return {};
}

// Once the log is replayed.
Fault KeyedFile::Impl::load_history() {
  if (!files_.history) return {};
  if (Fault f = files_.history->load_state(); f.failed()) {
    if (!options_.mend_damaged_log || files_.read_only) return f;
    // Its counts are lost: a mending open sets it aside whole and begins anew.
    if (Fault s = set_history_aside(); s.failed()) return s;
    return open_history(OpenMode::kReadWrite);
  }
  if (options_.mend_damaged_log && !files_.read_only) {
    if (Fault f = mend_history(); f.failed()) return f;
  }
  // A batch's record in the history stands only beside the data file's.
  storage::HistoryState& state = files_.history->state();
  if (!files_.data->state().batch_open && state.batch_end != 0) {
    state.batch_end = 0;
    state.batch_entries = 0;
  }
  return {};
}

// A history with damaged entries is set aside whole, and a copy of its sound entries
// takes its place.
Fault KeyedFile::Impl::mend_history() {
  std::vector<std::uint8_t> copy;
  HistoryReading reading;
  if (Fault f = files_.history->sound_copy(files_.data->file_id(), &copy, &reading); f.failed())
    return f;
  if (reading.damaged.empty()) return {};
  const std::string path = files_.history->path();
  if (Fault f = set_history_aside(); f.failed()) return f;
  log_recovery_.history_dropped = reading.damaged;
  return put_history(path, copy, declaration_.name, files_.data->file_id());
}

// The history as it is goes aside whole: a mend never writes over one.
Fault KeyedFile::Impl::set_history_aside() {
  const std::string path = files_.history->path();
  files_.history.reset();
  SetAside moved;
  if (Fault f = inspect::set_aside_file(fs_, path, &moved); f.failed()) return f;
  log_recovery_.history_set_aside_as = moved.to;
  return {};
}

Fault KeyedFile::Impl::put_history(const std::string& path, std::span<const std::uint8_t> bytes,
                                   const std::string& access_of, std::uint64_t file_id) {
  if (Fault f =
          replace_file(fs_, {path, path + std::string(kTemporaryExtension), access_of},
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      f.failed())
    return f;
  files_.history = std::make_unique<storage::HistoryFile>(path);
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs_.open(path, OpenMode::kReadWrite, &handle); e != 0)
    return Fault::from_errno(e, path);
  files_.history->attach(std::make_unique<ReadAheadFile>(std::move(handle)));
  if (Fault f = files_.history->load_header(file_id); f.failed()) return f;
  if (const int e = files_.history->handle()->size(&files_.history_room); e != 0)
    return Fault::from_errno(e, path);
  return files_.history->load_state();
}

Fault KeyedFile::Impl::plan_history(RecordEdit edit, const StoredRecord& old,
                                    std::span<const std::uint8_t> old_side, std::uint32_t slot,
                                    std::uint64_t sequence, storage::HistoryState* state,
                                    ChangeSet* change) {
  *state = files_.history->state();
  std::span<const std::uint8_t> old_memo;
  // change_record() has read it.
  if (edit.from_stored && files_.memo) old_memo = without_trailing_blanks(scratch_.old_memo);
  const std::span<const std::uint8_t> new_memo =
      edit.to_buffer ? without_trailing_blanks(buffer_.memo) : std::span<const std::uint8_t>();
  // The stored slot's image runs on into its checksum.
  const std::span<const std::uint8_t> old_record =
      edit.from_stored ? old.record.first(declaration_.record_length)
                       : std::span<const std::uint8_t>();
  const std::span<const std::uint8_t> new_side = edit.to_buffer && !storage::all_zero(buffer_.side)
                                                     ? std::span<const std::uint8_t>(buffer_.side)
                                                     : std::span<const std::uint8_t>();
  storage::HistoryChange entry;
  entry.record_number = slot;
  if (edit.from_stored) {
    entry.old_record = old_record;
    entry.old_memo = old_memo;
    entry.old_side = old_side;
  }
  if (edit.to_buffer) {
    entry.new_record = buffer_.record;
    entry.new_memo = new_memo;
    entry.new_side = new_side;
  }
  if (!edit.from_stored) {
    entry.action = edit.restores ? HistoryAction::kRestore : HistoryAction::kAdd;
  } else if (edit.to_buffer) {
    // A change that changes nothing says nothing.
    if (std::ranges::equal(old_record, buffer_.record) && std::ranges::equal(old_memo, new_memo) &&
        std::ranges::equal(old_side, new_side))
      return {};
    entry.action = HistoryAction::kChange;
  } else {
    entry.action = HistoryAction::kDelete;
  }
  entry.stamp = &next_stamp();
  files_.history->plan_entry(entry, state, change);
  state->sequence = sequence;
  files_.history->plan_state(*state, change);
  return {};
}

Fault KeyedFile::Impl::read_history(const std::function<bool(const HistoryEntry&)>& each,
                                    HistoryReading* reading) {
  *reading = HistoryReading{};
  if (session_.state == State::kClosed) return Fault::code(data::kFileNotOpen);
  if (session_.state == State::kFailed) return session_.failure;
  if (!files_.history) return {};
  if (Fault f = flush_pending(); f.failed()) return f;
  reading->kept = true;
  reading->began_after_change = files_.history->start().after_change;
  reading->began_with_records = files_.history->start().records;
  return files_.history->read(each, reading);
}

Status KeyedFile::read_history(const std::function<bool(const HistoryEntry&)>& each,
                               HistoryReading* reading) {
  return impl_->report(Operation::kGet, impl_->read_history(each, reading));
}

}  // namespace zentory::files
