// The layout of a key file's tree pages (every page but page 0, the header):
//   0 1 kind: 1 leaf, 2 branch, 3 free
//   1 1 reserved
//   2 2 entry count
//   4 4 leaf: next leaf (0 = last); branch: leftmost child; free: next free page
//   8 4 leaf: previous leaf (0 = first)
//   12 4 crc32 of the page without these four bytes
//   16 .. entries: leaf: entry (key value, record number); branch: separator entry
//         followed by the page number (u32) of the child holding entries >= it.
// Entries in a page are strictly increasing; a branch with n separators has n + 1
// children, the leftmost holding the entries below the first separator.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/files/bytes.h"

namespace zentory::files::btree {

inline constexpr std::uint32_t kPageSize = 4096;
inline constexpr std::uint32_t kNodeHeader = 16;
inline constexpr std::uint8_t kNodeLeaf = 1;
inline constexpr std::uint8_t kNodeBranch = 2;
inline constexpr std::uint8_t kNodeFree = 3;

struct NodeShape {
  std::uint32_t entry_length;  // key length + 4
  std::uint32_t leaf_max() const { return (kPageSize - kNodeHeader) / entry_length; }
  std::uint32_t branch_max() const { return (kPageSize - kNodeHeader) / (entry_length + 4); }
  std::uint32_t branch_stride() const { return entry_length + 4; }
};

inline std::uint8_t node_kind(const std::uint8_t* p) {
  return p[0];
}
inline std::uint32_t node_count(const std::uint8_t* p) {
  return load_u16(p + 2);
}
inline void set_node_count(std::uint8_t* p, std::uint32_t n) {
  store_u16(p + 2, static_cast<std::uint16_t>(n));
}
inline std::uint32_t node_link(const std::uint8_t* p) {
  return load_u32(p + 4);
}
inline void set_node_link(std::uint8_t* p, std::uint32_t v) {
  store_u32(p + 4, v);
}
inline std::uint32_t leaf_previous(const std::uint8_t* p) {
  return load_u32(p + 8);
}
inline void set_leaf_previous(std::uint8_t* p, std::uint32_t v) {
  store_u32(p + 8, v);
}

inline void init_node(std::uint8_t* p, std::uint8_t kind) {
  std::memset(p, 0, kPageSize);
  p[0] = kind;
}

inline std::uint8_t* leaf_entry(std::uint8_t* p, const NodeShape& s, std::uint32_t i) {
  return p + kNodeHeader + i * s.entry_length;
}
inline const std::uint8_t* leaf_entry(const std::uint8_t* p, const NodeShape& s, std::uint32_t i) {
  return p + kNodeHeader + i * s.entry_length;
}
inline std::uint8_t* branch_separator(std::uint8_t* p, const NodeShape& s, std::uint32_t i) {
  return p + kNodeHeader + i * s.branch_stride();
}
inline const std::uint8_t* branch_separator(const std::uint8_t* p, const NodeShape& s,
                                            std::uint32_t i) {
  return p + kNodeHeader + i * s.branch_stride();
}
// Child j of a branch: 0 the leftmost, j >= 1 the child of separator j - 1.
inline std::uint32_t branch_child(const std::uint8_t* p, const NodeShape& s, std::uint32_t j) {
  return j == 0 ? node_link(p) : load_u32(branch_separator(p, s, j - 1) + s.entry_length);
}

}  // namespace zentory::files::btree
