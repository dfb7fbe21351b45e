// Changes: add, put and delete.
//
// Each change:
//   1. Checks everything that can refuse it (33, 40) before anything is written.
//   2. Gathers the after-images of all it writes to the data and memo files: the slot,
//      the memo blocks, the data and memo state.
//   3. Takes the room the after-images need at the end of the data and memo files, then
//      appends them to the redo log as one record and syncs it: the change is committed
//      (one sync per change). A failure here returns the system's code; nothing of the
//      change is anywhere but possibly in a log record that replay may or may not find.
//   4. Writes the after-images to the data and memo files (not synced) and moves the key
//      entries in the trees (pages written back later).
//   5. Once the log has grown past its limit: checkpoint (key files marked dirty, data
//      and memo synced, log emptied under a new salt).
// A failure after step 3 is fatal for this session; the next open replays the log and
// rebuilds the keys, so the committed change is not lost.
//
// Inside a batch a change is not committed by itself, and the log does not carry its
// after-images. Instead:
//   3'. Bytes the change overwrites that the batch began with (slots and memo blocks
//       below the ends the files had then) are read and appended to the log as one
//       undo record, held in memory with the records before it. The state parts need
//       none: the batch's first undo record holds both as they were when it began.
//   4'. The change's writes wait, and are written to the data and memo files as
//       outside a batch; the log's held records are written and synced first, so no
//       byte the batch began with is overwritten before its before-image is durable.
// Committing the batch writes out what waits, syncs the data and memo files, then
// appends one commit record and syncs the log: the batch counts as done only now. An
// open that finds undo records with no commit record after them applies them newest
// first, taking the files back to the state the batch began with; what the batch
// appended lies past the ends that state counts and means nothing. The log then holds
// only before-images of what was overwritten (nothing, for a batch of adds) and the
// files themselves hold the batch, so memory stays bounded whatever its size.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/btree/key_value.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_file_impl.h"

