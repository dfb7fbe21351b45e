// Key file header (page 0; the first 512 bytes are used, integers little-endian):
//   0 8 magic "ZTRYKEY1"   8 2 version (1)   10 2 page size (4096)
//   12 2 key length   14 2 entry length (key length + 4)   16 1 kind   17 1 attribute byte
//   18 2 key number (1 = .K01)   20 2 key part offset in the record
//   24 8 data file identity   32 8 data file generation   40 1 dirty flag
//   44 4 root page   48 4 tree height   52 4 page count   56 4 first free page
//   60 8 entry count   508 4 crc32 of bytes 0..507

#include "platform/files/btree/key_file.h"

#include <cerrno>
#include <cstring>

#include "data/error_codes.h"
#include "platform/files/btree/key_value.h"
#include "platform/files/btree/node_format.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "platform/files/replace_file.h"

namespace zentory::files::btree {
namespace {

// Keeps the header of a key file in step with the tree stored in the pages after it. A new file is
// built by write_anew, which fills the tree first and writes the header last. open accepts a file
// only when its header fits the declaration, the stamp and the file size, and then builds the page
// cache and the tree over it. From there the cache calls mark_dirty through a hook, and
// commit_clean flushes the pages and writes a clean header with the new stamp. A file left marked
// dirty is refused by the next open and has to be rebuilt.
constexpr std::uint8_t kMagic[8] = {'Z', 'T', 'R', 'Y', 'K', 'E', 'Y', '1'};
constexpr std::uint16_t kVersion = 1;

}  // namespace

KeyFile::KeyFile(const KeyDeclaration& declaration, std::size_t key, std::string path,
                 std::size_t cache_pages, bool durable)
    : declaration_(declaration),
      key_(key),
      path_(std::move(path)),
      cache_pages_(cache_pages),
      durable_(durable) {}

std::uint32_t KeyFile::entry_length() const {
  // The qualified name reaches the free function; unqualified, this method would hide it and call
  // itself.
  return static_cast<std::uint32_t>(files::btree::entry_length(declaration_));
}

Fault KeyFile::write_header(FileHandle* file, const std::string& path,
                            const KeyDeclaration& declaration, std::size_t key,
                            const TreeState& tree, const KeyStamp& stamp, bool dirty) {
  // Zeroed first, so the bytes between fields are fixed and the checksum covers known values.
  std::uint8_t h[kKeyHeaderLength] = {};
  std::memcpy(h, kMagic, 8);
  store_u16(h + 8, kVersion);
  store_u16(h + 10, static_cast<std::uint16_t>(kPageSize));
  store_u16(h + 12, declaration.part.length);
  store_u16(h + 14, static_cast<std::uint16_t>(files::btree::entry_length(declaration)));
  h[16] = static_cast<std::uint8_t>(declaration.part.kind);
  h[17] = declaration.attributes;
  // Key numbers are stored from 1: key 0 is written as 1, and open compares with key_ + 1.
  store_u16(h + 18, static_cast<std::uint16_t>(key + 1));
  store_u16(h + 20, declaration.part.offset);
  store_u64(h + 24, stamp.file_id);
  store_u64(h + 32, stamp.generation);
  h[40] = dirty ? 1 : 0;
  store_u32(h + 44, tree.root);
  store_u32(h + 48, tree.height);
  store_u32(h + 52, tree.page_count);
  store_u32(h + 56, tree.free_head);
  store_u64(h + 60, tree.entry_count);
  // Goes last, since it covers every byte set above.
  store_u32(h + 508, crc_of({h, 508}));
  if (const int e = file->write_at(0, h); e != 0) return Fault::fatal_errno(e, path);
  return {};
}

Fault KeyFile::write_anew(FileSystem& fs, const std::string& path, const std::string& access_of,
                          const KeyDeclaration& declaration, std::size_t key, const KeyStamp& stamp,
                          const std::function<Fault(TreeWriter&)>& fill) {
  const std::string temporary = path + std::string(kTemporaryExtension);
  return replace_file(fs, {path, temporary, access_of}, [&](FileHandle& file) -> Fault {
    TreeWriter writer(&file, temporary,
                      static_cast<std::uint32_t>(files::btree::entry_length(declaration)));
    if (Fault f = fill(writer); f.failed()) return f;
    TreeState tree;
    if (Fault f = writer.finish(&tree); f.failed()) return f;
    // The root, height and counts are known only once finish has filled `tree`, so the header
    // cannot be written sooner.
    return write_header(&file, temporary, declaration, key, tree, stamp, false);
  });
}

Fault KeyFile::open(FileSystem& fs, bool writable, const KeyStamp& stamp) {
  close();
  std::unique_ptr<FileHandle> file;
  const int err = fs.open(path_, writable ? OpenMode::kReadWrite : OpenMode::kReadOnly, &file);
  // A link leading nowhere is replaced by the rebuilt file, not followed.
  if (err == ENOENT || err == ENOLINK) return Fault::code(data::kKeyFileMustBeRebuilt);
  if (err != 0) return Fault::from_errno(err, path_);
  std::uint8_t h[kKeyHeaderLength];
  std::size_t got = 0;
  if (const int e = file->read_at(0, h, &got); e != 0) return Fault::from_errno(e, path_);
  if (got < kKeyHeaderLength || std::memcmp(h, kMagic, 8) != 0 || load_u16(h + 8) != kVersion)
    return Fault::code(data::kInvalidKeyFile);
  if (load_u32(h + 508) != crc_of({h, 508})) return Fault::code(data::kKeyFileMustBeRebuilt);
  const std::uint16_t key_length = load_u16(h + 12);
  const std::uint16_t stored_entry = load_u16(h + 14);
  // A stored key shorter than declared gets its own code, ahead of the exact comparison below:
  // with 10 declared, a stored 8 stops here, while a stored 12 passes and fails the next test.
  if (key_length < declaration_.part.length || stored_entry < entry_length())
    return Fault::code(data::kDataFileDoesNotMatch);
  if (load_u16(h + 10) != kPageSize || key_length != declaration_.part.length ||
      stored_entry != entry_length() ||
      h[16] != static_cast<std::uint8_t>(declaration_.part.kind) ||
      h[17] != declaration_.attributes || load_u16(h + 18) != key_ + 1 ||
      load_u16(h + 20) != declaration_.part.offset)
    return Fault::code(data::kInvalidKeyFile);
  // The header is sound, but the entries belong to another data file or generation, or changes
  // were under way when it was last written.
  if (load_u64(h + 24) != stamp.file_id || load_u64(h + 32) != stamp.generation || h[40] != 0)
    return Fault::code(data::kKeyFileMustBeRebuilt);
  TreeState t;
  t.root = load_u32(h + 44);
  t.height = load_u32(h + 48);
  t.page_count = load_u32(h + 52);
  t.free_head = load_u32(h + 56);
  t.entry_count = load_u64(h + 60);
  std::uint64_t size = 0;
  if (const int e = file->size(&size); e != 0) return Fault::from_errno(e, path_);
  // Page 0 is the header, so a tree needs at least two pages and its root cannot be 0; a free_head
  // of 0 passes. The file may be longer than its pages but not shorter: a page count of 3 needs
  // 12288 bytes.
  if (t.page_count < 2 || t.root == 0 || t.root >= t.page_count || t.height == 0 ||
      t.height > kMaxTreeHeight || t.free_head >= t.page_count ||
      size < static_cast<std::uint64_t>(t.page_count) * kPageSize)
    return Fault::code(data::kKeyFileMustBeRebuilt);

  // Members are set only after every check, so a failed open leaves the object closed.
  file_ = std::move(file);
  tree_state_ = t;
  stamp_ = stamp;
  dirty_on_disk_ = false;
  cache_ = std::make_unique<PageCache>(file_.get(), path_, kPageSize, cache_pages_);
  tree_ = std::make_unique<BTree>(*cache_, tree_state_, entry_length());
  cache_->set_before_first_write([this] { return mark_dirty(); });
  return {};
}

void KeyFile::close() {
  // Users go before what they use: the tree refers to the cache, and the cache holds a bare
  // pointer to the file.
  tree_.reset();
  cache_.reset();
  file_.reset();
  dirty_on_disk_ = false;
}

Fault KeyFile::mark_dirty() {
  if (dirty_on_disk_ || closing_) return {};
  // The tree state may be ahead of the pages on disk here; that does no harm, because open refuses
  // any header with the dirty flag.
  if (Fault f = write_header(file_.get(), path_, declaration_, key_, tree_state_, stamp_, true);
      f.failed())
    return f;
  // When durable, the mark must reach the disk before changed pages can, or a crash could leave
  // them under a clean header.
  if (durable_) {
    if (const int e = file_->sync(); e != 0) return Fault::fatal_errno(e, path_);
  }
  // Set only on success, so a failed attempt is tried again at the next call.
  dirty_on_disk_ = true;
  return {};
}

Fault KeyFile::commit_clean(const KeyStamp& stamp) {
  closing_ = true;
  Fault f = cache_->flush();
  closing_ = false;
  if (f.failed()) return f;
  stamp_ = stamp;
  if (Fault h = write_header(file_.get(), path_, declaration_, key_, tree_state_, stamp_, false);
      h.failed())
    return h;
  if (const int e = file_->sync(); e != 0) return Fault::from_errno(e, path_);
  // Cleared only once the sync has succeeded; from then on mark_dirty writes the mark again.
  dirty_on_disk_ = false;
  return {};
}

}  // namespace zentory::files::btree
