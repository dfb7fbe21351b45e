// What the keyed file's reads found and may use again, kept in one place under one rule:
// each thing kept is stamped with what it was found from, and serves only while that is
// unchanged.
//   - The cursor of the entry the position is on, and what the last end test forward or
//     back found: from the position (its serial) and the tree (its version).
//   - The stored form and memo chain of the record last read or written: from the
//     records (their serial).
// The keyed file moves the serials on where the position moves and where a change is
// committed; trees move their versions on themselves. Nobody clears a cache by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files/btree/btree.h"

namespace zentory::files::btree {

class ReadCaches {
 public:
  // A record as the data file holds it (record header and record) and its memo chain.
  struct Image {
    std::vector<std::uint8_t> stored;
    std::vector<std::uint32_t> chain;
  };

  // The position moved: nothing found from the old one serves.
  void moved() { ++position_serial_; }
  // A change is being committed: the records may no longer be as kept.
  void records_changed() { ++records_serial_; }
  // The trees are being replaced or closed (their versions may start again), and the
  // records with them.
  void forget() {
    moved();
    records_changed();
  }

  // The position moved onto the entry at `on` of its key's tree, at `tree_version`.
  void placed_on(const TreeCursor& on, std::uint64_t tree_version) {
    moved();
    on_ = {on, stamp(tree_version)};
  }
  // The cursor of the entry the position is on; nullptr when it no longer serves.
  const TreeCursor* cursor_on(std::uint64_t tree_version) const {
    return on_.serving(stamp(tree_version));
  }
  // What the last end test forward (back) found; nullptr when it no longer serves.
  const TreeCursor* found(bool forward, std::uint64_t tree_version) const {
    return (forward ? forward_ : back_).serving(stamp(tree_version));
  }
  void keep_found(bool forward, const TreeCursor& found, std::uint64_t tree_version) {
    (forward ? forward_ : back_) = {found, stamp(tree_version)};
  }

  // The image of record `record_number`; nullptr when it no longer serves.
  const Image* image_of(std::uint32_t record_number) const {
    if (image_of_ != record_number || image_serial_ != records_serial_) return nullptr;
    return &image_;
  }
  // The image's buffers, to be filled: they serve for nothing until keep_image.
  Image& refill_image() {
    image_serial_ = kNever;
    return image_;
  }
  // The buffers refill_image() gave now hold record `record_number` as stored.
  void keep_image(std::uint32_t record_number) {
    image_of_ = record_number;
    image_serial_ = records_serial_;
  }

 private:
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  struct Stamp {
    std::uint64_t position_serial = kNever;
    std::uint64_t tree_version = kNever;
    bool operator==(const Stamp&) const = default;
  };
  struct KeptCursor {
    TreeCursor cursor;
    Stamp made;
    const TreeCursor* serving(const Stamp& now) const { return made == now ? &cursor : nullptr; }
  };
  Stamp stamp(std::uint64_t tree_version) const { return {position_serial_, tree_version}; }

  std::uint64_t position_serial_ = 0;
  std::uint64_t records_serial_ = 0;
  KeptCursor on_;
  KeptCursor forward_;
  KeptCursor back_;
  Image image_;
  std::uint32_t image_of_ = 0;
  std::uint64_t image_serial_ = kNever;
};

}  // namespace zentory::files::btree
