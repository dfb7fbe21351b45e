// One key file: page 0 is its header (what key it holds, whose data file and which
// generation of it, the tree's root and counts, and the dirty flag), the other pages
// the B+tree. The header is written only when the file is marked as being changed and
// at a clean close; a crash in between leaves it dirty, and open asks for a rebuild.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/btree/btree.h"
#include "platform/files/btree/page_cache.h"
#include "platform/files/btree/tree_writer.h"
#include "platform/files/declaration.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::btree {

inline constexpr std::uint32_t kKeyHeaderLength = 512;

// Whose key file it is: the data file's identity and the generation it matches.
struct KeyStamp {
  std::uint64_t file_id = 0;
  std::uint64_t generation = 0;
};

class KeyFile {
 public:
  KeyFile(const KeyDeclaration& declaration, std::size_t key, std::string path,
          std::size_t cache_pages, bool durable);

  const std::string& path() const { return path_; }
  const KeyDeclaration& declaration() const { return declaration_; }
  std::uint32_t entry_length() const;

  // Opens and checks the file: 46 when missing, stale (another stamp), dirty or with a
  // damaged header; 38 when the header is short or not this key's; 27 when its entries
  // are shorter than the key needs. Writable: pages may then be changed.
  Fault open(FileSystem& fs, bool writable, const KeyStamp& stamp);
  void close();
  bool is_open() const { return file_ != nullptr; }

  // Writes the key file `path` anew with the entries `fill` gives the writer, in
  // ascending order (none: an empty tree). They go to a scratch file made new that takes
  // the key file's name only once whole and synced (replace_file), so a key file under
  // its own name is never one cut short (used by build and create). It takes the access
  // (permissions, owner) of the file `access_of`, the data file, when that exists.
  static Fault write_anew(FileSystem& fs, const std::string& path, const std::string& access_of,
                          const KeyDeclaration& declaration, std::size_t key, const KeyStamp& stamp,
                          const std::function<Fault(TreeWriter&)>& fill);

  BTree& tree() { return *tree_; }
  PageCache& cache() { return *cache_; }
  const TreeState& tree_state() const { return tree_state_; }
  void set_cache_pages(std::size_t pages) { cache_->set_capacity(pages); }
  std::size_t default_cache_pages() const { return cache_pages_; }

  // Before anything of the tree is written back: the header says dirty, durably.
  Fault mark_dirty();
  // At a clean close, once the data file is synced and still says its keys are behind:
  // writes every changed page and a clean header stamped `stamp` (the generation the
  // data file moves to next), with one sync. Until the data file says that generation
  // the stamp does not match, so a crash before then still asks for a rebuild.
  Fault commit_clean(const KeyStamp& stamp);
  bool changed() const { return dirty_on_disk_; }

 private:
  const KeyDeclaration& declaration_;
  std::size_t key_;
  std::string path_;
  std::size_t cache_pages_;
  bool durable_;
  std::unique_ptr<FileHandle> file_;
  TreeState tree_state_;
  KeyStamp stamp_;
  std::unique_ptr<PageCache> cache_;
  std::unique_ptr<BTree> tree_;

  static Fault write_header(FileHandle* file, const std::string& path,
                            const KeyDeclaration& declaration, std::size_t key,
                            const TreeState& tree, const KeyStamp& stamp, bool dirty);
  bool dirty_on_disk_ = false;
  bool closing_ = false;  // commit_clean: pages go out without the dirty mark
};

}  // namespace zentory::files::btree