namespace zentory::files {

Fault KeyedFile::Impl::may_change() const {
  if (Fault f = usable_for_keys(); f.failed()) return f;
  if (files_.read_only) return Fault::code(data::kAccessDenied);
  return {};
}

Fault KeyedFile::Impl::value_taken(std::size_t key, const std::uint8_t* value, std::uint32_t except,
                                   bool* taken) {
  *taken = false;
  btree::KeyFile& file = *files_.keys[key];
  const std::uint32_t length = file.declaration().part.length;
  std::vector<std::uint8_t>& probe = scratch_.probe;
  probe.assign(file.entry_length(), 0);
  std::memcpy(probe.data(), value, length);
  btree::TreeCursor c;
  if (Fault f = file.tree().seek(probe, &c); f.failed()) return f;
  // A build may have left repeated values in a unique key: look at all of them.
  while (c.valid()) {
    if (Fault f = file.tree().entry_at(c, probe.data()); f.failed()) return f;
    if (std::memcmp(probe.data(), value, length) != 0) return {};
    if (load_u32_be(probe.data() + length) != except) {
      *taken = true;
      return {};
    }
    if (Fault f = file.tree().step_forward(&c); f.failed()) return f;
  }
  return {};
}

// The room a change needs at the end of the data and memo files is taken (filled with
// zeros, past what the file's state counts, so no reader sees it) before the change is
// committed: applying it afterwards then never needs room that a full disk no longer
// has, and a full disk fails the change with a plain code, nothing committed. Room is
// taken a chunk at a time (or just what is needed when the disk has no more), so that
// appends then overwrite zeros instead of growing the files one record at a time.
Fault KeyedFile::Impl::reserve(const ChangeSet& change) {
  constexpr std::uint64_t kChunk = 64 * 1024;
  for (const ChangeSet::Write& w : change.writes()) {
    const TargetFile to = target_file(w.target);
    if (to.file == nullptr) continue;  // apply() reports it
    FileHandle* file = to.file;
    std::uint64_t& room = *to.room;
    const std::uint64_t end = w.offset + w.length;
    const std::string& path = *to.path;
    if (end > files_.size_limit) return Fault::from_errno(EFBIG, path);
    if (end <= room) continue;
    const std::size_t need = static_cast<std::size_t>(end - room);
    std::size_t take = std::max<std::size_t>(need, kChunk);
    int e = file->allocate(room, take);
    if (e != 0 && take > need) {
      take = need;
      e = file->allocate(room, need);
    }
    if (e != 0) return Fault::from_errno(e, path);
    room += take;
  }
  return {};
}

Fault KeyedFile::Impl::commit(const ChangeSet& change) {
  constexpr std::size_t kPendingLimit = 512 * 1024;
  // From here the records may change, whatever becomes of the commit.
  caches_.records_changed();
  if (Fault f = reserve(change); f.failed()) return f;
  if (batch_.open && !batch_.recorded) {
    // The header's record of the batch is durable before anything of the batch is
    // written: a failure here leaves nothing of the change anywhere.
    if (Fault f = flush_pending(); f.failed()) return after_commit(std::move(f));
    // The history's record of where the batch began goes first: the data file's record
    // of an open batch is what makes an open look for it.
    if (files_.history) {
      ChangeSet marks;
      files_.history->plan_state(files_.history->state(), &marks);
      if (Fault f = apply(marks, false); f.failed()) return f;
      if (options_.durable) {
        if (Fault f = files_.history->sync(); f.failed()) return f;
      }
    }
    if (Fault f = files_.data->write_state(files_.data->state()); f.failed()) return f;
    if (options_.durable) {
      if (Fault f = files_.data->sync(); f.failed()) return f;
    }
    batch_.recorded = true;
  }
  if (batch_.open) {
    if (Fault f = plan_undo(change); f.failed()) return after_commit(std::move(f));
    if (!batch_.undo.empty() && !files_.data->state().batch_overwrote) {
      // The first overwrite of what the batch began with: the header says so, durably,
      // before it can reach the file, so that an open whose log cannot take it back
      // knows the header's counts alone do not undo the batch.
      if (Fault f = flush_pending(); f.failed()) return after_commit(std::move(f));
      // It asks the log for no more than the log already holds: this change's undo
      // record is not yet written.
      storage::DataState marked = overwriting(files_.data->state());
      if (marked.applying_span > 0) --marked.applying_span;
      if (Fault f = files_.data->write_state(marked); f.failed()) return after_commit(std::move(f));
      if (options_.durable) {
        if (Fault f = files_.data->sync(); f.failed()) return after_commit(std::move(f));
      }
    }
    if (!batch_.undo.empty()) {
      if (Fault f = files_.log->append(batch_.undo, log::LogRecord::kUndo, true); f.failed())
        return after_commit(std::move(f));
    }
  }
  const std::uint64_t sequence = batch_.open ? 0 : files_.log->next_sequence();
  if (!batch_.open) {
    if (Fault f = files_.log->append(change); f.failed()) return f;
  }
  session_.changed = true;
  files_.pending.add(change, sequence);
  // A committed change goes to the data file at once (written, not synced): a process
  // that dies then leaves it in the data file as well as in the log, so that damage to
  // the log cannot take it away.
  if (files_.pending.bytes() >= kPendingLimit || (options_.durable && !batch_.open))
    return flush_pending();
  return {};
}

// The log records first (when they are gathered in memory), then what they describe.
Fault KeyedFile::Impl::flush_pending() {
  if (files_.log && files_.log->has_unwritten()) {
    if (Fault f = files_.log->flush(); f.failed())
      return Fault::fatal(f.code(), f.where(), f.message());
  }
  if (files_.pending.empty()) return {};
  // Before anything of a logged change reaches the files, the data file says it is
  // being written; the state the writes end with takes the mark away again.
  if (files_.pending.newest_logged() > 0) {
    if (Fault f = files_.data->write_applying_mark(files_.pending.newest_logged()); f.failed())
      return f;
  } else if (batch_.open && files_.data->state().batch_overwrote) {
    // So too a batch that overwrites: the states among the writes name its undo records
    // as far as they had reached when planned, and the last goes out after the records.
    if (Fault f = files_.data->write_applying_mark(files_.log->next_sequence() - 1); f.failed())
      return f;
  }
  std::array<log::WriteTarget, kTargetCount> destinations;
  for (std::size_t i = 0; i < kTargetCount; ++i) {
    const TargetFile to = target_file(static_cast<Target>(i + 1));
    destinations[i] = {to.file, *to.path,
                       to.state_length > 0 ? to.state_offset : ~std::uint64_t{0}};
  }
  return files_.pending.write_out(destinations);
}

void KeyedFile::Impl::connect_flushing() {
  std::array<std::uint64_t, kTargetCount> state_offsets;
  for (std::size_t i = 0; i < kTargetCount; ++i) {
    const TargetFile to = target_file(static_cast<Target>(i + 1));
    state_offsets[i] = to.state_length > 0 ? to.state_offset : ~std::uint64_t{0};
  }
  files_.pending.set_state_offsets(state_offsets);
  files_.data->set_before_read([this](std::uint64_t offset, std::uint64_t length) -> Fault {
    if (!files_.pending.overlaps(Target::kData, offset, length)) return {};
    return flush_pending();
  });
  if (files_.memo) {
    files_.memo->set_before_read([this](std::uint64_t offset, std::uint64_t length) -> Fault {
      if (!files_.pending.overlaps(Target::kMemo, offset, length)) return {};
      return flush_pending();
    });
  }
  if (files_.side) {
    files_.side->set_before_read([this](std::uint64_t offset, std::uint64_t length) -> Fault {
      if (!files_.pending.overlaps(Target::kSide, offset, length)) return {};
      return flush_pending();
    });
  }
}

// Never fails the change that led to it: when any step fails the log simply keeps
// everything (it is the copy to trust: after a failed sync what reached the disk is
// unknown, and a second sync could not tell) and the session checkpoints no more.
void KeyedFile::Impl::checkpoint() {
  if (session_.checkpoint_failure.failed()) return;
  if (Fault f = flush_pending(); f.failed()) {
    session_.failure = f;
    session_.state = State::kFailed;
    return;
  }
  // Once synced, the data file's keys-behind flag stands for the log that is emptied.
  if (options_.durable) {
    Fault f = files_.data->sync();
    if (!f.failed()) f = sync_companions();
    if (f.failed()) {
      session_.checkpoint_failure = std::move(f);
      return;
    }
  }
  // A reset that fails half way leaves a log that the next append starts afresh.
  (void)files_.log->reset();
}

void KeyedFile::Impl::maybe_checkpoint() {
  // A batch's undo records stay until it commits.
  if (batch_.open) return;
  if (files_.log->size() >= options_.checkpoint_bytes) checkpoint();
}

// The before-images of what `change` overwrites of the bytes the batch began with. The
// history's entries only ever append past where it began, and its state part, like the
// others, is in the batch's first undo record.
Fault KeyedFile::Impl::plan_undo(const ChangeSet& change) {
  batch_.undo.clear();
  for (const ChangeSet::Write& w : change.writes()) {
    if (w.target == Target::kHistory) continue;
    const TargetFile to = target_file(w.target);
    const std::uint64_t end = w.target == Target::kData   ? batch_.data_end
                              : w.target == Target::kMemo ? batch_.memo_end
                                                          : batch_.side_end;
    if (to.file == nullptr || w.offset < to.header || w.offset >= end) continue;
    FileHandle* file = to.file;
    const std::string& path = *to.path;
    if (files_.pending.overlaps(w.target, w.offset, w.length)) {
      if (Fault f = flush_pending(); f.failed()) return f;
    }
    const std::span<std::uint8_t> before = batch_.undo.add(w.target, w.offset, w.length);
    std::size_t got = 0;
    if (const int e = file->read_at(w.offset, before, &got); e != 0)
      return Fault::fatal_errno(e, path);
    if (got != before.size()) {
      // Side slots past the file's end hold nothing yet: zeros are what they were.
      if (w.target != Target::kSide)
        return Fault::fatal(data::kInvalidDataFile, path + ": shorter than its records");
      std::fill(before.begin() + static_cast<std::ptrdiff_t>(got), before.end(), std::uint8_t{0});
    }
  }
  return {};
}

// A batch's state once it overwrites what it began with. The being-written mark then
// stays until the batch ends, naming the undo record about to be logged: an open must
// find the batch's undo records up to it before the batch can be taken back.
storage::DataState KeyedFile::Impl::overwriting(storage::DataState state) const {
  state.batch_overwrote = true;
  state.applying = true;
  state.applying_span = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      files_.log->next_sequence() - state.sequence, storage::kMaxApplyingSpan));
  return state;
}

