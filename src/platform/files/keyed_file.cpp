// Opening, creating and closing a keyed file, and the public operations' wrappers.
//
// Open:
//   1. Check the name (45, 66); open the data file for reading and writing, or for
//      reading only (67 at the end); take its exclusive lock (32).
//   2. Read its header: 36 when it is not ours (a file of no bytes included), 47 / 42
//      (fatal) when it was made with another declaration.
//   3. Open the memo file (73 missing, 60 not ours) and the history (begun when missing;
//      999 naming it when it is not ours).
//   4. Replay the redo log into the data and memo files, sync them and empty the log.
//      Keys cannot have followed a change the log still held: they must be rebuilt.
//   5. Read the data and memo state (36, 60). Its keys-behind flag, set by every change
//      and cleared by a clean close, also asks for a rebuild: the keys may lag even when
//      the log was lost. A data file of the layout before slot checksums, opened for
//      writing, is rewritten in the current one (DataFile::upgrade).
//   6. Open each key file in turn (46, 38, 27). 46 leaves the file open for build().
//
// Create:
//   1. An earlier data file another ZenTory holds stops it (32) before anything is
//      written. Open and lock the new data file under a temporary name (".DAT.TMP").
//   2. Move aside every earlier data, memo, key and log file that holds something
//      (set_aside.cpp): a create never replaces records or notes.
//   3. Write the memo file under a temporary name, the empty history (replaced whole),
//      the empty log, and each key file under a temporary name; sync each and rename
//      the key files into place.
//   4. Rename the memo file into place; write the data file's header, sync it, rename
//      it into place; sync the directory.
//   A create that fails on the way removes what it made under temporary names.
//
// Clean close, once something changed:
//   1. Write out what waits; sync the data and memo files (which say their keys are
//      behind); empty the log durably.
//   2. Each key file: write its changed pages and a clean header stamped with the next
//      generation; sync it.
//   3. Move the data file to that generation, its keys no longer behind; sync it.
// A crash before step 3 is done leaves a data file whose keys are behind: open reports
// 46 and the keys are rebuilt; the data is whole either way.

#include "platform/files/keyed_file.h"

#include <sys/resource.h>

#include <cerrno>
#include <utility>

#include "data/error_codes.h"
#include "platform/files/btree/key_value.h"
#include "platform/files/btree/tree_writer.h"
#include "platform/files/file_names.h"
#include "platform/files/read_ahead_file.h"
#include "platform/files/replace_file.h"
#include "platform/files/keyed_file_impl.h"
#include "platform/files/inspect/set_aside.h"

