// The check of a keyed file on a view that writes nothing:
//   1. Open and lock the data file (another program holding it stops the check); read
//      its header: ours, and made for this declaration.
//   2. Open the memo file and check that it belongs to this data file.
//   3. Replay what a crash left in the log into the view, as the next open would, and
//      count those changes.
//   4. Read the header's counts (and the memo file's); the key files may be behind, the
//      layout may be the earlier one.
//   5. The records and the keys (check_passes.cpp).

#include "platform/files/inspect/file_check.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "data/error_codes.h"
#include "platform/files/file_names.h"
#include "platform/files/inspect/check_passes.h"
#include "platform/files/log/redo_log.h"
#include "platform/files/storage/history_file.h"
#include "platform/files/storage/side_file.h"

namespace zentory::files::inspect {

Remedy Finding::remedy() const {
  using P = Problem;
  for (const P p : {P::kMissing, P::kEarlierLayout, P::kUnfinishedChanges})
    if (problem == p) return Remedy::kOpen;
  for (const P p : {P::kLogDamaged, P::kChangeHalfWritten, P::kBatchUnfinished, P::kBatchOverwrote,
                    P::kHistoryNotOurs, P::kHistoryDamaged, P::kSideNotOurs, P::kSideDamaged,
                    P::kKeysBehind, P::kLiveCountWrong, P::kFreeListDamaged, P::kFreeSlotsMissing,
                    P::kMemoFreeListDamaged, P::kFreeBlockInUse, P::kBlocksLost})
    if (problem == p) return Remedy::kRebuild;
  // The key files' problems come after kValueRepeated.
  return problem > P::kValueRepeated ? Remedy::kRebuild : Remedy::kBackup;
}

namespace {

// The problem a refusal's code (of the error table) names: `known` pairs code and problem.
Problem refusal(const Fault& f, std::initializer_list<std::pair<int, Problem>> known,
                Problem otherwise) {
  for (const auto& [code, problem] : known)
    if (f.code() == code) return problem;
  return otherwise;
}

class ViewCheck {
 public:
  ViewCheck(FileSystem& view, const FileDeclaration& declaration)
      : view_(view), declaration_(declaration), data_(declaration_, declaration_.name) {}

  CheckedFile run(const FieldJudge& judge) {
    if (!open_data()) return std::move(out_);
    open_memo();
    open_history();
    open_side();
    replay_log();
    const inspect::KeyFileOf key_file = [this](std::size_t k) { return open_key(k); };
    if (load_states()) {
      check_history();
      check_parts(data_, memo_.get(), side_.get(), judge, key_file, &out_);
    }
    return std::move(out_);
  }

 private:
  Finding& add(Problem problem, std::uint64_t figure = 0) {
    Finding& f = out_.add(problem, declaration_.name);
    f.figures[0] = figure;
    return f;
  }
  bool open_data();
  void open_memo();
  void open_history();
  void check_history();
  void open_side();
  void replay_log();
  void undo_open_batch();
  bool load_states();
  btree::KeyFile* open_key(std::size_t k);

