// Insertion: descend to the leaf, remembering the branch and child taken at each level;
// put the entry in place. A full leaf splits in two (or, for an entry at its end, hands
// the entry alone to a new right neighbour, so that ascending loads fill pages), and the
// new right page's first entry goes up as separator; a full branch splits around its
// middle separator, which goes up in turn; a root that splits gets a new root above.
//
// Removal: take the entry out of its leaf. A leaf left empty is unlinked from its
// siblings and freed, and its parent loses the child (a branch left with no child is
// freed the same way); a root branch left with one child gives way to that child.

#include "platform/files/btree/btree.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "data/error_codes.h"

namespace zentory::files::btree {
namespace {

// memcmp's order, eight bytes at a time read as big-endian words: entries are short (a
// key value and a record number), and every step of a search compares two.
int compare(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t n) {
  // The words are copied out with memcpy because an entry can start at any address in a page,
  // where a direct 64-bit read could be misaligned.
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) {
      // Equal words are equal in either byte order, so the swap waits for the first difference. It
      // is needed there: the bytes 00 01 and 01 00, followed by zeros, load on a little-endian
      // machine as 256 and 1, which is the reverse of memcmp's order.
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  // At most seven bytes are left here: a length of 34 is compared as four words and two single
  // bytes.
  for (; n > 0; --n, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  return 0;
}

// Index of the first leaf entry not less than probe.
std::uint32_t leaf_lower_bound(const std::uint8_t* p, const NodeShape& s,
                               const std::uint8_t* probe) {
  // Entries before lo are known to be less than the probe, entries from hi on are not. When every
  // entry is less, the result is the entry count, one past the last, and callers must test for
  // that before reading.
  std::uint32_t lo = 0;
  std::uint32_t hi = node_count(p);
  while (lo < hi) {
    const std::uint32_t mid = (lo + hi) / 2;
    if (compare(leaf_entry(p, s, mid), probe, s.entry_length) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The child to descend to for probe: the number of separators not greater than it.
std::uint32_t branch_child_index(const std::uint8_t* p, const NodeShape& s,
                                 const std::uint8_t* probe) {
  // A separator equal to the probe sends the search to its right, because a separator starts out
  // as a copy of the right page's first entry. With separators 20 and 40, probe 19 gives child 0,
  // 20 gives child 1 and 40 gives child 2.
  std::uint32_t lo = 0;
  std::uint32_t hi = node_count(p);
  while (lo < hi) {
    const std::uint32_t mid = (lo + hi) / 2;
    if (compare(branch_separator(p, s, mid), probe, s.entry_length) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

BTree::BTree(PageCache& cache, TreeState& state, std::uint32_t entry_length)
    : cache_(cache), state_(state), shape_{entry_length} {
  // The lambda keeps a pointer to this tree, so the tree must stay alive and at the same address
  // as long as the cache can call the validator.
  cache_.set_validator(
      [this](const std::uint8_t* page, std::uint32_t number) { return validate(page, number); });
}

// Judges a page by its own bytes and the page count, and returns an empty string when nothing is
// wrong. Whether neighbouring pages agree with each other is left to next_leaf and check. The
// count is tested first because the loops below rely on it to stay inside the page.
std::string BTree::validate(const std::uint8_t* p, std::uint32_t number) const {
  const std::uint32_t count = node_count(p);
  const std::uint32_t pages = state_.page_count;
  switch (node_kind(p)) {
    case kNodeLeaf:
      if (count > shape_.leaf_max()) return "too many entries";
      if (node_link(p) >= pages || leaf_previous(p) >= pages || node_link(p) == number ||
          leaf_previous(p) == number)
        return "sibling beyond the file";
      // Equal neighbours are refused too: the record number at the end of each entry makes entries
      // unique even when their key values repeat, so the order must be strictly ascending.
      for (std::uint32_t i = 1; i < count; ++i)
        if (compare(leaf_entry(p, shape_, i - 1), leaf_entry(p, shape_, i), shape_.entry_length) >=
            0)
          return "entries out of order";
      return {};
    case kNodeBranch:
      if (count > shape_.branch_max()) return "too many separators";
      // A branch with n separators has n + 1 children, hence the <=. Child 0 is refused here,
      // while in a leaf's sibling links 0 is allowed and means there is no neighbour.
      for (std::uint32_t j = 0; j <= count; ++j) {
        const std::uint32_t child = branch_child(p, shape_, j);
        if (child == 0 || child >= pages || child == number) return "child beyond the file";
      }
      for (std::uint32_t i = 1; i < count; ++i)
        if (compare(branch_separator(p, shape_, i - 1), branch_separator(p, shape_, i),
                    shape_.entry_length) >= 0)
          return "separators out of order";
      return {};
    case kNodeFree:
      if (node_link(p) >= pages) return "free list beyond the file";
      return {};
    default:
      return "not a tree page";
  }
}

// Every structural fault found while working on the tree ends up here and carries the same error
// code. Page 0 is passed when the fault lies in the tree state and not in one page.
Fault BTree::damaged(std::uint32_t page, const std::string& what) const {
  return Fault::fatal(data::kKeyFileMustBeRebuilt,
                      cache_.path() + " page " + std::to_string(page) + ": " + what);
}

// The single way the tree's operations get an existing page of a known kind. The range is tested
// before the cache is asked, and on a wrong kind the reference is dropped, so a caller that gets a
// fault holds no page.
Fault BTree::load(std::uint32_t page, std::uint8_t kind, PageRef* out, PageCache::Access access) {
  if (page == 0 || page >= state_.page_count) return damaged(page, "beyond the file");
  if (Fault f = cache_.fetch(page, out, access); f.failed()) return f;
  if (node_kind(out->data()) != kind) {
    out->reset();
    return damaged(page, kind == kNodeLeaf ? "a leaf was expected" : "a branch was expected");
  }
  return {};
}

Fault BTree::allocate(PageRef* out) {
  // Freed pages are used up before the file grows. The inner block ends the reference to the free
  // page before the cache is asked to create that same page, and the list head has to be read from
  // the page before its contents are replaced.
  if (state_.free_head != 0) {
    const std::uint32_t page = state_.free_head;
    {
      PageRef free_page;
      if (Fault f = load(page, kNodeFree, &free_page); f.failed()) return f;
      state_.free_head = node_link(free_page.data());
    }
    return cache_.create(page, out);
  }
  // One more page would wrap the 32-bit count to 0 and make every page number look out of range.
  if (state_.page_count == 0xFFFFFFFFu)
    return Fault::fatal(data::kInsufficientMemory, cache_.path() + ": key file full");
  // The new page's number is the old count: with 12 pages, numbered 0 to 11, page 12 is created
  // and the count becomes 13.
  return cache_.create(state_.page_count++, out);
}

// Puts the page at the head of the free list, so the page released last is the first that allocate
// hands out. Nothing in the tree may still lead to it: its old contents, links included, are
// overwritten here.
Fault BTree::release(std::uint32_t page) {
  PageRef ref;
  if (Fault f = cache_.create(page, &ref); f.failed()) return f;
  init_node(ref.data(), kNodeFree);
  set_node_link(ref.data(), state_.free_head);
  state_.free_head = page;
  return {};
}

// Leaves in path_ one step per branch passed, root first; a tree of height 1 has a leaf as root
// and an empty path. insert_into_parent and remove_child climb back along these steps, so no other
// descent may come between this one and them. The probe must be a full entry long.
Fault BTree::descend(std::span<const std::uint8_t> probe, PageRef* leaf) {
  path_.clear();
  if (state_.height == 0 || state_.height > kMaxTreeHeight)
    return damaged(0, "height out of range");
  std::uint32_t page = state_.root;
  for (std::uint32_t level = state_.height; level > 1; --level) {
    PageRef node;
    if (Fault f = load(page, kNodeBranch, &node); f.failed()) return f;
    const std::uint32_t j = branch_child_index(node.data(), shape_, probe.data());
    // The child number is kept besides the page because it is also the index at which a new
    // separator goes if that child splits.
    path_.push_back({page, j});
    page = branch_child(node.data(), shape_, j);
  }
  return load(page, kNodeLeaf, leaf);
}

// Goes from leaf `from` to the nearest leaf that has entries, and sets the cursor on its first
// entry going forward or its last going back. Running out of leaves is no fault: the cursor is
// then a default TreeCursor. `bound`, when given, is an entry that the one found must lie strictly
// beyond.
Fault BTree::next_leaf(std::uint32_t from, bool forward, const std::uint8_t* bound, TreeCursor* c) {
  std::uint32_t hops = 0;
  std::uint32_t at = from;
  for (;;) {
    std::uint32_t next;
    {
      // The block releases this leaf before the neighbour is loaded, so the walk holds one page at
      // a time.
      PageRef leaf;
      if (Fault f = load(at, kNodeLeaf, &leaf, PageCache::Access::kPassing); f.failed()) return f;
      next = forward ? node_link(leaf.data()) : leaf_previous(leaf.data());
    }
    if (next == 0) {
      *c = TreeCursor{};
      return {};
    }
    // A chain without a loop cannot make more hops than the file has pages, so a larger number
    // proves a loop that would otherwise keep the walk going forever.
    if (++hops > state_.page_count) return damaged(from, "sibling chain loops");
    PageRef leaf;
    if (Fault f = load(next, kNodeLeaf, &leaf, PageCache::Access::kPassing); f.failed()) return f;
    // The neighbour must point back to the page just left; a one-sided link would make a walk
    // forward and a walk back see different entries.
    if ((forward ? leaf_previous(leaf.data()) : node_link(leaf.data())) != at)
      return damaged(next, "sibling links disagree");
    const std::uint32_t count = node_count(leaf.data());
    if (count > 0) {
      const std::uint32_t index = forward ? 0 : count - 1;
      if (bound != nullptr) {
        const int order =
            compare(leaf_entry(leaf.data(), shape_, index), bound, shape_.entry_length);
        // Equality counts as damage as well. For a step it would be the same entry twice, and for
        // a seek an equal entry would have been reached by the descent itself.
        if (forward ? order <= 0 : order >= 0) return damaged(next, "entries out of order");
      }
      *c = TreeCursor{next, index};
      return {};
    }
    at = next;
  }
}

// Follows child 0 at each level to the leftmost leaf. An empty tree is a single empty leaf without
// neighbours, for which next_leaf answers with the default cursor.
Fault BTree::first(TreeCursor* c) {
  if (state_.height == 0 || state_.height > kMaxTreeHeight)
    return damaged(0, "height out of range");
  std::uint32_t page = state_.root;
  for (std::uint32_t level = state_.height; level > 1; --level) {
    PageRef node;
    if (Fault f = load(page, kNodeBranch, &node); f.failed()) return f;
    page = branch_child(node.data(), shape_, 0);
  }
  PageRef leaf;
  if (Fault f = load(page, kNodeLeaf, &leaf); f.failed()) return f;
  if (node_count(leaf.data()) > 0) {
    *c = TreeCursor{page, 0};
    return {};
  }
  leaf.reset();
  return next_leaf(page, true, nullptr, c);
}

Fault BTree::last(TreeCursor* c) {
  if (state_.height == 0 || state_.height > kMaxTreeHeight)
    return damaged(0, "height out of range");
  std::uint32_t page = state_.root;
  for (std::uint32_t level = state_.height; level > 1; --level) {
    PageRef node;
    if (Fault f = load(page, kNodeBranch, &node); f.failed()) return f;
    // The separator count is also the index of the last child, as there is one child more than
    // separators.
    page = branch_child(node.data(), shape_, node_count(node.data()));
  }
  PageRef leaf;
  if (Fault f = load(page, kNodeLeaf, &leaf); f.failed()) return f;
  if (const std::uint32_t count = node_count(leaf.data()); count > 0) {
    *c = TreeCursor{page, count - 1};
    return {};
  }
  leaf.reset();
  return next_leaf(page, false, nullptr, c);
}

// Finds the first entry not less than the probe, which need not be in the tree itself.
Fault BTree::seek(std::span<const std::uint8_t> probe, TreeCursor* c) {
  PageRef leaf;
  if (Fault f = descend(probe, &leaf); f.failed()) return f;
  const std::uint32_t index = leaf_lower_bound(leaf.data(), shape_, probe.data());
  if (index < node_count(leaf.data())) {
    *c = TreeCursor{leaf.number(), index};
    return {};
  }
  // The descent can end in a leaf whose entries are all less than the probe. With leaves 10, 12
  // and 20, 25 divided by separator 20, probe 15 leads to the first leaf, and the answer, 20, is
  // the first entry of the next.
  const std::uint32_t page = leaf.number();
  leaf.reset();
  return next_leaf(page, true, probe.data(), c);
}

// The cursor must stand on an entry. It is only a page and an index, so an insertion or removal
// can shift other entries under it; version_ goes up with each of these changes.
Fault BTree::step_forward(TreeCursor* c) {
  PageRef leaf;
  if (Fault f = load(c->leaf, kNodeLeaf, &leaf, PageCache::Access::kPassing); f.failed()) return f;
  const std::uint32_t count = node_count(leaf.data());
  if (c->index >= count) return damaged(c->leaf, "position beyond the entries");
  if (c->index + 1 < count) {
    ++c->index;
    return {};
  }
  // The current entry is copied out before the leaf is released, because next_leaf compares with
  // it after this page is no longer held.
  std::uint8_t bound[kPageSize];
  std::memcpy(bound, leaf_entry(leaf.data(), shape_, c->index), shape_.entry_length);
  const std::uint32_t page = c->leaf;
  leaf.reset();
  return next_leaf(page, true, bound, c);
}

// The mirror of step_forward: from index 0 it moves to the last entry of the previous leaf that
// has any, checked against this leaf's first entry.
Fault BTree::step_back(TreeCursor* c) {
  PageRef leaf;
  if (Fault f = load(c->leaf, kNodeLeaf, &leaf, PageCache::Access::kPassing); f.failed()) return f;
  if (c->index >= node_count(leaf.data())) return damaged(c->leaf, "position beyond the entries");
  if (c->index > 0) {
    --c->index;
    return {};
  }
  std::uint8_t bound[kPageSize];
  std::memcpy(bound, leaf_entry(leaf.data(), shape_, 0), shape_.entry_length);
  const std::uint32_t page = c->leaf;
  leaf.reset();
  return next_leaf(page, false, bound, c);
}

// Copies the whole entry, key value and record number; `out` must have room for the entry length.
Fault BTree::entry_at(const TreeCursor& c, std::uint8_t* out) {
  PageRef leaf;
  if (Fault f = load(c.leaf, kNodeLeaf, &leaf, PageCache::Access::kPassing); f.failed()) return f;
  if (c.index >= node_count(leaf.data())) return damaged(c.leaf, "position beyond the entries");
  std::memcpy(out, leaf_entry(leaf.data(), shape_, c.index), shape_.entry_length);
  return {};
}

// Hands over the rest of one leaf in a single call, from the cursor's entry on, replacing what
// `out` held. With 10 entries and the cursor at index 7 that is 3 entries; it does not go on into
// the next leaf.
Fault BTree::entries_from(const TreeCursor& c, std::vector<std::uint8_t>* out) {
  PageRef leaf;
  if (Fault f = load(c.leaf, kNodeLeaf, &leaf, PageCache::Access::kPassing); f.failed()) return f;
  const std::uint32_t count = node_count(leaf.data());
  if (c.index >= count) return damaged(c.leaf, "position beyond the entries");
  const std::uint8_t* first = leaf_entry(leaf.data(), shape_, c.index);
  out->assign(first, first + static_cast<std::size_t>(count - c.index) * shape_.entry_length);
  return {};
}

// Tries to put the entry into leaf `page`, a guess (the leaf of an earlier insertion):
// it goes there only when the page is cached, is a leaf, has room, and the entry
// belongs there: not below its first entry, and below its last (or past the last of the
// last leaf). A wrong guess costs a look at a cached page.
Fault BTree::insert_into_guess(std::uint32_t page, std::span<const std::uint8_t> entry,
                               bool* done) {
  *done = false;
  // Guesses are not cleared when pages are freed, so the remembered page may by now be free or
  // serve another purpose. Each refusal returns without a fault and with `done` false, and insert
  // goes on to the next guess or the full descent.
  if (page == 0 || page >= state_.page_count) return {};
  const std::uint32_t e = shape_.entry_length;
  PageRef leaf;
  if (!cache_.fetch_if_cached(page, &leaf)) return {};
  std::uint8_t* p = leaf.data();
  const std::uint32_t count = node_count(p);
  if (node_kind(p) != kNodeLeaf || count == 0 || count >= shape_.leaf_max()) return {};
  if (compare(entry.data(), leaf_entry(p, shape_, 0), e) <= 0) return {};
  const int to_last = compare(entry.data(), leaf_entry(p, shape_, count - 1), e);
  // Beyond this leaf's last entry nothing in the page tells where the next leaf's range begins, so
  // only a leaf without a successor may take such an entry.
  if (to_last == 0 || (to_last > 0 && node_link(p) != 0)) return {};
  // Past the last entry: a load in key order, which needs no search.
  const std::uint32_t pos = to_last > 0 ? count : leaf_lower_bound(p, shape_, entry.data());
  // No parent has to change: the leaf has room, and the entry goes in after its first one, so the
  // separators above still hold. That is why this path works without path_.
  std::memmove(leaf_entry(p, shape_, pos + 1), leaf_entry(p, shape_, pos), (count - pos) * e);
  std::memcpy(leaf_entry(p, shape_, pos), entry.data(), e);
  set_node_count(p, count + 1);
  leaf.mark_dirty();
  ++version_;
  ++state_.entry_count;
  *done = true;
  return {};
}

std::size_t BTree::guess_slot(std::span<const std::uint8_t> entry) const {
  // A multiplicative hash of the key value (the entry without its record number), eight
  // bytes at a time.
  const std::size_t length = entry.size() - 4;
  // Only the key value is hashed, so entries with equal values share a slot whatever their record
  // numbers. A 34-byte entry hashes 30 bytes, as three words and six single bytes. Entries must be
  // at least 4 bytes long, or the length would wrap.
  std::uint64_t h = length;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, entry.data() + i, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  }
  for (; i < length; ++i) h = (h ^ entry[i]) * 0x100000001B3ull;
  // The upper half of the hash is used because multiplication carries the influence of the input
  // bits upwards. Two values that fall into one slot only cost each other a wrong guess.
  return static_cast<std::size_t>((h >> 32) % kGuesses);
}

void BTree::remember(std::span<const std::uint8_t> entry, std::uint32_t leaf) {
  last_leaf_ = leaf;
  guesses_[guess_slot(entry)] = leaf;
}

// Tries the two remembered leaves first, then descends from the root. The entry must not be in the
// tree yet.
Fault BTree::insert(std::span<const std::uint8_t> entry) {
  const std::uint32_t e = shape_.entry_length;
  // Loads in key order go where the last entry went; runs of equal values grow where
  // the last entry of that value went.
  bool done = false;
  for (const std::uint32_t guess : {last_leaf_, guesses_[guess_slot(entry)]}) {
    if (Fault f = insert_into_guess(guess, entry, &done); f.failed()) return f;
    if (done) {
      remember(entry, guess);
      return {};
    }
  }
  PageRef leaf;
  if (Fault f = descend(entry, &leaf); f.failed()) return f;
  std::uint8_t* p = leaf.data();
  const std::uint32_t count = node_count(p);
  const std::uint32_t pos = leaf_lower_bound(p, shape_, entry.data());
  // An entry holds its record number, so a full match means that the same record is already
  // entered under the same value.
  if (pos < count && compare(leaf_entry(p, shape_, pos), entry.data(), e) == 0)
    return damaged(leaf.number(), "entry entered twice");
  ++version_;
  ++state_.entry_count;
  if (count < shape_.leaf_max()) {
    std::memmove(leaf_entry(p, shape_, pos + 1), leaf_entry(p, shape_, pos), (count - pos) * e);
    std::memcpy(leaf_entry(p, shape_, pos), entry.data(), e);
    set_node_count(p, count + 1);
    leaf.mark_dirty();
    remember(entry, leaf.number());
    return {};
  }

  PageRef right;
  if (Fault f = allocate(&right); f.failed()) return f;
  std::uint8_t* r = right.data();
  init_node(r, kNodeLeaf);
  // Entries that come in order (a load in key order, or each run of equal values growing
  // at its end, as records added one after another make them) leave the page they fill
  // fuller: when the run ends past the page's middle, the new entry starts the right
  // page, with whatever followed it. Others split the page in half.
  const std::uint32_t value = e > 4 ? e - 4 : 0;  // without the record number
  // With 100 entries, an entry for position 100 goes alone to the right page. One for position 70
  // that ends a run of equal values leaves 70 entries on the left and starts a right page of 31. A
  // run that ends before position 50 does not count, as it would leave the left page less than
  // half full.
  const bool ends_run =
      pos == count || (pos >= count / 2 && pos > 0 &&
                       std::memcmp(leaf_entry(p, shape_, pos - 1), entry.data(), value) == 0 &&
                       std::memcmp(leaf_entry(p, shape_, pos), entry.data(), value) != 0);
  const std::uint32_t split = ends_run ? pos : count / 2;
  // When the split is at the very end this copies nothing, and the right page stays empty until
  // the new entry goes in below.
  std::memcpy(leaf_entry(r, shape_, 0), leaf_entry(p, shape_, split), (count - split) * e);
  set_node_count(r, count - split);
  set_node_count(p, split);
  // In an even split of 100 entries, position 50 still goes to the end of the left page, so the
  // right page's first entry stays greater than it. Position 80 becomes index 30 on the right. An
  // entry that ends a run has pos equal to split and goes to index 0 on the right.
  std::uint8_t* into = !ends_run && pos <= split ? p : r;
  const std::uint32_t at = into == p ? pos : pos - split;
  const std::uint32_t n = node_count(into);
  std::memmove(leaf_entry(into, shape_, at + 1), leaf_entry(into, shape_, at), (n - at) * e);
  std::memcpy(leaf_entry(into, shape_, at), entry.data(), e);
  set_node_count(into, n + 1);

  // The right page is linked in between the left one and its old successor. The old link must be
  // read before it is overwritten, and the successor's back link has to follow, or next_leaf would
  // report that the siblings disagree.
  const std::uint32_t old_next = node_link(p);
  set_node_link(r, old_next);
  set_leaf_previous(r, leaf.number());
  set_node_link(p, right.number());
  leaf.mark_dirty();
  right.mark_dirty();
  if (old_next != 0) {
    PageRef after;
    if (Fault f = load(old_next, kNodeLeaf, &after); f.failed()) return f;
    set_leaf_previous(after.data(), right.number());
    after.mark_dirty();
  }
  // Taken only now, because the new entry may itself be the right page's first. It is a copy,
  // since both pages are released before the parents are loaded.
  std::vector<std::uint8_t> separator(leaf_entry(r, shape_, 0), leaf_entry(r, shape_, 0) + e);
  const std::uint32_t left_page = leaf.number();
  const std::uint32_t right_page = right.number();
  leaf.reset();
  right.reset();
  if (Fault f = insert_into_parent(path_.size(), std::move(separator), left_page, right_page);
      f.failed())
    return f;
  remember(entry, into == p ? left_page : right_page);
  return {};
}

// `depth`: how many path steps lie above the node that split (0: it was the root).
Fault BTree::insert_into_parent(std::size_t depth, std::vector<std::uint8_t> separator,
                                std::uint32_t left, std::uint32_t right) {
  const std::uint32_t e = shape_.entry_length;
  const std::uint32_t stride = shape_.branch_stride();
  // The old root keeps its page and becomes child 0, held in the new root's link field; the right
  // page follows the one separator. This is the only place where the tree gains a level.
  if (depth == 0) {
    if (state_.height >= kMaxTreeHeight) return damaged(state_.root, "tree too high");
    PageRef root;
    if (Fault f = allocate(&root); f.failed()) return f;
    init_node(root.data(), kNodeBranch);
    set_node_link(root.data(), left);
    std::memcpy(branch_separator(root.data(), shape_, 0), separator.data(), e);
    store_u32(branch_separator(root.data(), shape_, 0) + e, right);
    set_node_count(root.data(), 1);
    state_.root = root.number();
    ++state_.height;
    return {};
  }
  const Step step = path_[depth - 1];
  PageRef parent;
  if (Fault f = load(step.page, kNodeBranch, &parent); f.failed()) return f;
  std::uint8_t* p = parent.data();
  const std::uint32_t count = node_count(p);
  if (count < shape_.branch_max()) {
    // The split child keeps its index and the new page comes right after it. With separators 20
    // and 40, if child 1 splits at 30, then 30 goes to index 1 and its page becomes child 2.
    std::uint8_t* at = branch_separator(p, shape_, step.child);
    std::memmove(at + stride, at, (count - step.child) * stride);
    std::memcpy(at, separator.data(), e);
    store_u32(at + e, right);
    set_node_count(p, count + 1);
    parent.mark_dirty();
    return {};
  }

  // Split the branch: lay all separators out with the new one in place, keep the lower
  // half, move the upper half to a new branch and send the middle one up.
  std::vector<std::uint8_t> all(static_cast<std::size_t>(count + 1) * stride);
  // The separators are laid out in a buffer because the full page has no room for one more. Each
  // is followed by the number of the child to its right, so the two always move together.
  const std::uint8_t* from = branch_separator(p, shape_, 0);
  std::memcpy(all.data(), from, step.child * stride);
  std::memcpy(all.data() + step.child * stride, separator.data(), e);
  store_u32(all.data() + step.child * stride + e, right);
  std::memcpy(all.data() + (step.child + 1) * stride, from + step.child * stride,
              (count - step.child) * stride);
  // If a full branch holds 100 separators, the total is 101 and the middle is index 50: 50 stay,
  // one goes up and 50 move to the sibling.
  const std::uint32_t total = count + 1;
  const std::uint32_t middle = total / 2;

  PageRef sibling;
  if (Fault f = allocate(&sibling); f.failed()) return f;
  std::uint8_t* s = sibling.data();
  init_node(s, kNodeBranch);
  const std::uint8_t* promoted = all.data() + middle * stride;
  // The child to the right of the promoted separator becomes the sibling's child 0. The separator
  // itself stays in neither half, unlike in a leaf split, where the right page keeps the entry
  // that is copied upwards.
  set_node_link(s, load_u32(promoted + e));
  const std::uint32_t upper = total - middle - 1;
  std::memcpy(branch_separator(s, shape_, 0), promoted + stride, upper * stride);
  set_node_count(s, upper);
  std::memcpy(branch_separator(p, shape_, 0), all.data(), middle * stride);
  set_node_count(p, middle);
  parent.mark_dirty();
  sibling.mark_dirty();
  std::vector<std::uint8_t> up(promoted, promoted + e);
  const std::uint32_t sibling_page = sibling.number();
  parent.reset();
  sibling.reset();
  // One level up, the same step is repeated with this branch as the left page, until a parent has
  // room or the root has split.
  return insert_into_parent(depth - 1, std::move(up), step.page, sibling_page);
}

// An entry that is not in the tree is no fault: `found` stays false and nothing changes.
Fault BTree::erase(std::span<const std::uint8_t> entry, bool* found) {
  *found = false;
  const std::uint32_t e = shape_.entry_length;
  PageRef leaf;
  if (Fault f = descend(entry, &leaf); f.failed()) return f;
  std::uint8_t* p = leaf.data();
  const std::uint32_t count = node_count(p);
  const std::uint32_t pos = leaf_lower_bound(p, shape_, entry.data());
  if (pos == count || compare(leaf_entry(p, shape_, pos), entry.data(), e) != 0) return {};
  *found = true;
  ++version_;
  --state_.entry_count;
  std::memmove(leaf_entry(p, shape_, pos), leaf_entry(p, shape_, pos + 1), (count - pos - 1) * e);
  set_node_count(p, count - 1);
  leaf.mark_dirty();
  // Separators above stay as they are even when the entry they were copied from is removed, for
  // they still divide the range: after 20 goes from a leaf behind separator 20, entry 21 is still
  // found there. An empty root leaf stays as the empty tree.
  if (count - 1 > 0 || path_.empty()) return {};
  // The order matters: the leaf's sibling links are read from its page, which release overwrites
  // with a free-list link.
  if (Fault f = unlink_leaf(p); f.failed()) return f;
  const std::uint32_t page = leaf.number();
  leaf.reset();
  if (Fault f = release(page); f.failed()) return f;
  return remove_child(path_.size() - 1);
}

// Joins the two neighbours to each other, with 0 standing for no neighbour on that side. The
// leaf's own links are left alone.
Fault BTree::unlink_leaf(const std::uint8_t* leaf) {
  const std::uint32_t before = leaf_previous(leaf);
  const std::uint32_t after = node_link(leaf);
  if (before != 0) {
    PageRef ref;
    if (Fault f = load(before, kNodeLeaf, &ref); f.failed()) return f;
    set_node_link(ref.data(), after);
    ref.mark_dirty();
  }
  if (after != 0) {
    PageRef ref;
    if (Fault f = load(after, kNodeLeaf, &ref); f.failed()) return f;
    set_leaf_previous(ref.data(), before);
    ref.mark_dirty();
  }
  return {};
}

// The child path_[depth].child of branch path_[depth].page is gone: take it out.
Fault BTree::remove_child(std::size_t depth) {
  const std::uint32_t stride = shape_.branch_stride();
  const Step step = path_[depth];
  PageRef node;
  if (Fault f = load(step.page, kNodeBranch, &node); f.failed()) return f;
  std::uint8_t* p = node.data();
  const std::uint32_t count = node_count(p);
  if (count == 0) {
    // Its only child went: the branch goes too (a root always keeps two children).
    if (depth == 0) return damaged(step.page, "root branch without children");
    // The branch held nothing else, so its parent loses a child in turn, one step up the same
    // path.
    node.reset();
    if (Fault f = release(step.page); f.failed()) return f;
    return remove_child(depth - 1);
  }
  // The separator in front of the removed child goes with it; for child 0 the next child moves
  // into the link field and the first separator goes. From children A, B, C with separators 20 and
  // 40, removing B leaves A, C with 40, and removing A leaves B, C with 40.
  std::uint32_t removed = step.child == 0 ? 0 : step.child - 1;
  if (step.child == 0) set_node_link(p, branch_child(p, shape_, 1));
  std::uint8_t* at = branch_separator(p, shape_, removed);
  std::memmove(at, at + stride, (count - removed - 1) * stride);
  set_node_count(p, count - 1);
  node.mark_dirty();
  node.reset();
  // A root branch down to one child gives way to it.
  while (state_.height > 1) {
    // Repeated because branches below the root may have a single child, so the new root can be in
    // the same state. A leaf as root ends the loop, as the height is then 1.
    PageRef root;
    if (Fault f = load(state_.root, kNodeBranch, &root); f.failed()) return f;
    if (node_count(root.data()) > 0) break;
    const std::uint32_t old_root = state_.root;
    state_.root = node_link(root.data());
    --state_.height;
    root.reset();
    if (Fault f = release(old_root); f.failed()) return f;
  }
  return {};
}

// Walks the subtree depth first and writes what it finds to `problems`, going on where it can; a
// fault comes back only when a page cannot be fetched. Entries must be at or above `low` and below
// `high`, and a null bound is open. Leaves are collected from left to right, which check uses as
// the key order.
Fault BTree::check_node(std::uint32_t page, std::uint32_t level, const std::uint8_t* low,
                        const std::uint8_t* high, std::vector<std::uint32_t>* leaves,
                        std::vector<std::uint8_t>* seen, std::vector<std::string>* problems,
                        std::uint64_t* entries,
                        const std::function<void(const std::uint8_t*)>& each) {
  const std::uint32_t e = shape_.entry_length;
  const std::string where = cache_.path() + " page " + std::to_string(page);
  if (page == 0 || page >= state_.page_count) {
    problems->push_back(where + ": beyond the file");
    return {};
  }
  // The mark keeps a damaged tree whose branches lead back to a page above them from recursing
  // without end, and shows when two branches share a child.
  if ((*seen)[page]) {
    problems->push_back(where + ": reached twice");
    return {};
  }
  (*seen)[page] = 1;
  PageRef node;
  // Fetched directly and not through load, so that a page of the wrong kind becomes a line in the
  // list and the check continues.
  if (Fault f = cache_.fetch(page, &node); f.failed()) return f;
  const std::uint8_t* p = node.data();
  const bool root = page == state_.root;
  const std::uint32_t count = node_count(p);
  auto in_bounds = [&](const std::uint8_t* x) {
    return (low == nullptr || compare(x, low, e) >= 0) &&
           (high == nullptr || compare(x, high, e) < 0);
  };
  if (level == 1) {
    if (node_kind(p) != kNodeLeaf) {
      problems->push_back(where + ": a leaf was expected");
      return {};
    }
    // An empty leaf is right only as the root of an empty tree, since erase frees any other leaf
    // that loses its last entry.
    if (count == 0 && !root) problems->push_back(where + ": empty leaf");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* x = leaf_entry(p, shape_, i);
      if (!in_bounds(x)) problems->push_back(where + ": entry outside its separators");
      // Entries outside their bounds are passed on as well, so the callback sees all that the
      // reached leaves hold.
      if (each) each(x);
    }
    *entries += count;
    leaves->push_back(page);
    return {};
  }
  if (node_kind(p) != kNodeBranch) {
    problems->push_back(where + ": a branch was expected");
    return {};
  }
  if (root && count == 0) problems->push_back(where + ": root branch with one child");
  std::vector<std::uint8_t> bytes(p, p + kPageSize);  // the page may leave the cache below
  node.reset();
  for (std::uint32_t i = 0; i < count; ++i)
    if (!in_bounds(branch_separator(bytes.data(), shape_, i)))
      problems->push_back(where + ": separator outside its parent's");
  for (std::uint32_t j = 0; j <= count; ++j) {
    // Each child lies between the separators beside it, and the outermost ones take over the
    // bounds of this branch. With separators 20 and 40 and no outer bounds, the children get below
    // 20, 20 up to but not including 40, and 40 onwards.
    const std::uint8_t* lo = j == 0 ? low : branch_separator(bytes.data(), shape_, j - 1);
    const std::uint8_t* hi = j == count ? high : branch_separator(bytes.data(), shape_, j);
    if (Fault f = check_node(branch_child(bytes.data(), shape_, j), level - 1, lo, hi, leaves, seen,
                             problems, entries, each);
        f.failed())
      return f;
  }
  return {};
}

// Runs in stages that build on each other: the tree walk marks the pages it reaches and lists the
// leaves, the sibling links are compared with that list, the free list is followed over the pages
// still unmarked, and last the marks are counted. A fault ends the check, while a problem found
// does not count as one.
Fault BTree::check(std::vector<std::string>* problems,
                   const std::function<void(const std::uint8_t*)>& each) {
  if (state_.height == 0 || state_.height > kMaxTreeHeight) {
    problems->push_back(cache_.path() + ": height out of range");
    return {};
  }
  std::vector<std::uint8_t> seen(state_.page_count, 0);
  std::vector<std::uint32_t> leaves;
  std::uint64_t entries = 0;
  if (Fault f = check_node(state_.root, state_.height, nullptr, nullptr, &leaves, &seen, problems,
                           &entries, each);
      f.failed())
    return f;
  if (entries != state_.entry_count)
    problems->push_back(cache_.path() + ": " + std::to_string(entries) + " entries, header says " +
                        std::to_string(state_.entry_count));
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    PageRef leaf;
    if (Fault f = cache_.fetch(leaves[i], &leaf); f.failed()) return f;
    // The chain must visit the leaves in the order the branches give, with 0 before the first and
    // after the last.
    const std::uint32_t want_prev = i == 0 ? 0 : leaves[i - 1];
    const std::uint32_t want_next = i + 1 == leaves.size() ? 0 : leaves[i + 1];
    if (leaf_previous(leaf.data()) != want_prev || node_link(leaf.data()) != want_next)
      problems->push_back(cache_.path() + " page " + std::to_string(leaves[i]) +
                          ": sibling links out of key order");
  }
  std::uint32_t free_count = 0;
  for (std::uint32_t at = state_.free_head; at != 0;) {
    // Pages of the free list are marked as they are visited, so this test catches a list that
    // loops as well as one that runs into the tree.
    if (at >= state_.page_count || seen[at]) {
      problems->push_back(cache_.path() + ": free list reaches page " + std::to_string(at) +
                          " that is in use or beyond the file");
      break;
    }
    seen[at] = 1;
    ++free_count;
    PageRef page;
    if (Fault f = cache_.fetch(at, &page); f.failed()) return f;
    if (node_kind(page.data()) != kNodeFree) {
      problems->push_back(cache_.path() + " page " + std::to_string(at) + ": free page in use");
      break;
    }
    at = node_link(page.data());
  }
  // Page 0 is not a tree page and is left out of the count, which is why 1 is added below. With 10
  // pages and 7 marked, 2 are unaccounted for. If the free list was cut short above, its remaining
  // pages are counted among them.
  const auto used = static_cast<std::uint32_t>(std::count(seen.begin() + 1, seen.end(), 1));
  if (used + 1 != state_.page_count)
    problems->push_back(cache_.path() + ": " + std::to_string(state_.page_count - 1 - used) +
                        " pages neither in the tree nor free");
  return {};
}

}  // namespace zentory::files::btree
