// A B+tree of fixed-length entries over a page cache: entries live in leaves chained
// both ways; branches hold separators. Entries are unique byte strings compared with
// memcmp. Every page read is checked, so damage is reported (fatal), never followed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/btree/node_format.h"
#include "platform/files/btree/page_cache.h"
#include "platform/files/fault.h"

namespace zentory::files::btree {

// The tree's part of the key file header.
struct TreeState {
  std::uint32_t root = 1;
  std::uint32_t height = 1;      // 1: the root is a leaf
  std::uint32_t page_count = 2;  // pages in the file, header included
  std::uint32_t free_head = 0;
  std::uint64_t entry_count = 0;
};

inline constexpr std::uint32_t kMaxTreeHeight = 24;

// A place in the tree: entry `index` of leaf page `leaf`; leaf 0 = past either end.
struct TreeCursor {
  std::uint32_t leaf = 0;
  std::uint32_t index = 0;
  bool valid() const { return leaf != 0; }
};

class BTree {
 public:
  BTree(PageCache& cache, TreeState& state, std::uint32_t entry_length);

  Fault first(TreeCursor* c);
  Fault last(TreeCursor* c);
  // The first entry not less than `probe` (probe of entry length).
  Fault seek(std::span<const std::uint8_t> probe, TreeCursor* c);
  // The entry after / before the one at *c; invalid past the end.
  Fault step_forward(TreeCursor* c);
  Fault step_back(TreeCursor* c);
  // Copies the entry at c (valid) into out (entry length bytes).
  Fault entry_at(const TreeCursor& c, std::uint8_t* out);
  // Copies the entries of c's leaf from c (valid) to the leaf's end into out, one after
  // another: a scan in key order takes a leaf's entries at once.
  Fault entries_from(const TreeCursor& c, std::vector<std::uint8_t>* out);

  // REQUIRES: the entry is not in the tree.
  Fault insert(std::span<const std::uint8_t> entry);
  // *found: whether the entry was there (and is now gone).
  Fault erase(std::span<const std::uint8_t> entry, bool* found);

  // Changes whenever an entry comes or goes, so cursors kept across it are known stale.
  std::uint64_t version() const { return version_; }
  const NodeShape& shape() const { return shape_; }

  // Walks the whole tree and reports every structural fault found: order, bounds set
  // by separators, one depth for all leaves, sibling links, counts, pages lost or used
  // twice. `each` receives every entry in order.
  Fault check(std::vector<std::string>* problems,
              const std::function<void(const std::uint8_t*)>& each);

 private:
  struct Step {
    std::uint32_t page;
    std::uint32_t child;  // index of the child taken
  };
  Fault load(std::uint32_t page, std::uint8_t kind, PageRef* out,
             PageCache::Access access = PageCache::Access::kRandom);
  Fault allocate(PageRef* out);
  Fault release(std::uint32_t page);
  Fault descend(std::span<const std::uint8_t> probe, PageRef* leaf);
  Fault insert_into_parent(std::size_t depth, std::vector<std::uint8_t> separator,
                           std::uint32_t left, std::uint32_t right);
  Fault remove_child(std::size_t depth);
  Fault unlink_leaf(const std::uint8_t* leaf);
  Fault next_leaf(std::uint32_t from, bool forward, const std::uint8_t* bound, TreeCursor* c);
  std::string validate(const std::uint8_t* page, std::uint32_t number) const;
  Fault damaged(std::uint32_t page, const std::string& what) const;
  Fault check_node(std::uint32_t page, std::uint32_t level, const std::uint8_t* low,
                   const std::uint8_t* high, std::vector<std::uint32_t>* leaves,
                   std::vector<std::uint8_t>* seen, std::vector<std::string>* problems,
                   std::uint64_t* entries, const std::function<void(const std::uint8_t*)>& each);

  PageCache& cache_;
  TreeState& state_;
  NodeShape shape_;
  Fault insert_into_guess(std::uint32_t page, std::span<const std::uint8_t> entry, bool* done);
  std::size_t guess_slot(std::span<const std::uint8_t> entry) const;
  void remember(std::span<const std::uint8_t> entry, std::uint32_t leaf);

  std::vector<Step> path_;
  std::uint64_t version_ = 0;
  // Leaves earlier insertions went to: the last one, and the last one per value (by a
  // hash of it). Only guesses: insert_into_guess checks them against the page.
  static constexpr std::size_t kGuesses = 64;
  std::uint32_t last_leaf_ = 0;
  std::uint32_t guesses_[kGuesses] = {};
};

}  // namespace zentory::files::btree
