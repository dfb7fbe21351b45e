// Positioning in a key and reading records: set, next, previous, skip, the end tests,
// get by record number.
//
// A position is a pair of bounds (keyed_file_impl.h) evaluated against the tree when a
// read is made, so it stays meaningful whatever changed in between. While nothing
// changed, the tree cursor of the entry last read makes the next step cheap.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/error_codes.h"
#include "platform/files/btree/key_value.h"
#include "platform/files/bytes.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_file_impl.h"

namespace zentory::files {
namespace {

// Which bound is kNothing decides the end. After the last entry a step forward finds nothing and a
// step back finds the last entry; before the first it is the other way round.
Position position_at_ends(std::size_t key, bool after_last) {
  Position p;
  p.key = key;
  p.forward.kind = after_last ? Bound::kNothing : Bound::kAll;
  p.back.kind = after_last ? Bound::kAll : Bound::kNothing;
  return p;
}

}  // namespace

// Kept cursors are looked up by direction and tree version, not by position. A move that leaves
// the tree unchanged must therefore tell the caches itself, or find would answer for the old
// position.
void KeyedFile::Impl::reposition(Position position) {
  position_ = std::move(position);
  caches_.moved();
}

// Gives the cursor of the entry one step away without moving the position. An invalid cursor with
// no fault means there is no entry that way.
Fault KeyedFile::Impl::find(bool forward, btree::TreeCursor* c) {
  const std::uint64_t version = files_.keys[position_.key]->tree().version();
  if (const btree::TreeCursor* found = caches_.found(forward, version)) {
    *c = *found;
    return {};
  }
  if (Fault f = forward ? find_forward_in_tree(c) : find_back_in_tree(c); f.failed()) return f;
  // An invalid cursor is handed over as well, so an end test and the read after it can share one
  // lookup.
  caches_.keep_found(forward, *c, version);
  return {};
}

Fault KeyedFile::Impl::find_forward_in_tree(btree::TreeCursor* c) {
  *c = btree::TreeCursor{};
  btree::BTree& tree = files_.keys[position_.key]->tree();
  const Bound& b = position_.forward;
  switch (b.kind) {
    case Bound::kNothing:
      return {};
    case Bound::kAll:
      return tree.first(c);
    case Bound::kInclusive:
      return tree.seek(b.entry, c);
    // Both bounds are exclusive while the position stands on an entry, so the step must pass that
    // entry even if it has since been deleted.
    case Bound::kExclusive: {
      if (const btree::TreeCursor* on = caches_.cursor_on(tree.version())) {
        *c = *on;
        return tree.step_forward(c);
      }
      if (Fault f = tree.seek(b.entry, c); f.failed()) return f;
      if (!c->valid()) return {};
      std::vector<std::uint8_t> found(b.entry.size());
      if (Fault f = tree.entry_at(*c, found.data()); f.failed()) return f;
      // The seek lands on the entry itself or, if it is gone, on the one after it. With entries
      // 10, 20, 30 and the position on 20, the seek finds 20 and steps to 30. Once 20 is deleted
      // the seek already gives 30, and another step would lose it.
      if (found == b.entry) return tree.step_forward(c);
      return {};
    }
  }
  return {};
}

Fault KeyedFile::Impl::find_back_in_tree(btree::TreeCursor* c) {
  *c = btree::TreeCursor{};
  btree::BTree& tree = files_.keys[position_.key]->tree();
  const Bound& b = position_.back;
  switch (b.kind) {
    case Bound::kNothing:
      return {};
    case Bound::kAll:
      return tree.last(c);
    case Bound::kInclusive:
    case Bound::kExclusive: {
      // The kept cursor is on the entry stood on, which an exclusive bound leaves out. An
      // inclusive bound may name an entry that was never read, so it has to be sought.
      const btree::TreeCursor* on =
          b.kind == Bound::kExclusive ? caches_.cursor_on(tree.version()) : nullptr;
      if (on != nullptr) {
        *c = *on;
        return tree.step_back(c);
      }
      if (Fault f = tree.seek(b.entry, c); f.failed()) return f;
      // No entry is at or above the bound, so the last one in the tree is the nearest below it.
      if (!c->valid()) return tree.last(c);
      if (b.kind == Bound::kInclusive) {
        std::vector<std::uint8_t> found(b.entry.size());
        if (Fault f = tree.entry_at(*c, found.data()); f.failed()) return f;
        if (found == b.entry) return {};
      }
      // The seek stopped at or above the bound, so the answer is one step back. With entries 10,
      // 20, 30, a bound of 25 seeks to 30 and steps back to 20, and an exclusive bound of 20 steps
      // back to 10.
      return tree.step_back(c);
    }
  }
  return {};
}

// Puts the position on the entry at c by making both bounds exclusive around its bytes. Because
// the bytes are kept, the position can be found again after the tree changes and c no longer
// holds.
void KeyedFile::Impl::place_on(const btree::TreeCursor& c, std::span<const std::uint8_t> entry) {
  btree::BTree& tree = files_.keys[position_.key]->tree();
  const std::uint32_t length = tree.shape().entry_length;
  position_.forward.entry.resize(length);
  // The caller passes the entry when it has already read it. An empty span, as from a move without
  // reading, makes it come from the tree.
  if (entry.size() == length) {
    std::copy(entry.begin(), entry.end(), position_.forward.entry.begin());
  } else if (tree.entry_at(c, position_.forward.entry.data()).failed()) {
    return;  // the entry was just reached through this cursor: it does not fail
  }
  position_.forward.kind = Bound::kExclusive;
  position_.back.kind = Bound::kExclusive;
  position_.back.entry = position_.forward.entry;
  caches_.placed_on(c, tree.version());
}

// Fills the buffer from one slot of the data file. Number 0, a number past the last slot and a
// deleted slot are no fault: exists stays false and the buffer keeps what it had. Setting current_
// is left to the callers.
Fault KeyedFile::Impl::read_record(std::uint32_t record_number, bool* exists) {
  *exists = false;
  if (record_number == 0 || record_number > files_.data->state().slot_count) return {};
  // Straight into the image: a read that finds no record leaves none to put or delete.
  btree::ReadCaches::Image& image = caches_.refill_image();
  image.stored.resize(files_.data->stored_length());
  if (Fault f = files_.data->read_slot(record_number, image.stored); f.failed()) return f;
  if ((image.stored[0] & storage::kStatusDeleted) != 0) return {};
  // The reference to the memo follows the status byte in the record header.
  const std::uint32_t memo_ref = load_u32(image.stored.data() + 1);
  // Into copies first: a damaged memo or side record must not leave half a record in the
  // buffer.
  if (files_.memo) {
    scratch_.memo_read.resize(buffer_.memo.size());
    if (Fault f = files_.memo->read(memo_ref, scratch_.memo_read, &image.chain); f.failed())
      return f;
  }
  std::span<const std::uint8_t> side;
  if (!buffer_.side.empty()) {
    // The owner comes from the record just read, as the buffer still holds the one before it.
    const std::span<const std::uint8_t> record{image.stored.data() + storage::kRecordHeaderLength,
                                               buffer_.record.size()};
    bool occupied = false;
    if (Fault f = stored_side(record_number, storage::owner_of(declaration_.side, record), &side,
                              &occupied);
        f.failed())
      return f;
    // A slot that is empty or belongs to another owner gives an empty span, and the record then
    // shows a side of zeros.
    if (side.empty()) {
      std::fill(buffer_.side.begin(), buffer_.side.end(), std::uint8_t{0});
    } else {
      std::memcpy(buffer_.side.data(), side.data(), buffer_.side.size());
    }
  }
  // The reads that can fail are over, so memo and record change together with the side.
  if (files_.memo)
    std::memcpy(buffer_.memo.data(), scratch_.memo_read.data(), scratch_.memo_read.size());
  std::memcpy(buffer_.record.data(), image.stored.data() + storage::kRecordHeaderLength,
              buffer_.record.size());
  // Ties the image to its number once the buffer holds the same record; the earlier returns leave
  // it untied.
  caches_.keep_image(record_number);
  *exists = true;
  return {};
}

// Reads the record an entry points to, and leaves the entry's bytes in scratch_.entry, where move
// picks them up for place_on.
Fault KeyedFile::Impl::read_entry_record(const btree::TreeCursor& c, std::uint32_t* record_number) {
  btree::KeyFile& key = *files_.keys[position_.key];
  std::vector<std::uint8_t>& entry = scratch_.entry;
  entry.resize(key.entry_length());
  if (Fault f = key.tree().entry_at(c, entry.data()); f.failed()) return f;
  *record_number = load_u32_be(entry.data() + key.declaration().part.length);
  bool exists = false;
  if (Fault f = read_record(*record_number, &exists); f.failed()) return f;
  // A key entry without a record means the key and the data file disagree. Passing over it would
  // hide that, so it is fatal.
  if (!exists)
    return Fault::fatal(data::kKeyFileMustBeRebuilt,
                        key.path() + ": entry for record " + std::to_string(*record_number) +
                            ", which is not in " + files_.data->path());
  return {};
}

// One step in either direction. At the end it returns no fault with moved false and leaves the
// position where it was. Without read, the buffer and current_ stay as they are.
Fault KeyedFile::Impl::move(bool forward, bool read, bool* moved) {
  *moved = false;
  btree::TreeCursor c;
  if (Fault f = find(forward, &c); f.failed()) return f;
  if (!c.valid()) return {};
  std::span<const std::uint8_t> entry;
  if (read) {
    std::uint32_t record_number = 0;
    // Read before the position moves: if the record cannot be read, the position stays on the
    // entry before it.
    if (Fault f = read_entry_record(c, &record_number); f.failed()) return f;
    current_ = static_cast<std::int32_t>(record_number);
    entry = scratch_.entry;
  }
  place_on(c, entry);
  *moved = true;
  return {};
}

// The entries of c's leaf from c on, each one's record read and handed to `each`. The
// position goes onto an entry only where the scan leaves the leaf: its last entry, the
// one `each` stopped at or changed the key after (then without the cursor, which the
// change may have moved), or the one before a read that failed.
Fault KeyedFile::Impl::scan_leaf(const btree::TreeCursor& c, const std::function<bool()>& each,
                                 bool* ended) {
  *ended = false;
  btree::KeyFile& key = *files_.keys[position_.key];
  btree::BTree& tree = key.tree();
  const std::size_t length = key.entry_length();
  const std::size_t value_length = key.declaration().part.length;
  std::vector<std::uint8_t>& entries = scratch_.leaf_entries;
  // The entries are copied out of the leaf, so the loop does not go back to the tree for them.
  if (Fault f = tree.entries_from(c, &entries); f.failed()) return f;
  const std::uint64_t version = tree.version();
  const std::size_t count = entries.size() / length;
  const auto entry_at = [&](std::size_t i) {
    return std::span<const std::uint8_t>(entries.data() + i * length, length);
  };
  const auto cursor_at = [&](std::size_t i) {
    // The copy starts at c, so entry i of it sits i places after c in the same leaf.
    return btree::TreeCursor{c.leaf, c.index + static_cast<std::uint32_t>(i)};
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t record_number = load_u32_be(entry_at(i).data() + value_length);
    bool exists = false;
    Fault f = read_record(record_number, &exists);
    if (!f.failed() && !exists)
      f = Fault::fatal(data::kKeyFileMustBeRebuilt, key.path() + ": entry for record " +
                                                        std::to_string(record_number) +
                                                        ", which is not in " + files_.data->path());
    if (f.failed()) {
      // If the first read fails, the position stays where the scan found it.
      if (i > 0) place_on(cursor_at(i - 1), entry_at(i - 1));
      return f;
    }
    // Set before the call, so that `each` finds the record it is given as the current one.
    current_ = static_cast<std::int32_t>(record_number);
    const bool go_on = each();
    // The remaining copied entries may no longer match the tree. Returning here with ended false
    // makes scan look up the entry after this one afresh.
    if (tree.version() != version) {
      const std::vector<std::uint8_t> at(entry_at(i).begin(), entry_at(i).end());
      reposition(
          Position{position_.key, Bound{Bound::kExclusive, at}, Bound{Bound::kExclusive, at}});
      *ended = !go_on;
      return {};
    }
    if (!go_on || i + 1 == count) {
      place_on(cursor_at(i), entry_at(i));
      *ended = !go_on;
      return {};
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------

Status KeyedFile::Impl::report(Operation op, const Fault& f) {
  if (f.is_fatal()) {
    session_.failure = f;
    session_.state = State::kFailed;
  }
  return f.status(op);
}

Status KeyedFile::set(std::size_t key) {
  Impl& m = *impl_;
  if (Fault f = m.check_key(key); f.failed()) return m.report(Operation::kSet, f);
  // With both bounds open, next reads the first entry of the key and previous the last.
  m.reposition(Position{key, Bound{Bound::kAll, {}}, Bound{Bound::kAll, {}}});
  m.current_ = 0;
  return Status::ok_status(Operation::kSet);
}

// Positions around the entries whose value matches the buffer's record. For values 10, 20, 20, 30
// and 20 in the buffer, next reads the first 20 and previous the second. With 25 in the buffer,
// next reads 30 and previous the second 20.
Status KeyedFile::set_at_value(std::size_t key) {
  Impl& m = *impl_;
  if (Fault f = m.check_key(key); f.failed()) return m.report(Operation::kSet, f);
  const KeyDeclaration& declared = m.declaration_.keys[key];
  std::vector<std::uint8_t> low(btree::entry_length(declared));
  btree::build_key_entry(declared, m.buffer_.record, 0, low);
  std::vector<std::uint8_t> high = low;
  // Record numbers start at 1, so 0 sorts before the entries of this value, and the highest number
  // sorts after them.
  store_u32_be(high.data() + declared.part.length, 0xFFFFFFFFu);
  m.reposition(Position{key, Bound{Bound::kInclusive, std::move(low)},
                        Bound{Bound::kInclusive, std::move(high)}});
  m.current_ = 0;
  return Status::ok_status(Operation::kSet);
}

Status KeyedFile::set_at_pointer(std::size_t key, std::int32_t pointer) {
  Impl& m = *impl_;
  if (Fault f = m.check_key(key); f.failed()) return m.report(Operation::kSet, f);
  const KeyDeclaration& declared = m.declaration_.keys[key];
  std::vector<std::uint8_t> entry(btree::entry_length(declared));
  btree::build_key_entry(declared, m.buffer_.record,
                         pointer > 0 ? static_cast<std::uint32_t>(pointer) : 0, entry);
  // Both bounds are the same inclusive entry, so next and previous alike read that record if its
  // entry is in the key. A pointer of 0 or less gives record number 0, which comes before the
  // entries with this value.
  m.reposition(Position{key, Bound{Bound::kInclusive, entry}, Bound{Bound::kInclusive, entry}});
  m.current_ = 0;
  return Status::ok_status(Operation::kSet);
}

Status KeyedFile::next() {
  Impl& m = *impl_;
  const Operation op = Operation::kNext;
  if (Fault f = m.usable_for_keys(); f.failed()) return m.report(op, f);
  if (m.files_.keys.empty()) return Status::error(op, data::kRecordNotAvailable);
  bool moved = false;
  if (Fault f = m.move(true, true, &moved); f.failed()) return m.report(op, f);
  // The position stays on the last entry, so an entry added after it is found by a later next.
  if (!moved) return Status::error(op, data::kRecordNotAvailable);
  return Status::ok_status(op);
}

Status KeyedFile::previous() {
  Impl& m = *impl_;
  const Operation op = Operation::kPrevious;
  if (Fault f = m.usable_for_keys(); f.failed()) return m.report(op, f);
  if (m.files_.keys.empty()) return Status::error(op, data::kRecordNotAvailable);
  bool moved = false;
  if (Fault f = m.move(false, true, &moved); f.failed()) return m.report(op, f);
  if (!moved) return Status::error(op, data::kRecordNotAvailable);
  return Status::ok_status(op);
}

// Moves the position without reading records; 0 moves nothing and succeeds. Going from the last
// entry to the end counts as one step: from there skip(1) succeeds, while skip(2) fails on its
// second step and leaves the position at the end.
Status KeyedFile::skip(std::int32_t n) {
  Impl& m = *impl_;
  const Operation op = Operation::kSkip;
  if (Fault f = m.usable_for_keys(); f.failed()) return m.report(op, f);
  if (m.files_.keys.empty()) return Status::error(op, data::kRecordNotAvailable);
  const bool forward = n > 0;
  // Counted in 64 bits, because -2147483648 has no positive counterpart in 32.
  for (std::int64_t left = n > 0 ? n : -static_cast<std::int64_t>(n); left > 0; --left) {
    bool moved = false;
    if (Fault f = m.move(forward, false, &moved); f.failed()) return m.report(op, f);
    if (moved) continue;
    // Nothing further: the position goes to the end itself; from there, no further.
    const Bound& far = forward ? m.position_.forward : m.position_.back;
    if (far.kind == Bound::kNothing) return Status::error(op, data::kRecordNotAvailable);
    m.reposition(position_at_ends(m.position_.key, forward));
  }
  return Status::ok_status(op);
}

Status KeyedFile::scan(std::size_t key, const std::function<bool()>& each) {
  Impl& m = *impl_;
  const Operation op = Operation::kNext;
  if (Status s = set(key); !s.ok()) return s;
  for (;;) {
    // Checked on each round, since `each` has run in between and may have closed the file or made
    // it fail.
    if (Fault f = m.usable_for_keys(); f.failed()) return m.report(op, f);
    btree::TreeCursor c;
    if (Fault f = m.find(true, &c); f.failed()) return m.report(op, f);
    if (!c.valid()) return Status::ok_status(op);
    bool ended = false;
    if (Fault f = m.scan_leaf(c, each, &ended); f.failed()) return m.report(op, f);
    // Stopping early is a success, just like reaching the end, so the status does not tell the two
    // apart.
    if (ended) return Status::ok_status(op);
  }
}

// Looks ahead from the position, so it is true as soon as no entry follows, before a next has
// failed. A file that is not open, or has no keys, counts as at its end.
bool KeyedFile::eof() {
  Impl& m = *impl_;
  if (m.session_.state != Impl::State::kOpen || m.files_.keys.empty()) return true;
  btree::TreeCursor c;
  if (Fault f = m.find(true, &c); f.failed()) {
    // Reported by the next operation, which this failure makes impossible.
    (void)m.report(Operation::kNext, f);
    return true;
  }
  return !c.valid();
}

bool KeyedFile::bof() {
  Impl& m = *impl_;
  if (m.session_.state != Impl::State::kOpen || m.files_.keys.empty()) return true;
  btree::TreeCursor c;
  if (Fault f = m.find(false, &c); f.failed()) {
    (void)m.report(Operation::kPrevious, f);
    return true;
  }
  return !c.valid();
}

// Reads by record number and leaves the key position alone, so a following next continues from
// where the key stood.
Status KeyedFile::get(std::int32_t pointer) {
  Impl& m = *impl_;
  const Operation op = Operation::kGet;
  switch (m.session_.state) {
    case Impl::State::kClosed:
      return Status::error(op, data::kFileNotOpen);
    case Impl::State::kFailed:
      return m.session_.failure.status(op);
    default:
      break;
  }
  bool exists = false;
  // Tested before the cast, which would turn -1 into 4294967295.
  if (pointer > 0) {
    if (Fault f = m.read_record(static_cast<std::uint32_t>(pointer), &exists); f.failed())
      return m.report(op, f);
  }
  if (!exists) {
    // With no record found there is no current one, though the buffer still holds the earlier
    // contents.
    m.current_ = 0;
    return Status::error(op, data::kRecordNotFound);
  }
  m.current_ = pointer;
  return Status::ok_status(op);
}

}  // namespace zentory::files