namespace zentory::files {
namespace {

// A temporary file of a create that did not finish is removed again: it holds nothing
// yet, and only takes room. Kept once it has taken its own name (another create may
// then make a file under the temporary name).
class TemporaryName {
 public:
  TemporaryName(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~TemporaryName() {
    if (!kept_) (void)fs_.remove(path_);
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  void keep() { kept_ = true; }

 private:
  FileSystem& fs_;
  std::string path_;
  bool kept_ = false;
};

}  // namespace

std::string record_place(const std::string& path, std::uint32_t record_number) {
  return path + " record " + std::to_string(record_number);
}

KeyedFile::Impl::Impl(FileDeclaration declaration, FileOptions options)
    : declaration_(std::move(declaration)),
      options_(options),
      fs_(options.file_system != nullptr ? *options.file_system : os_file_system()),
      buffer_{std::vector<std::uint8_t>(declaration_.record_length, ' '),
              std::vector<std::uint8_t>(declaration_.memo_length, ' '),
              std::vector<std::uint8_t>(declaration_.side.length, 0)} {
  scratch_.slot.resize(storage::kRecordHeaderLength + declaration_.record_length);
}

Fault KeyedFile::Impl::check_declaration() const {
  if (declaration_.record_length == 0 || declaration_.field_count == 0)
    return Fault::fatal(data::kInvalidRecordDeclaration, declaration_.name + ": empty record");
  if (declaration_.keys.size() > storage::kMaxKeys) return Fault::code(39);  // "TOO MANY KEYS"
  for (std::size_t k = 0; k < declaration_.keys.size(); ++k)
    if (!btree::key_part_is_valid(declaration_.keys[k], declaration_.record_length))
      return Fault::fatal(data::kInvalidKeyDeclaration,
                          declaration_.name + ": key " + std::to_string(k + 1));
  if (const SideDeclaration& side = declaration_.side; side.length > 0) {
    const bool owner_fits = (side.owner.kind == KeyKind::kSigned16 && side.owner.length == 2) ||
                            (side.owner.kind == KeyKind::kSigned32 && side.owner.length == 4);
    if (!owner_fits || side.owner.offset + side.owner.length > declaration_.record_length)
      return Fault::fatal(data::kInvalidRecordDeclaration, declaration_.name + ": side record");
  }
  return {};
}

Fault KeyedFile::Impl::usable_for_keys() const {
  switch (session_.state) {
    case State::kClosed:
      return Fault::code(data::kFileNotOpen);
    case State::kNeedsRebuild:
      return Fault::code(data::kKeyFileMustBeRebuilt);
    case State::kFailed:
      return session_.failure;
    case State::kOpen:
      return {};
  }
  return {};
}

Fault KeyedFile::Impl::check_key(std::size_t key) const {
  if (Fault f = usable_for_keys(); f.failed()) return f;
  if (key >= files_.keys.size())
    return Fault::fatal(data::kInvalidKeyDeclaration,
                        declaration_.name + ": no key " + std::to_string(key + 1));
  return {};
}

void KeyedFile::Impl::close_all() {
  for (auto& key : files_.keys)
    if (key) key->close();
  if (files_.log) files_.log->close();
  // Let go in the reverse order of OpenFiles' members: the data file, and its lock, last.
  (void)std::exchange(files_, OpenFiles{});
  session_ = Session{};
  batch_.open = false;
  position_ = Position{};
  current_ = 0;
  caches_.forget();
}

Fault KeyedFile::Impl::open_data_and_memo() {
  log_recovery_ = LogRecovery{};
  if (Fault f = check_declaration(); f.failed()) return f;
  if (const int code = check_data_file_name(declaration_.name); code != 0) return Fault::code(code);
  files_.data = std::make_unique<storage::DataFile>(declaration_, declaration_.name);
  std::unique_ptr<FileHandle> handle;
  int err = fs_.open(declaration_.name, OpenMode::kReadWrite, &handle);
  if (err == EACCES || err == EPERM || err == EROFS) {
    err = fs_.open(declaration_.name, OpenMode::kReadOnly, &handle);
    files_.read_only = err == 0;
  }
  if (err != 0) {
    close_all();
    return Fault::from_errno(err, declaration_.name);
  }
  if (const int e = handle->lock_exclusive(); e != 0) {
    close_all();
    if (e == EWOULDBLOCK) return Fault::code(data::kFileIsAlreadyLocked);
    return Fault::from_errno(e, declaration_.name);
  }
  std::uint64_t size = 0;
  if (const int e = handle->size(&size); e != 0) {
    close_all();
    return Fault::from_errno(e, declaration_.name);
  }
  // Our create names the data file only once it is whole, so a file of no bytes is
  // damage (cut by hand, or by a disk that lost it), not a file still to be made.
  if (size == 0) {
    close_all();
    return Fault::code(data::kInvalidDataFile);
  }
  files_.data->attach(std::make_unique<ReadAheadFile>(std::move(handle)));
  if (Fault f = files_.data->load_header(); f.failed()) {
    close_all();
    return f;
  }
  const OpenMode mode = files_.read_only ? OpenMode::kReadOnly : OpenMode::kReadWrite;
  if (declaration_.memo_length > 0) {
    const std::string path = companion_of(declaration_.name, kMemoExtension);
    files_.memo = std::make_unique<storage::MemoFile>(path, declaration_.memo_length);
    std::unique_ptr<FileHandle> memo;
    if (const int e = fs_.open(path, mode, &memo); e != 0) {
      close_all();
      if (e == ENOENT) return Fault::code(data::kMemoFileNotFound);
      return Fault::from_errno(e, path);
    }
    files_.memo->attach(std::make_unique<ReadAheadFile>(std::move(memo)));
    if (Fault f = files_.memo->load_header(files_.data->file_id()); f.failed()) {
      close_all();
      return f;
    }
  }
  if (Fault f = open_history(mode); f.failed()) {
    close_all();
    return f;
  }
  if (Fault f = open_side(mode); f.failed()) {
    close_all();
    return f;
  }
  files_.log = std::make_unique<log::RedoLog>(fs_, companion_of(declaration_.name, kLogExtension),
                                              files_.data->file_id(), options_.durable);
  if (Fault f = replay_log(); f.failed()) {
    close_all();
    return f;
  }
  if (Fault f = files_.data->load_state(); f.failed()) {
    close_all();
    return f;
  }
  files_.log->continue_after(files_.data->state().sequence);
  // A session that changed the data ended without a clean close.
  if (files_.data->state().keys_behind) session_.changed = true;
  // A file of the layout before slot checksums, opened for writing, is rewritten in
  // the new one; the log is empty now, so no record of it holds the old offsets.
  if (!files_.read_only && !files_.data->has_slot_checksums()) {
    // Not done (no room for the copy, say): the file stays in the earlier layout, which
    // is written as well, and the next open tries again. Done but its name perhaps not
    // durable: a change logged now could be replayed into the old file.
    if (Fault f = files_.data->upgrade(fs_); f.failed() && files_.data->has_slot_checksums()) {
      close_all();
      return f;
    }
  }
  scratch_.slot.assign(files_.data->stored_length(), 0);
  if (Fault f = measure_room(); f.failed()) {
    close_all();
    return f;
  }
  connect_flushing();
  if (files_.memo) {
    if (Fault f = files_.memo->load_state(); f.failed()) {
      close_all();
      return f;
    }
  }
  if (Fault f = load_history(); f.failed()) {
    close_all();
    return f;
  }
  if (Fault f = undo_open_batch(); f.failed()) {
    close_all();
    return f;
  }
  session_.state = State::kNeedsRebuild;
  return {};
}

// Writes a committed change's after-images. Those read back from the log must be ones
// the changes make: a state part, or a whole slot or memo block that lies in the file or
// just past its end (so a damaged log cannot write elsewhere, or make a file of absurd
// length).
TargetFile KeyedFile::Impl::target_file(Target target) {
  switch (target) {
    case Target::kData:
      return {files_.data->handle(), &files_.data->path(), &files_.data_room,
              storage::kDataHeaderLength, storage::kDataStateOffset, storage::kDataStateLength,
              files_.data->stored_length()};
    case Target::kMemo:
      if (!files_.memo) break;
      return {files_.memo->handle(), &files_.memo->path(), &files_.memo_room,
              storage::kMemoHeaderLength, storage::kMemoStateOffset, storage::kMemoStateLength,
              storage::kMemoBlockLength};
    case Target::kHistory:
      if (!files_.history) break;
      return {files_.history->handle(), &files_.history->path(), &files_.history_room,
              storage::kHistoryHeaderLength, storage::kHistoryStateOffset,
              storage::kHistoryStateLength, 0};
    case Target::kSide:
      if (!files_.side) break;
      return {files_.side->handle(),
              &files_.side->path(),
              &files_.side_room,
              storage::kSideHeaderLength,
              0,
              0,
              files_.side->slot_length()};
  }
  return {nullptr, &declaration_.name};
}

Fault KeyedFile::Impl::apply(const ChangeSet& change, bool from_log) {
  for (const ChangeSet::Write& w : change.writes()) {
    const TargetFile to = target_file(w.target);
    const std::string& path = *to.path;
    if (to.file == nullptr)
      return Fault::fatal(data::kInvalidDataFile, path + ": log writes to no file");
    if (from_log) {
      std::uint64_t size = 0;
      if (const int e = to.file->size(&size); e != 0) return Fault::fatal_errno(e, path);
      const bool state_part =
          to.state_length > 0 && w.offset == to.state_offset && w.length == to.state_length;
      // A whole record (a history entry: one of any length that checks) in the file or
      // just past its end. Side records are sparse (only the records that have one), so
      // theirs may lie further on: up to the slot of the record just past the data file's
      // end, which is as far as any record being replayed can be.
      bool in_place = w.offset >= to.header && w.offset <= std::max(size, to.header);
      if (w.target == Target::kSide && w.offset >= to.header) {
        std::uint64_t data_size = 0;
        if (const int e = files_.data->handle()->size(&data_size); e != 0)
          return Fault::fatal_errno(e, files_.data->path());
        const std::uint64_t slots =
            data_size > storage::kDataHeaderLength
                ? (data_size - storage::kDataHeaderLength) / files_.data->stored_length()
                : 0;
        in_place = (w.offset - to.header) / to.unit <= slots;
      }
      const bool whole_unit =
          to.unit != 0 ? (w.offset - to.header) % to.unit == 0 && w.length == to.unit
                       : w.length >= storage::kHistoryEntryHeader &&
                             w.length <= storage::kHistoryEntryHeader + storage::kMaxHistoryPayload;
      if (!state_part && !(in_place && whole_unit))
        return Fault::fatal(data::kInvalidDataFile, path + ": log writes outside the records");
    }
    if (const int e = to.file->write_at(w.offset, change.bytes_of(w)); e != 0)
      return Fault::fatal_errno(e, path);
  }
  return {};
}

Fault KeyedFile::Impl::replay_log() {
  // A replay of a whole log writes every record's after-images again, the oldest first:
  // until it ends the records may be older than the data file's number says. So the data
  // file is marked first (its number back to before the log's first record), its own
  // state parts wait, and only the last of them is written, at the end: a replay cut
  // short is then never taken for a sound older file, even when the log is damaged next.
  bool marked = false;
  std::vector<std::uint8_t> last_state;
  ChangeSet kept;
  auto apply_change = [this, &kept, &marked, &last_state](const ChangeSet& change) -> Fault {
    if (files_.read_only) return {};
    // A history made by this open starts with the next change: what the log holds for
    // one that is gone has no place in it.
    const bool keep_history = files_.history && !files_.history_new;
    if (keep_history && !marked) return apply(change, true);
    kept.clear();
    for (const ChangeSet::Write& w : change.writes()) {
      if (w.target == Target::kHistory && !keep_history) continue;
      const std::span<const std::uint8_t> bytes = change.bytes_of(w);
      if (marked && w.target == Target::kData && w.offset == storage::kDataStateOffset &&
          w.length == storage::kDataStateLength) {
        last_state.assign(bytes.begin(), bytes.end());
        continue;
      }
      kept.add(w.target, w.offset, bytes);
    }
    return apply(kept, true);
  };
  storage::DataState stored;
  const std::uint64_t held = files_.data->stored_state(&stored) ? stored.sequence : 0;
  const bool mend = options_.mend_damaged_log && !files_.read_only;
  auto mark = [this, &marked](std::uint64_t base, std::uint64_t newest) -> Fault {
    if (files_.read_only) return {};
    marked = true;
    return files_.data->write_replay_mark(base, newest);
  };
  std::uint8_t state_before[storage::kDataStateLength] = {};
  std::size_t got = 0;
  if (const int e = files_.data->handle()->read_at(storage::kDataStateOffset, state_before, &got);
      e != 0)
    return Fault::from_errno(e, files_.data->path());
  log::LogReplay r;
  if (Fault f = files_.log->replay(apply_change, held, mend, &r, stored.applying_newest(), mark);
      f.failed())
    return f;
  if (marked) {
    // The newest state the log gives, or the file's own when no record wrote one.
    const std::span<const std::uint8_t> state =
        last_state.empty() ? std::span<const std::uint8_t>(state_before, got)
                           : std::span<const std::uint8_t>(last_state);
    if (const int e = files_.data->handle()->write_at(storage::kDataStateOffset, state); e != 0)
      return Fault::fatal_errno(e, files_.data->path());
  }
  files_.log->continue_after(held);
  batch_taken_back_ = r.undone;
  const std::string& log_path = companion_of(declaration_.name, kLogExtension);
  // What an unfinished batch that overwrote records was writing is named as such, once
  // the data file's own record of the batch has been read (undo_open_batch).
  if (stored.batch_open && stored.batch_overwrote) r.half_written = 0;
  if (r.damaged) {
    log_recovery_.damaged = true;
    log_recovery_.damage = r.damage;
    log_recovery_.applied = r.applied;
    log_recovery_.already_held = r.already_held;
    log_recovery_.later_sound = r.later_sound;
    log_recovery_.later_newer = r.later_newer;
    log_recovery_.half_written = r.half_written;
    // Nothing is written: the files stay as they are for --repair (or a closer look).
    // The text is short enough for the stop prompt to show whole.
    if (!mend) return Fault::code(data::kRunTimeMessage, base_name_of(log_path));
    session_.changed = true;
    // What a change the log cannot finish left is kept as it is: the mark goes, and the
    // repair names the change.
    if (storage::DataState now; files_.data->stored_state(&now) && now.applying) {
      now.applying = false;
      now.applying_span = 0;
      if (Fault f = files_.data->write_state(now); f.failed()) return f;
    }
    if (Fault f = files_.data->sync(); f.failed()) return f;
    if (Fault f = sync_companions(); f.failed()) return f;
    // A log that is gone has nothing to set aside.
    if (fs_.exists(log_path) != ENOENT) {
      SetAside moved;
      if (Fault f = inspect::set_aside_file(fs_, log_path, &moved); f.failed()) return f;
      log_recovery_.set_aside_as = moved.to;
    }
    return files_.log->reset();
  }
  if (r.records == 0) return {};
  // The keys lag behind whatever the log held.
  session_.changed = true;
  if (files_.read_only) return {};
  if (Fault f = files_.data->sync(); f.failed()) return f;
  if (Fault f = sync_companions(); f.failed()) return f;
  return files_.log->reset();
}

// A batch the data file's own header still calls open, once the log has done what it
// could: taken back by the counts it began with, whatever became of the log (damaged,
// cut short, removed). Its slots and memo blocks lie past those counts.
Fault KeyedFile::Impl::undo_open_batch() {
  storage::DataState& state = files_.data->state();
  if (!state.batch_open) return {};
  // What the batch overwrote only its log could take back: without it the counts would
  // leave part of the batch in the files, so only the mending open goes on.
  if (state.batch_overwrote) {
    if (!options_.mend_damaged_log || files_.read_only)
      return Fault::code(data::kRunTimeMessage,
                         base_name_of(companion_of(declaration_.name, kLogExtension)));
    log_recovery_.batch_overwrites_kept = true;
  }
  storage::DataState before = state;
  before.slot_count = state.batch_slots;
  before.live_count = state.batch_live;
  before.batch_open = false;
  before.batch_overwrote = false;
  before.applying = false;
  before.applying_span = 0;
  before.keys_behind = true;
  ChangeSet change;
  files_.data->plan_state(before, &change);
  storage::MemoState memo_before;
  if (files_.memo) {
    memo_before = files_.memo->state();
    memo_before.block_count = std::min(memo_before.block_count, state.batch_memo_blocks);
    if (memo_before.free_head > memo_before.block_count) memo_before.free_head = 0;
    files_.memo->plan_state(memo_before, &change);
  }
  storage::HistoryState history_before;
  if (files_.history) {
    history_before = files_.history->state().before_batch();
    files_.history->plan_state(history_before, &change);
  }
  batch_taken_back_ = true;
  session_.changed = true;
  if (!files_.read_only) {
    if (Fault f = apply(change, false); f.failed()) return f;
    if (Fault f = files_.data->sync(); f.failed()) return f;
    if (Fault f = sync_companions(); f.failed()) return f;
  }
  state = before;
  if (files_.memo) files_.memo->state() = memo_before;
  if (files_.history) files_.history->state() = history_before;
  return {};
}

Fault KeyedFile::Impl::measure_room() {
  rlimit limit{};
  files_.size_limit = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? static_cast<std::uint64_t>(limit.rlim_cur)
                          : ~std::uint64_t{0};
  if (const int e = files_.data->handle()->size(&files_.data_room); e != 0)
    return Fault::from_errno(e, files_.data->path());
  files_.memo_room = 0;
  files_.history_room = 0;
  files_.side_room = 0;
  if (files_.side) {
    if (const int e = files_.side->handle()->size(&files_.side_room); e != 0)
      return Fault::from_errno(e, files_.side->path());
  }
  if (files_.history) {
    if (const int e = files_.history->handle()->size(&files_.history_room); e != 0)
      return Fault::from_errno(e, files_.history->path());
  }
  if (files_.memo) {
    if (const int e = files_.memo->handle()->size(&files_.memo_room); e != 0)
      return Fault::from_errno(e, files_.memo->path());
  }
  return {};
}

Fault KeyedFile::Impl::open_keys() {
  const btree::KeyStamp stamp{files_.data->file_id(), files_.data->state().generation};
  files_.keys.clear();
  for (std::size_t k = 0; k < declaration_.keys.size(); ++k) {
    files_.keys.push_back(std::make_unique<btree::KeyFile>(
        declaration_.keys[k], k, companion_of(declaration_.name, key_extension(k)),
        options_.cache_pages, options_.durable));
  }
  for (auto& key : files_.keys) {
    if (Fault f = key->open(fs_, !files_.read_only, stamp); f.failed()) {
      for (auto& k : files_.keys) k->close();
      return f;
    }
  }
  return {};
}

Fault KeyedFile::Impl::finish_session() {
  if (session_.state == State::kFailed || files_.read_only || !session_.changed ||
      session_.state != State::kOpen)
    return {};
  if (Fault f = flush_pending(); f.failed()) return f;
  // After a failed checkpoint the log is the copy to trust; the next open replays it.
  if (const Fault& f = session_.checkpoint_failure; f.failed())
    return Fault::code(f.code(), f.message());
  // The keys are behind on disk, whatever this session's changes wrote there.
  if (!files_.data->state().keys_behind) {
    storage::DataState behind = files_.data->state();
    behind.keys_behind = true;
    if (Fault f = files_.data->write_state(behind); f.failed()) return f;
  }
  if (Fault f = files_.data->sync(); f.failed()) return f;
  if (Fault f = sync_companions(); f.failed()) return f;
  if (Fault f = files_.log->reset(); f.failed()) return f;
  storage::DataState next = files_.data->state();
  ++next.generation;
  next.keys_behind = false;
  const btree::KeyStamp stamp{files_.data->file_id(), next.generation};
  for (auto& key : files_.keys) {
    if (Fault f = key->commit_clean(stamp); f.failed()) return f;
  }
  if (Fault f = files_.data->write_state(next); f.failed()) return f;
  if (Fault f = files_.data->sync(); f.failed()) return f;
  session_.changed = false;
  return {};
}

Fault KeyedFile::Impl::create_files() {
  if (Fault f = check_declaration(); f.failed()) return f;
  if (const int code = check_data_file_name(declaration_.name); code != 0) return Fault::code(code);
  set_aside_.clear();
  files_.data = std::make_unique<storage::DataFile>(declaration_, declaration_.name);
  // A data file another ZenTory has open is neither moved nor replaced, and nothing
  // is written beside it.
  std::unique_ptr<FileHandle> earlier;
  if (const int e = fs_.open(declaration_.name, OpenMode::kReadOnly, &earlier); e == 0) {
    if (const int l = earlier->lock_exclusive(); l != 0) {
      if (l == EWOULDBLOCK) return Fault::code(data::kFileIsAlreadyLocked);
      return Fault::from_errno(l, declaration_.name);
    }
  } else if (e != ENOENT) {
    return Fault::from_errno(e, declaration_.name);
  }
  const std::string data_temporary = declaration_.name + std::string(kTemporaryExtension);
  // Another create under way holds its scratch file locked; one a crash left is stale.
  if (std::unique_ptr<FileHandle> other;
      fs_.open(data_temporary, OpenMode::kReadOnly, &other) == 0 &&
      other->lock_exclusive() == EWOULDBLOCK)
    return Fault::code(data::kFileIsAlreadyLocked);
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs_.open(data_temporary, OpenMode::kCreateNew, &handle); e != 0)
    return Fault::from_errno(e, declaration_.name);
  // The lock of the new file, taken before anything is moved: two creates at once
  // cannot both go on.
  if (const int e = handle->lock_exclusive(); e != 0) {
    if (e == EWOULDBLOCK) return Fault::code(data::kFileIsAlreadyLocked);
    return Fault::from_errno(e, declaration_.name);
  }
  TemporaryName data_left(fs_, data_temporary);
  if (const int e = handle->truncate(0); e != 0) return Fault::from_errno(e, declaration_.name);
  // Made private; a new file is readable by all, as it always was.
  FileIdentity data_made;
  if (const int e = handle->identity(&data_made); e != 0)
    return Fault::from_errno(e, declaration_.name);
  if (const int e = fs_.copy_access({}, *handle, OpenMode::kCreateNew); e != 0)
    return Fault::from_errno(e, declaration_.name);
  if (Fault f = inspect::set_aside_earlier_files(fs_, declaration_, &set_aside_); f.failed())
    return f;
  earlier.reset();
  files_.data->attach(std::make_unique<ReadAheadFile>(std::move(handle)));
  // The file identity is drawn now; the header that holds it is written last.
  files_.data->prepare_new();
  const std::uint64_t file_id = files_.data->file_id();