  FileSystem& view_;
  const FileDeclaration& declaration_;
  storage::DataFile data_;
  std::unique_ptr<storage::MemoFile> memo_;
  std::unique_ptr<storage::HistoryFile> history_;
  std::unique_ptr<storage::SideFile> side_;
  std::unique_ptr<btree::KeyFile> key_;  // the one being checked
  CheckedFile out_;
};

bool ViewCheck::open_data() {
  std::unique_ptr<FileHandle> handle;
  if (const int e = view_.open(declaration_.name, OpenMode::kReadOnly, &handle); e != 0) {
    add(e == ENOENT ? Problem::kMissing : Problem::kCannotOpen, e);
    return false;
  }
  if (const int e = handle->lock_exclusive(); e != 0) {
    out_.in_use = e == EWOULDBLOCK;
    add(out_.in_use ? Problem::kInUse : Problem::kCannotLock, e);
    return false;
  }
  out_.opened = true;
  std::uint64_t size = 0;
  if (const int e = handle->size(&size); e != 0) {
    add(Problem::kCannotMeasure, e);
    return false;
  }
  // A data file is only ever named once it is whole: this one has lost its bytes.
  if (size == 0) {
    add(Problem::kEmpty);
    return false;
  }
  data_.attach(std::move(handle));
  Fault f = data_.load_header();
  if (!f.failed()) return true;
  add(refusal(f,
              {{data::kInvalidDataFile, Problem::kNotOurs},
               {data::kInvalidRecordDeclaration, Problem::kOtherLayout},
               {data::kInvalidKeyDeclaration, Problem::kOtherLayout}},
              Problem::kHeaderUnreadable))
      .fault = std::move(f);
  return false;
}

void ViewCheck::open_memo() {
  if (declaration_.memo_length == 0) return;
  const std::string path = companion_of(declaration_.name, kMemoExtension);
  std::unique_ptr<FileHandle> handle;
  if (const int e = view_.open(path, OpenMode::kReadOnly, &handle); e != 0) {
    out_.add(e == ENOENT ? Problem::kMemoMissing : Problem::kMemoCannotOpen, path).figures[0] = e;
    return;
  }
  memo_ = std::make_unique<storage::MemoFile>(path, declaration_.memo_length);
  memo_->attach(std::move(handle));
  if (memo_->load_header(data_.file_id()).failed()) {
    out_.add(Problem::kMemoNotOfData, path);
    memo_.reset();
  }
}

// A missing history is none yet (the next change begins one).
void ViewCheck::open_history() {
  if (!declaration_.keeps_history) return;
  const std::string path = companion_of(declaration_.name, kHistoryExtension);
  std::unique_ptr<FileHandle> handle;
  if (view_.open(path, OpenMode::kReadOnly, &handle) != 0) return;
  history_ = std::make_unique<storage::HistoryFile>(path);
  history_->attach(std::move(handle));
  if (Fault f = history_->load_header(data_.file_id()); f.failed()) {
    out_.add(Problem::kHistoryNotOurs, path);
    history_.reset();
  }
}

// A missing side file is none yet: no record has a side record.
void ViewCheck::open_side() {
  if (declaration_.side.length == 0) return;
  const std::string path = companion_of(declaration_.name, kSideExtension);
  std::unique_ptr<FileHandle> handle;
  if (view_.open(path, OpenMode::kReadOnly, &handle) != 0) return;
  side_ = std::make_unique<storage::SideFile>(path, declaration_.side.length);
  side_->attach(std::move(handle));
  if (side_->load_header(data_.file_id()).failed()) {
    out_.add(Problem::kSideNotOurs, path);
    side_.reset();
  }
}

void ViewCheck::check_history() {
  if (!history_) return;
  HistoryReading reading;
  if (Fault f = history_->read([](const HistoryEntry&) { return true; }, &reading); f.failed()) {
    out_.add(Problem::kHistoryDamaged, history_->path()).fault = std::move(f);
    return;
  }
  out_.history_kept = true;
  out_.history_entries = reading.entries;
  out_.history_began_after_change = history_->start().after_change;
  out_.history_began_with_records = history_->start().records;
  for (const std::string& damaged : reading.damaged)
    out_.add(Problem::kHistoryDamaged, history_->path()).fault =
        Fault::code(data::kRunTimeMessage, damaged);
}

void ViewCheck::replay_log() {
  const std::string path = companion_of(declaration_.name, kLogExtension);
  log::RedoLog log(view_, path, data_.file_id(), false);
  log::LogReplay r;
  storage::DataState stored;
  if (!data_.stored_state(&stored)) stored = storage::DataState{};
  // What a repair would apply of a damaged log is applied here too, so that the rest of
  // the check sees the files as the repair would leave them.
  Fault f = log.replay(
      [this](const ChangeSet& change) -> Fault {
        for (const ChangeSet::Write& w : change.writes()) {
          FileHandle* to = nullptr;
          switch (w.target) {
            case Target::kData:
              to = data_.handle();
              break;
            case Target::kMemo:
              to = memo_ ? memo_->handle() : nullptr;
              break;
            case Target::kHistory:
              to = history_ ? history_->handle() : nullptr;
              break;
            case Target::kSide:
              to = side_ ? side_->handle() : nullptr;
              break;
          }
          if (to == nullptr) continue;
          if (const int e = to->write_at(w.offset, change.bytes_of(w)); e != 0)
            return Fault::from_errno(e, declaration_.name);
        }
        return {};
      },
      stored.sequence, true, &r, stored.applying_newest());
  if (f.failed()) {
    out_.add(Problem::kLogUnreadable, path).fault = std::move(f);
    return;
  }
  if (r.damaged) {
    Finding& d = out_.add(Problem::kLogDamaged, path);
    d.figures = {r.later_sound, r.later_newer, r.applied};
    d.fault = Fault::code(data::kRunTimeMessage, r.damage);
    if (r.half_written > 0 && !(stored.batch_open && stored.batch_overwrote)) {
      out_.add(Problem::kChangeHalfWritten, declaration_.name).figures = {r.half_written};
      // As the repair leaves it: the mark goes, the files stay as they are.
      if (storage::DataState now; data_.stored_state(&now) && now.applying) {
        now.applying = false;
        now.applying_span = 0;
        (void)data_.write_state(now);
      }
    }
    return;
  }
  out_.unfinished_changes = r.records;
  if (r.records > 0) out_.add(Problem::kUnfinishedChanges, path).figures = {r.records};
}

// A batch the data file calls open after the log's replay: taken back in the view as
// the next open takes it back.
void ViewCheck::undo_open_batch() {
  storage::DataState& state = data_.state();
  if (!state.batch_open) return;
  add(Problem::kBatchUnfinished, state.slot_count - state.batch_slots);
  // The log's replay did not take it back, so what it overwrote stays as it left it.
  if (state.batch_overwrote) add(Problem::kBatchOverwrote);
  state.batch_overwrote = false;
  state.applying = false;
  state.applying_span = 0;
  state.slot_count = state.batch_slots;
  state.live_count = state.batch_live;
  state.batch_open = false;
  (void)data_.write_state(state);
  if (memo_) {
    storage::MemoState memo = memo_->state();
    memo.block_count = std::min(memo.block_count, state.batch_memo_blocks);
    if (memo.free_head > memo.block_count) memo.free_head = 0;
    ChangeSet change;
    memo_->plan_state(memo, &change);
    const ChangeSet::Write& w = change.writes().front();
    (void)memo_->handle()->write_at(w.offset, change.bytes_of(w));
    memo_->state() = memo;
  }
  if (history_) history_->state() = history_->state().before_batch();
}

bool ViewCheck::load_states() {
  if (data_.load_state().failed()) {
    add(Problem::kCountsDamaged);
    return false;
  }
  if (memo_ && memo_->load_state().failed()) {
    out_.add(Problem::kMemoStateDamaged, memo_->path());
    memo_.reset();
  }
  if (history_ && history_->load_state().failed()) {
    out_.add(Problem::kHistoryNotOurs, history_->path());
    history_.reset();
  }
  undo_open_batch();
  const bool told = out_.unfinished_changes > 0 ||
                    std::any_of(out_.findings.begin(), out_.findings.end(), [](const Finding& f) {
                      return f.problem == Problem::kLogDamaged ||
                             f.problem == Problem::kBatchUnfinished;
                    });
  if (data_.state().keys_behind && !told && !declaration_.keys.empty()) add(Problem::kKeysBehind);
  out_.earlier_layout = !data_.has_slot_checksums();
  if (out_.earlier_layout) add(Problem::kEarlierLayout);
  return true;
}

btree::KeyFile* ViewCheck::open_key(std::size_t k) {
  const std::string path = companion_of(declaration_.name, key_extension(k));
  if (view_.exists(path) == ENOENT) {
    out_.add(Problem::kKeyMissing, path, 0, k);
    return nullptr;
  }
  key_ = std::make_unique<btree::KeyFile>(declaration_.keys[k], k, path, 64, false);
  Fault f = key_->open(view_, false, {data_.file_id(), data_.state().generation});
  if (!f.failed()) return key_.get();
  const Problem problem = refusal(f,
                                  {{data::kKeyFileMustBeRebuilt, Problem::kKeyOutOfDate},
                                   {data::kInvalidKeyFile, Problem::kKeyNotThisKey},
                                   {data::kDataFileDoesNotMatch, Problem::kKeyShortEntries}},
                                  Problem::kKeyCannotOpen);
  out_.add(problem, path, 0, k).fault = std::move(f);
  return nullptr;
}

}  // namespace

CheckedFile check_keyed_file(FileSystem& view, const FileDeclaration& declaration,
                             const FieldJudge& judge) {
  return ViewCheck(view, declaration).run(judge);
}

}  // namespace zentory::files::inspect