Fault KeyedFile::Impl::begin_batch() {
  if (Fault f = may_change(); f.failed()) return f;
  if (batch_.open) return Fault::code(data::kUnableToLogTransaction);
  const storage::DataState state = files_.data->state();
  batch_.undo.clear();
  files_.data->plan_state(state, &batch_.undo);
  if (files_.memo) files_.memo->plan_state(files_.memo->state(), &batch_.undo);
  if (files_.history) files_.history->plan_state(files_.history->state(), &batch_.undo);
  if (Fault f = files_.log->append(batch_.undo, log::LogRecord::kUndo, true); f.failed())
    return after_commit(std::move(f));
  batch_.data_end = files_.data->slot_offset(state.slot_count + 1);
  batch_.memo_end =
      files_.memo ? files_.memo->block_offset(files_.memo->state().block_count + 1) : 0;
  batch_.side_end = files_.side ? files_.side->slot_offset(state.slot_count + 1) : 0;
  // The data file records that a batch is open and the counts it began with (written
  // and synced by its first change, commit()): an open can undo it from this alone.
  storage::DataState open = state;
  open.keys_behind = true;
  open.batch_open = true;
  open.batch_overwrote = false;
  open.batch_slots = state.slot_count;
  open.batch_live = state.live_count;
  open.batch_memo_blocks = files_.memo ? files_.memo->state().block_count : 0;
  files_.data->state() = open;
  if (files_.history) {
    storage::HistoryState& history = files_.history->state();
    history.batch_end = history.end;
    history.batch_entries = history.entries;
  }
  batch_.open = true;
  batch_.recorded = false;
  if (files_.memo) files_.memo->set_append_only(true);
  // A batch of adds touches every key at once: the keys share one key file's cache
  // between them, so that a large batch needs no more memory than browsing one key.
  for (auto& key : files_.keys)
    key->set_cache_pages(std::max<std::size_t>(8, options_.cache_pages / files_.keys.size()));
  return {};
}