  std::string memo_temporary;
  std::unique_ptr<TemporaryName> memo_left;
  FileIdentity memo_made;
  if (declaration_.memo_length > 0) {
    const std::string path = companion_of(declaration_.name, kMemoExtension);
    memo_temporary = path + std::string(kTemporaryExtension);
    files_.memo = std::make_unique<storage::MemoFile>(path, declaration_.memo_length);
    std::unique_ptr<FileHandle> memo;
    if (const int e = fs_.open(memo_temporary, OpenMode::kCreateNew, &memo); e != 0)
      return Fault::from_errno(e, path);
    memo_left = std::make_unique<TemporaryName>(fs_, memo_temporary);
    if (const int e = memo->identity(&memo_made); e != 0) return Fault::from_errno(e, path);
    if (const int e = fs_.copy_access({}, *memo, OpenMode::kCreateNew); e != 0)
      return Fault::from_errno(e, path);
    files_.memo->attach(std::make_unique<ReadAheadFile>(std::move(memo)));
    if (Fault f = files_.memo->initialise(file_id); f.failed()) return f;
    if (Fault f = files_.memo->sync(); f.failed()) return f;
  }
  // An empty history of the new identity: it starts with the file.
  if (declaration_.keeps_history) {
    if (Fault f = put_history(companion_of(declaration_.name, kHistoryExtension),
                              storage::HistoryFile::empty_file(file_id, {}), {}, file_id);
        f.failed())
      return f;
  }
  if (declaration_.side.length > 0) {
    if (Fault f = put_side(companion_of(declaration_.name, kSideExtension), file_id, {});
        f.failed())
      return f;
  }
  // An empty log of the new identity, so that no record of an earlier file is replayed.
  files_.log = std::make_unique<log::RedoLog>(fs_, companion_of(declaration_.name, kLogExtension),
                                              file_id, options_.durable);
  if (Fault f = files_.log->reset(); f.failed()) return f;

