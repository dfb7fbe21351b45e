// The side file: opened (or begun) with the data file, and the side record of a record
// read or changed. Its slots are written as after-images of the change they belong to,
// like the memo's blocks, so the log carries them in the change's one record.

#include <cerrno>

#include "data/error_codes.h"
#include "platform/files/cached_file.h"
#include "platform/files/file_names.h"
#include "platform/files/inspect/set_aside.h"
#include "platform/files/keyed_file_impl.h"
#include "platform/files/replace_file.h"

namespace zentory::files {
namespace {

// Up to 2 MiB of the side file in memory: the side records of some 70,000 records.
constexpr std::size_t kSideWindows = 32;

}  // namespace

Fault KeyedFile::Impl::put_side(const std::string& path, std::uint64_t file_id,
                                const std::string& access_of) {
  const std::vector<std::uint8_t> bytes =
      storage::SideFile::empty_file(file_id, declaration_.side.length);
  if (Fault f =
          replace_file(fs_, {path, path + std::string(kTemporaryExtension), access_of},
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      f.failed())
    return f;
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs_.open(path, OpenMode::kReadWrite, &handle); e != 0)
    return Fault::from_errno(e, path);
  files_.side = std::make_unique<storage::SideFile>(path, declaration_.side.length);
  files_.side->attach(std::make_unique<CachedFile>(std::move(handle), kSideWindows));
  return files_.side->load_header(file_id);
}

// Before the log is replayed, which may write side records.
Fault KeyedFile::Impl::open_side(OpenMode mode) {
  files_.side.reset();
  if (declaration_.side.length == 0) return {};
  const std::string path = companion_of(declaration_.name, kSideExtension);
  std::unique_ptr<FileHandle> handle;
  const int err = fs_.open(path, mode, &handle);
  if (err == ENOENT) {
    // Files of a version that kept no side records: every record has none so far. A
    // view that writes nothing (or a folder that takes no new file) then has no side
    // file, and a change that would write a side record is refused.
    if (files_.read_only) return {};
    if (put_side(path, files_.data->file_id(), declaration_.name).failed()) files_.side.reset();
    return {};
  }
  if (err != 0) return Fault::from_errno(err, path);
  files_.side = std::make_unique<storage::SideFile>(path, declaration_.side.length);
  files_.side->attach(std::make_unique<CachedFile>(std::move(handle), kSideWindows));
  if (Fault f = files_.side->load_header(files_.data->file_id()); f.failed()) {
    // Another file's, or a damaged header: never written over. A mending open sets it
    // aside (its side records are still in it) and begins anew.
    files_.side.reset();
    if (!options_.mend_damaged_log || files_.read_only) return f;
    SetAside moved;
    if (Fault s = inspect::set_aside_file(fs_, path, &moved); s.failed()) return s;
    log_recovery_.side_set_aside_as = moved.to;
    return open_side(mode);
  }
  return {};
}

// Only a repair (a mending open's rebuild) empties them: what cannot be read is lost
// either way, and the record is readable again without it. Any other rebuild leaves them
// for the check to name.
Fault KeyedFile::Impl::empty_damaged_sides(const std::vector<std::uint8_t>& deleted) {
  if (!files_.side || !options_.mend_damaged_log || files_.read_only) return {};
  std::vector<std::uint32_t> damaged;
  const auto slots = static_cast<std::uint32_t>(deleted.size() - 1);
  if (Fault f =
          files_.side->scan(slots,
                            [&](std::uint32_t n, const storage::SideSlot& slot) {
                              if (slot.kind == storage::SideSlot::Kind::kDamaged && deleted[n] == 0)
                                damaged.push_back(n);
                            });
      f.failed())
    return f;
  if (damaged.empty()) return {};
  if (Fault f = files_.side->clear(damaged); f.failed()) return f;
  log_recovery_.sides_emptied.insert(log_recovery_.sides_emptied.end(), damaged.begin(),
                                     damaged.end());
  return {};
}

Fault KeyedFile::Impl::read_side_slot(std::uint32_t slot, storage::SideSlot* out) {
  *out = {};
  // Past the file's end (the room taken ahead included) there is nothing to read.
  if (!files_.side || files_.side->slot_offset(slot) >= files_.side_room) return {};
  return files_.side->read(slot, &scratch_.side_slot, out);
}

Fault KeyedFile::Impl::stored_side(std::uint32_t slot, std::int32_t owner,
                                   std::span<const std::uint8_t>* side, bool* occupied) {
  *side = {};
  *occupied = false;
  storage::SideSlot stored;
  if (Fault f = read_side_slot(slot, &stored); f.failed()) return f;
  switch (stored.kind) {
    case storage::SideSlot::Kind::kEmpty:
      return {};
    case storage::SideSlot::Kind::kDamaged:
      return Fault::fatal(data::kInvalidDataFile,
                          record_place(files_.side->path(), slot) + ": damaged");
    case storage::SideSlot::Kind::kEntry:
      *occupied = true;
      if (stored.owner == owner) *side = stored.record;
      return {};
  }
  return {};
}

}  // namespace zentory::files