Fault KeyedFile::Impl::commit_batch() {
  if (!batch_.open) return Fault::code(data::kUnableToLogTransaction);
  if (Fault f = usable_for_keys(); f.failed()) return f;
  if (Fault f = flush_pending(); f.failed()) return after_commit(std::move(f));
  // The batch is whole in the files once this sync is done, and the data file says so
  // with it: from then on no damage to the log can take the batch back.
  storage::DataState done = files_.data->state();
  done.batch_open = false;
  done.batch_overwrote = false;
  done.applying = false;
  done.applying_span = 0;
  if (Fault f = files_.data->write_state(done); f.failed()) return after_commit(std::move(f));
  if (options_.durable) {
    Fault f = sync_companions();
    if (!f.failed()) f = files_.data->sync();
    if (f.failed()) return after_commit(std::move(f));
  }
  // Not committed when this fails: the batch stays open, to be committed again or
  // abandoned (the log's undo records still take it back).
  if (Fault f = files_.log->append(ChangeSet{}, log::LogRecord::kCommit); f.failed()) return f;
  batch_.open = false;
  if (files_.history) {
    // The history's record of the batch means nothing once the data file's is gone; it
    // is cleared here (and synced with the next checkpoint) all the same, so that no
    // later batch can be taken for this one.
    storage::HistoryState& history = files_.history->state();
    history.batch_end = 0;
    history.batch_entries = 0;
    ChangeSet cleared;
    files_.history->plan_state(history, &cleared);
    if (Fault f = apply(cleared, false); f.failed()) return after_commit(std::move(f));
  }
  if (files_.memo) files_.memo->set_append_only(false);
  for (auto& key : files_.keys) key->set_cache_pages(key->default_cache_pages());
  maybe_checkpoint();
  return {};
}

// A failure once the change is committed cannot be reported as a plain code: the data
// holds the change and the keys may not; the next open replays and rebuilds.
Fault KeyedFile::Impl::after_commit(Fault f) {
  if (!f.failed() || f.is_fatal()) return f;
  return Fault::fatal(f.code(), f.where(), f.message());
}

