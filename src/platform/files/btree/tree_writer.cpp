/*
 * Builds the tree with one open page per level in memory, levels_[0] being the leaf. add() hands a
 * full leaf to write(), and push_up() enters the new leaf in the branch above, which may fill up
 * and pass a separator on in turn. write() gathers consecutive pages into a run that
 * flush_writes() sends to the file in one call. A page gets its number when it is begun, not when
 * it is written. finish() must follow the last add(), as it writes the page still open on each
 * level.
 */
#include "platform/files/btree/tree_writer.h"

#include <cstring>

#include "platform/files/btree/page_cache.h"

namespace zentory::files::btree {
namespace {

constexpr std::uint32_t kPagesPerWrite = 64;

}  // namespace

TreeWriter::TreeWriter(FileHandle* file, std::string path, std::uint32_t entry_length)
    : file_(file), path_(std::move(path)), shape_{entry_length} {
  levels_.resize(1);
  levels_[0].page.assign(kPageSize, 0);
  init_node(levels_[0].page.data(), kNodeLeaf);
  levels_[0].number = next_page_++;
}

Fault TreeWriter::flush_writes() {
  if (pending_count_ == 0) return {};
  if (const int e = file_->write_at(static_cast<std::uint64_t>(pending_first_) * kPageSize,
                                    {pending_.data(), pending_count_ * kPageSize});
      e != 0)
    return Fault::from_errno(e, path_);
  pending_count_ = 0;
  return {};
}

Fault TreeWriter::write(Level& level) {
  std::uint8_t* p = level.page.data();
  // The checksum goes in last, so count, links and entries must be final before this call.
  store_u32(p + kPageChecksumOffset, page_checksum(p, kPageSize));
  // Leaves come in page order; a branch page is written out of turn.
  if (pending_count_ > 0 &&
      (level.number != pending_first_ + pending_count_ || pending_count_ == kPagesPerWrite)) {
    // With a branch begun as page 3, the leaves come as 1, 2, 4: 4 is not 1 + 2, so pages 1 and 2
    // are flushed and a new run starts at 4.
    if (Fault f = flush_writes(); f.failed()) return f;
  }
  if (pending_count_ == 0) {
    pending_first_ = level.number;
    pending_.resize(kPagesPerWrite * kPageSize);
  }
  std::memcpy(pending_.data() + pending_count_ * kPageSize, p, kPageSize);
  ++pending_count_;
  return {};
}

Fault TreeWriter::push_up(std::size_t level, const std::uint8_t* separator, std::uint32_t left,
                          std::uint32_t right) {
  // A split of the top level begins a new root with `left` as its link; the code below then adds
  // `separator` and `right`.
  if (level == levels_.size()) {
    Level top;
    top.page.assign(kPageSize, 0);
    init_node(top.page.data(), kNodeBranch);
    set_node_link(top.page.data(), left);
    top.number = next_page_++;
    levels_.push_back(std::move(top));
  }
  Level& node = levels_[level];
  std::uint8_t* p = node.page.data();
  const std::uint32_t count = node_count(p);
  if (count < shape_.branch_max()) {
    std::uint8_t* at = branch_separator(p, shape_, count);
    std::memcpy(at, separator, shape_.entry_length);
    store_u32(at + shape_.entry_length, right);
    set_node_count(p, count + 1);
    return {};
  }
  // Full: the separator goes up and `right` starts the next branch of this level.
  if (Fault f = write(node); f.failed()) return f;
  const std::uint32_t old = node.number;
  init_node(p, kNodeBranch);
  // `right` becomes the child before the first separator, so `separator` itself is kept in neither
  // of the two branches.
  set_node_link(p, right);
  node.number = next_page_++;
  return push_up(level + 1, separator, old, node.number);
}

Fault TreeWriter::add(const std::uint8_t* entry) {
  Level& leaf = levels_[0];
  std::uint8_t* p = leaf.page.data();
  const std::uint32_t count = node_count(p);
  ++entries_;
  if (count < shape_.leaf_max()) {
    std::memcpy(leaf_entry(p, shape_, count), entry, shape_.entry_length);
    set_node_count(p, count + 1);
    return {};
  }
  const std::uint32_t old = leaf.number;
  const std::uint32_t fresh = next_page_++;
  // The full leaf must name its successor before it is written, so the new number is taken first.
  set_node_link(p, fresh);
  if (Fault f = write(leaf); f.failed()) return f;
  init_node(p, kNodeLeaf);
  set_leaf_previous(p, old);
  leaf.number = fresh;
  std::memcpy(leaf_entry(p, shape_, 0), entry, shape_.entry_length);
  set_node_count(p, 1);
  // This comes last because push_up() may grow levels_, which invalidates `leaf`.
  return push_up(1, entry, old, fresh);
}

Fault TreeWriter::finish(TreeState* state) {
  for (Level& level : levels_) {
    if (Fault f = write(level); f.failed()) return f;
  }
  if (Fault f = flush_writes(); f.failed()) return f;
  // With no entries added this gives root 1, height 1 and page_count 2, the header page included.
  state->root = levels_.back().number;
  state->height = static_cast<std::uint32_t>(levels_.size());
  state->page_count = next_page_;
  state->free_head = 0;
  state->entry_count = entries_;
  return {};
}

}  // namespace zentory::files::btree