  const btree::KeyStamp stamp{file_id, storage::DataState{}.generation};
  for (std::size_t k = 0; k < declaration_.keys.size(); ++k) {
    const std::string path = companion_of(declaration_.name, key_extension(k));
    if (Fault f = btree::KeyFile::write_anew(fs_, path, declaration_.name, declaration_.keys[k], k,
                                             stamp, [](btree::TreeWriter&) { return Fault{}; });
        f.failed())
      return f;
  }
  if (!memo_temporary.empty()) {
    if (const int e = rename_made_file(fs_, memo_made, memo_temporary, files_.memo->path());
        e != 0) {
      if (e == ELOOP) memo_left->keep();  // what holds the scratch name is not ours
      return Fault::from_errno(e, files_.memo->path());
    }
    memo_left->keep();
  }
  // The data file takes its name last, whole and synced: a data file under its own name
  // is never one of ours cut short, and its companions are in place before it.
  if (Fault f = files_.data->write_new_header(); f.failed()) return f;
  scratch_.slot.assign(files_.data->stored_length(), 0);
  if (Fault f = files_.data->sync(); f.failed()) return f;
  if (const int e = rename_made_file(fs_, data_made, data_temporary, declaration_.name); e != 0) {
    if (e == ELOOP) data_left.keep();
    return Fault::from_errno(e, declaration_.name);
  }
  data_left.keep();
  if (const int e = fs_.sync_directory(declaration_.name); e != 0)
    return Fault::from_errno(e, declaration_.name);
  if (Fault f = measure_room(); f.failed()) return f;
  connect_flushing();
  session_.state = State::kNeedsRebuild;
  return {};
}

// ---------------------------------------------------------------------------------------

KeyedFile::KeyedFile(FileDeclaration declaration, FileOptions options)
    : impl_(std::make_unique<Impl>(std::move(declaration), options)) {}

KeyedFile::~KeyedFile() {
  if (!is_open()) return;
  // Also run while an exception (memory running out) unwinds: a close that cannot be
  // finished leaves the files as a crash would, for the next open to mend.
  try {
    (void)close();
  } catch (...) {
    impl_->close_all();
  }
}

const FileDeclaration& KeyedFile::declaration() const {
  return impl_->declaration_;
}

std::string KeyedFile::companion_name(std::string_view extension) const {
  return companion_of(impl_->declaration_.name, extension);
}

bool KeyedFile::is_open() const {
  return impl_->session_.state != Impl::State::kClosed;
}

std::span<std::uint8_t> KeyedFile::record() {
  return impl_->buffer_.record;
}
std::span<const std::uint8_t> KeyedFile::record() const {
  return impl_->buffer_.record;
}
std::span<std::uint8_t> KeyedFile::memo() {
  return impl_->buffer_.memo;
}
std::span<const std::uint8_t> KeyedFile::memo() const {
  return impl_->buffer_.memo;
}
std::span<std::uint8_t> KeyedFile::side() {
  return impl_->buffer_.side;
}
std::span<const std::uint8_t> KeyedFile::side() const {
  return impl_->buffer_.side;
}

Status KeyedFile::open() {
  Impl& m = *impl_;
  if (m.session_.state != Impl::State::kClosed)
    return Status::error(Operation::kOpen, data::kFileAlreadyOpen);
  if (Fault f = m.open_data_and_memo(); f.failed()) return f.status(Operation::kOpen);
  Fault keys = m.open_keys();
  if (keys.failed() && keys.code() != data::kKeyFileMustBeRebuilt) {
    m.close_all();
    return keys.status(Operation::kOpen);
  }
  if (keys.failed() || m.session_.changed) {
    // Keys that missed what the log replayed, or are missing, stale or dirty.
    for (auto& key : m.files_.keys) key->close();
    m.session_.state = Impl::State::kNeedsRebuild;
    return Status::error(Operation::kOpen, data::kKeyFileMustBeRebuilt);
  }
  m.session_.state = Impl::State::kOpen;
  if (m.files_.read_only) return Status::error(Operation::kOpen, data::kFileOpenedReadOnly);
  return Status::ok_status(Operation::kOpen);
}

Status KeyedFile::create() {
  Impl& m = *impl_;
  if (m.session_.state != Impl::State::kClosed)
    return Status::error(Operation::kCreate, data::kFileAlreadyOpen);
  if (Fault f = m.create_files(); f.failed()) {
    m.close_all();
    return f.status(Operation::kCreate);
  }
  if (Fault f = m.open_keys(); f.failed()) {
    m.close_all();
    return f.status(Operation::kCreate);
  }
  m.session_.state = Impl::State::kOpen;
  return Status::ok_status(Operation::kCreate);
}

const std::vector<SetAside>& KeyedFile::set_aside() const {
  return impl_->set_aside_;
}

const LogRecovery& KeyedFile::log_recovery() const {
  return impl_->log_recovery_;
}

bool KeyedFile::batch_taken_back() const {
  return impl_->batch_taken_back_;
}

Status KeyedFile::build() {
  Impl& m = *impl_;
  if (m.session_.state == Impl::State::kClosed) {
    if (Fault f = m.open_data_and_memo(); f.failed()) return f.status(Operation::kBuild);
  }
  if (m.session_.state == Impl::State::kFailed) return m.session_.failure.status(Operation::kBuild);
  if (m.files_.read_only) return Status::error(Operation::kBuild, data::kAccessDenied);
  // A rebuild starts by emptying the log, which would commit half a batch.
  if (m.batch_.open) return Status::error(Operation::kBuild, data::kUnableToLogTransaction);
  bool duplicates = false;
  if (Fault f = m.build_keys(&duplicates); f.failed()) {
    if (f.is_fatal()) {
      m.session_.failure = f;
      m.session_.state = Impl::State::kFailed;
    }
    return f.status(Operation::kBuild);
  }
  m.session_.state = Impl::State::kOpen;
  if (duplicates) return Status::error(Operation::kBuild, data::kCreatesDuplicateKey);
  return Status::ok_status(Operation::kBuild);
}

Status KeyedFile::close() {
  Impl& m = *impl_;
  if (m.session_.state == Impl::State::kClosed)
    return Status::error(Operation::kClose, data::kFileNotOpen);
  if (m.batch_.open) {
    // Abandoned: what the batch wrote is left for the next open to take back.
    m.close_all();
    return Status::error(Operation::kClose, data::kUnableToLogTransaction);
  }
  Fault f = m.finish_session();
  m.close_all();
  // A failed close leaves the log and dirty keys behind: the next open mends them.
  return f.status(Operation::kClose);
}

std::int32_t KeyedFile::records() const {
  if (impl_->session_.state == Impl::State::kClosed || !impl_->files_.data) return 0;
  return static_cast<std::int32_t>(impl_->files_.data->state().live_count);
}

std::int32_t KeyedFile::last_record_number() const {
  if (impl_->session_.state == Impl::State::kClosed || !impl_->files_.data) return 0;
  return static_cast<std::int32_t>(impl_->files_.data->state().slot_count);
}

std::int32_t KeyedFile::pointer() const {
  return impl_->current_;
}

Status KeyedFile::flush() {
  Impl& m = *impl_;
  if (Fault f = m.usable_for_keys(); f.failed() && f.code() != data::kKeyFileMustBeRebuilt)
    return m.report(Operation::kFlush, f);
  if (Fault f = m.flush_pending(); f.failed()) return m.report(Operation::kFlush, f);
  if (m.session_.state == Impl::State::kOpen) {
    for (auto& key : m.files_.keys) {
      if (Fault f = key->cache().flush(); f.failed()) return m.report(Operation::kFlush, f);
    }
  }
  return Status::ok_status(Operation::kFlush);
}

Status KeyedFile::cache_key(std::size_t key, double fraction) {
  Impl& m = *impl_;
  if (Fault f = m.check_key(key); f.failed()) return f.status(Operation::kCache);
  btree::KeyFile& file = *m.files_.keys[key];
  constexpr std::size_t kMaxCachePages = 4096;  // 16 MiB
  std::size_t pages = file.default_cache_pages();
  if (fraction > 0) {
    const double wanted = std::min(fraction, 1.0) * file.tree_state().page_count;
    pages = std::max(pages, std::min(kMaxCachePages, static_cast<std::size_t>(wanted) + 1));
  }
  file.set_cache_pages(pages);
  return Status::ok_status(Operation::kCache);
}

Status KeyedFile::check(std::vector<std::string>* problems) {
  problems->clear();
  Fault f = impl_->check(problems);
  if (f.failed()) return f.status(Operation::kOpen);
  if (!problems->empty()) return Status::error(Operation::kOpen, data::kKeyFileMustBeRebuilt);
  return Status::ok_status(Operation::kOpen);
}

}  // namespace zentory::files