void KeyedFile::Impl::entries_of(std::span<const std::uint8_t> record, std::uint32_t record_number,
                                 KeyEntries* out) const {
  out->bytes.clear();
  out->offsets.clear();
  out->taken.clear();
  for (const KeyDeclaration& key : declaration_.keys) {
    out->offsets.push_back(out->bytes.size());
    out->bytes.resize(out->bytes.size() + btree::entry_length(key));
    btree::build_key_entry(key, record, record_number,
                           {out->bytes.data() + out->offsets.back(), btree::entry_length(key)});
    out->taken.push_back(btree::key_takes_record(key, record));
  }
}

void KeyedFile::Impl::keep_written(std::uint32_t slot, std::uint32_t memo_ref,
                                   std::vector<std::uint32_t> chain) {
  btree::ReadCaches::Image& image = caches_.refill_image();
  image.stored.resize(files_.data->stored_length());
  image.stored[0] = 0;
  store_u32(image.stored.data() + 1, memo_ref);
  std::copy(buffer_.record.begin(), buffer_.record.end(),
            image.stored.begin() + storage::kRecordHeaderLength);
  image.chain = std::move(chain);
  caches_.keep_image(slot);
}

// 40 when the record would repeat, in a unique key, a value another record has; a
// value the record keeps (a put that leaves it as it was) is not looked for.
Fault KeyedFile::Impl::refuse_repeats(const KeyEntries* before, const KeyEntries& after,
                                      std::uint32_t record_number) {
  for (std::size_t k = 0; k < files_.keys.size(); ++k) {
    if (!after.taken[k] || (declaration_.keys[k].attributes & kKeyDuplicates) != 0) continue;
    const std::uint8_t* value = &after.bytes[after.offsets[k]];
    if (before != nullptr && before->taken[k] &&
        std::equal(value, value + declaration_.keys[k].part.length,
                   &before->bytes[before->offsets[k]]))
      continue;
    bool taken = false;
    if (Fault f = value_taken(k, value, record_number, &taken); f.failed()) return f;
    if (taken) return Fault::code(data::kCreatesDuplicateKey);
  }
  return {};
}

// Where an add puts its record: the first free slot, else a new one at the end.
Fault KeyedFile::Impl::take_slot(storage::DataState* state, std::uint32_t* slot) {
  // A batch only appends, so that the counts it began with are enough to undo it.
  if (state->free_head != 0 && !batch_.open) {
    *slot = state->free_head;
    if (Fault f = files_.data->read_slot(*slot, scratch_.slot); f.failed()) return f;
    if ((scratch_.slot[0] & storage::kStatusDeleted) == 0)
      return Fault::fatal(data::kInvalidDataFile, record_place(files_.data->path(), *slot) +
                                                      ": on the free list but in use");
    state->free_head = load_u32(scratch_.slot.data() + 1);
    if (state->free_head > state->slot_count)
      return Fault::fatal(data::kInvalidDataFile,
                          record_place(files_.data->path(), *slot) + ": free list leaves the file");
  } else {
    if (state->slot_count >= 0x7FFFFFFFu) return Fault::code(data::kInsufficientMemory);
    *slot = ++state->slot_count;
  }
  ++state->live_count;
  return {};
}

// Once the change is committed: each key's entry for the record goes from `before` (none
// for an add) to `after` (none for a delete); entries that stay are left alone.
Fault KeyedFile::Impl::move_entries(const KeyEntries* before, KeyEntries* after,
                                    std::uint32_t slot) {
  for (std::size_t k = 0; k < files_.keys.size(); ++k) {
    btree::KeyFile& key = *files_.keys[k];
    const std::uint32_t length = key.entry_length();
    const bool was = before != nullptr && before->taken[k];
    const bool is = after != nullptr && after->taken[k];
    std::span<std::uint8_t> new_entry;
    if (is) {
      new_entry = {&after->bytes[after->offsets[k]], length};
      // An add's entries were made before its record had a number.
      store_u32_be(new_entry.data() + declaration_.keys[k].part.length, slot);
    }
    if (was) {
      std::span<const std::uint8_t> old_entry{&before->bytes[before->offsets[k]], length};
      if (is && std::equal(old_entry.begin(), old_entry.end(), new_entry.begin())) continue;
      bool found = false;
      if (Fault f = key.tree().erase(old_entry, &found); f.failed())
        return after_commit(std::move(f));
      if (!found)
        return Fault::fatal(
            data::kKeyFileMustBeRebuilt,
            key.path() + ": no entry for " + record_place(files_.data->path(), slot));
    }
    if (is) {
      if (Fault f = key.tree().insert(new_entry); f.failed()) return after_commit(std::move(f));
    }
  }
  return {};
}

Fault KeyedFile::Impl::load_current(StoredRecord* stored) {
  if (current_ == 0) return Fault::code(data::kRecordNotAvailable);
  stored->slot = static_cast<std::uint32_t>(current_);
  stored->chain = nullptr;
  const std::uint32_t length = files_.data->stored_length();
  const btree::ReadCaches::Image* image = caches_.image_of(stored->slot);
  if (image != nullptr && image->stored.size() == length) {
    stored->chain = &image->chain;
  } else {
    btree::ReadCaches::Image& fresh = caches_.refill_image();
    fresh.stored.resize(length);
    if (Fault f = files_.data->read_slot(stored->slot, fresh.stored); f.failed()) return f;
    image = &fresh;
  }
  const std::vector<std::uint8_t>& bytes = image->stored;
  if ((bytes[0] & storage::kStatusDeleted) != 0) return Fault::code(data::kRecordNotAvailable);
  stored->record = {bytes.data() + storage::kRecordHeaderLength,
                    bytes.size() - storage::kRecordHeaderLength};
  stored->memo = load_u32(bytes.data() + 1);
  return {};
}

// The steps at the top of this file, for add, put and delete alike.
Fault KeyedFile::Impl::change_record(RecordEdit edit) {
  // 1. The record as stored (put, delete) and as the buffer has it (add, put), in each
  //    key; all that can refuse the change.
  if (Fault f = may_change(); f.failed()) return f;
  StoredRecord old;
  if (edit.from_stored) {
    if (Fault f = load_current(&old); f.failed()) return f;
  }
  KeyEntries* before = edit.from_stored ? &scratch_.before : nullptr;
  KeyEntries* after = edit.to_buffer ? &scratch_.after : nullptr;
  if (before != nullptr) entries_of(old.record, old.slot, before);
  if (after != nullptr) {
    entries_of(buffer_.record, old.slot, after);
    if (Fault f = refuse_repeats(before, *after, old.slot); f.failed()) return f;
  }

  // 2. The after-images: the memo, the slot, and the memo and data state where they move.
  storage::DataState state = files_.data->state();
  std::uint32_t slot = old.slot;
  if (!edit.from_stored) {
    if (Fault f = take_slot(&state, &slot); f.failed()) return f;
  }
  ChangeSet& change = scratch_.change;
  change.clear();
  std::uint32_t memo_ref = 0;
  storage::MemoState memo_state;
  std::vector<std::uint32_t> chain;
  if (files_.memo) {
    memo_state = files_.memo->state();
    // The history's entry holds the memo as stored: read once, it also gives its blocks,
    // and a put whose buffer holds the same memo leaves them as they are.
    const bool read_old = edit.from_stored && files_.history;
    if (read_old) {
      scratch_.old_memo.resize(declaration_.memo_length);
      std::vector<std::uint32_t>* blocks = old.chain == nullptr ? &scratch_.old_chain : nullptr;
      if (Fault f = files_.memo->read(old.memo, scratch_.old_memo, blocks); f.failed()) return f;
      if (blocks != nullptr) old.chain = blocks;
    }
    if (edit.to_buffer && read_old && old.memo != 0 &&
        std::ranges::equal(scratch_.old_memo, buffer_.memo)) {
      memo_ref = old.memo;
      chain = *old.chain;
    } else if (edit.to_buffer) {
      if (Fault f = files_.memo->plan_write(old.memo, buffer_.memo, &memo_state, &change, &memo_ref,
                                            old.chain, &chain);
          f.failed())
        return f;
    } else if (old.memo != 0) {
      if (Fault f = files_.memo->plan_free(old.memo, &memo_state, &change, old.chain); f.failed())
        return f;
    }
    if (memo_state != files_.memo->state()) {
      memo_state.sequence = batch_.open ? state.sequence : files_.log->next_sequence();
      files_.memo->plan_state(memo_state, &change);
    }
  }
  // The side record: its slot is written when the change leaves one there, or empties a
  // slot that holds anything (the record's own, or one left behind by a program that
  // keeps no side records).
  std::span<const std::uint8_t> old_side;
  if (!buffer_.side.empty()) {
    bool occupied = false;
    if (edit.from_stored) {
      if (Fault f = stored_side(slot, storage::owner_of(declaration_.side, old.record), &old_side,
                                &occupied);
          f.failed())
        return f;
    } else {
      // A slot taken anew holds nothing of the record's, whatever is left in it.
      storage::SideSlot left;
      if (Fault f = read_side_slot(slot, &left); f.failed()) return f;
      occupied = left.kind != storage::SideSlot::Kind::kEmpty;
    }
    const bool adds_side = edit.to_buffer && !storage::all_zero(buffer_.side);
    if (adds_side && !files_.side)
      return Fault::code(data::kAccessDenied,
                         companion_of(declaration_.name, kSideExtension) + ": cannot be made");
    const std::int32_t new_owner = storage::owner_of(declaration_.side, buffer_.record);
    const bool same = adds_side && !old_side.empty() &&
                      std::ranges::equal(old_side, buffer_.side) &&
                      storage::owner_of(declaration_.side, old.record) == new_owner;
    if ((adds_side || occupied) && !same)
      files_.side->plan_write(
          slot, new_owner,
          adds_side ? std::span<const std::uint8_t>(buffer_.side) : std::span<const std::uint8_t>(),
          &change);
  }
  if (edit.to_buffer) {
    files_.data->plan_slot(slot, 0, memo_ref, buffer_.record, &change);
  } else {
    // The deleted slot's memo reference links it into the free list.
    files_.data->plan_slot(slot, storage::kStatusDeleted, state.free_head, {}, &change);
    state.free_head = slot;
    --state.live_count;
  }
  state.keys_behind = true;
  if (batch_.open && edit.from_stored && slot <= state.batch_slots) state = overwriting(state);
  // Outside a batch every change carries its log record's number into the state; a
  // batch's changes are not logged, and its state keeps the number it began with.
  if (!batch_.open) state.sequence = files_.log->next_sequence();
  storage::HistoryState history;
  if (files_.history) {
    if (Fault f = plan_history(edit, old, old_side, slot, state.sequence, &history, &change);
        f.failed())
      return f;
  }
  if (state != files_.data->state()) files_.data->plan_state(state, &change);

  // 3. and 4. commit() logs the after-images and hands them on to be written; the state
  //    and the image kept follow them, then the key entries move.
  if (Fault f = commit(change); f.failed()) return f;
  files_.data->state() = state;
  if (files_.memo) files_.memo->state() = memo_state;
  if (files_.history) files_.history->state() = history;
  if (edit.to_buffer) keep_written(slot, memo_ref, std::move(chain));
  if (Fault f = move_entries(before, after, slot); f.failed()) return f;
  current_ = edit.to_buffer ? static_cast<std::int32_t>(slot) : 0;
  // 5.
  maybe_checkpoint();
  return {};
}

// ---------------------------------------------------------------------------------------

Status KeyedFile::add() {
  return impl_->report(Operation::kAdd,
                       impl_->change_record({.from_stored = false, .to_buffer = true}));
}
Status KeyedFile::put() {
  return impl_->report(Operation::kPut,
                       impl_->change_record({.from_stored = true, .to_buffer = true}));
}
Status KeyedFile::remove() {
  return impl_->report(Operation::kDelete,
                       impl_->change_record({.from_stored = true, .to_buffer = false}));
}
Status KeyedFile::restore() {
  return impl_->report(
      Operation::kAdd,
      impl_->change_record({.from_stored = false, .to_buffer = true, .restores = true}));
}
Status KeyedFile::begin_batch() {
  return impl_->report(Operation::kBeginBatch, impl_->begin_batch());
}
Status KeyedFile::commit_batch() {
  return impl_->report(Operation::kCommitBatch, impl_->commit_batch());
}

}  // namespace zentory::files
