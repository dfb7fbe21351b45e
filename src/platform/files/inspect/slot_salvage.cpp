// Salvage:
//   1. Open the data file for reading and lock it as every open does (another ZenTory
//      holding it ends the salvage). A header made for another record layout ends it
//      too: its slots are not ours to read.
//   2. A damaged header (its fixed part or its state part): take the slots the file's
//      length holds, from byte 512 on; otherwise the slots the header counts.
//   3. Open the notes file; a damaged header there: take the blocks its length holds.
//      Each block carries its own checksum, so a chain that reads back is the notes. A
//      notes file that names another data file is another inventory's: none of its
//      notes are taken.
//   4. Read every slot: skip deleted ones (and, when the count came from the length,
//      slots of zeros); keep a live record whose checksum holds, whose status byte is
//      sound and which the caller's judge takes, with as much of its notes as reads
//      back before any damage in their chain. (A damaged header leaves the layout to
//      its version field when that says 1, the earlier one without checksums;
//      otherwise slots are taken as the current layout.)
// A log with changes in it is not applied (that would write); it is named.

#include "platform/files/inspect/slot_salvage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/file_names.h"
#include "platform/files/log/redo_log.h"
#include "platform/files/storage/data_file.h"
#include "platform/files/storage/memo_file.h"
#include "platform/files/storage/side_file.h"

namespace zentory::files::inspect {
namespace {

constexpr std::uint32_t kSlotsPerRead = 256;
// Where the notes file's header names the data file it belongs to.
constexpr std::uint64_t kMemoIdentityOffset = 16;
constexpr std::uint64_t kDataVersionOffset = 8;

std::uint32_t whole_units(std::uint64_t size, std::uint64_t header, std::uint64_t unit) {
  if (size <= header) return 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>((size - header) / unit, 0x7FFFFFFFu));
}

bool all_zero(const std::uint8_t* bytes, std::size_t length) {
  return std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b == 0; });
}

// The notes file, or nothing when it cannot be read at all (the damage says why).
std::unique_ptr<storage::MemoFile> open_notes(FileSystem& fs, const FileDeclaration& declaration,
                                              const storage::DataFile* data, SlotSalvage* out) {
  const std::string path = companion_of(declaration.name, kMemoExtension);
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs.open(path, OpenMode::kReadOnly, &handle); e != 0) {
    out->damage.push_back(
        path +
        (e == ENOENT ? " is missing" : " cannot be opened: " + std::string(std::strerror(e))) +
        ": the items' notes are left out");
    return nullptr;
  }
  std::uint64_t size = 0;
  if (const int e = handle->size(&size); e != 0) {
    out->damage.push_back(path + " cannot be read: " + std::strerror(e) +
                          ": the items' notes are left out");
    return nullptr;
  }
  // Without the data file's identity the notes file is judged by the one it names. With
  // it, a notes file naming another is another inventory's (or damaged just there): its
  // notes would be some other items', so none are taken.
  std::uint64_t file_id = data != nullptr ? data->file_id() : 0;
  std::uint8_t named[8] = {};
  std::size_t got = 0;
  const bool names_one =
      handle->read_at(kMemoIdentityOffset, named, &got) == 0 && got == sizeof named;
  if (names_one && data == nullptr) file_id = load_u64(named);
  if (names_one && data != nullptr && load_u64(named) != file_id) {
    out->damage.push_back(path + " names another data file than " + declaration.name +
                          " (it is another inventory's notes file, or its header is damaged "
                          "there): the items' notes are left out");
    return nullptr;
  }
  auto memo = std::make_unique<storage::MemoFile>(path, declaration.memo_length);
  memo->attach(std::move(handle));
  const bool header_sound = !memo->load_header(file_id).failed();
  if (!header_sound || memo->load_state().failed()) {
    out->damage.push_back(path + " is not the notes file of " + declaration.name +
                          ", or its header is damaged: its blocks were read by their own checks");
    memo->state().block_count =
        whole_units(size, storage::kMemoHeaderLength, storage::kMemoBlockLength);
    memo->state().free_head = 0;
  }
  return memo;
}

// The side file, or nothing when there is none or it is not this data file's.
std::unique_ptr<storage::SideFile> open_side(FileSystem& fs, const FileDeclaration& declaration,
                                             const storage::DataFile* data, SlotSalvage* out) {
  if (declaration.side.length == 0) return nullptr;
  const std::string path = companion_of(declaration.name, kSideExtension);
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs.open(path, OpenMode::kReadOnly, &handle); e != 0) {
    if (e != ENOENT)
      out->damage.push_back(path + " cannot be opened: " + std::string(std::strerror(e)) +
                            ": the items' licence terms are left out");
    return nullptr;
  }
  // As for the notes: without the data file's identity, the one the side file names.
  std::uint64_t file_id = data != nullptr ? data->file_id() : 0;
  std::uint8_t named[8] = {};
  std::size_t got = 0;
  if (data == nullptr && handle->read_at(16, named, &got) == 0 && got == sizeof named)
    file_id = load_u64(named);
  auto side = std::make_unique<storage::SideFile>(path, declaration.side.length);
  side->attach(std::move(handle));
  if (side->load_header(file_id).failed()) {
    out->damage.push_back(path + " is not the licence terms file of " + declaration.name +
                          ", or its header is damaged: the items' licence terms are left out");
    return nullptr;
  }
  return side;
}

// Whether the log holds changes not yet in the files. A clean close leaves just the log's
// header; with the data file's identity known the records are counted as a start would
// replay them (a foreign or torn log holds none), otherwise anything past the header
// counts.
bool log_holds_changes(FileSystem& fs, const std::string& log, const storage::DataFile* data) {
  std::unique_ptr<FileHandle> handle;
  std::uint64_t size = 0;
  if (fs.open(log, OpenMode::kReadOnly, &handle) != 0 || handle->size(&size) != 0) return false;
  handle.reset();
  if (size <= log::RedoLog::kHeaderLength) return false;
  if (data == nullptr) return true;
  log::RedoLog redo(fs, log, data->file_id(), false);
  std::size_t replayed = 0;
  const Fault f = redo.replay([](const ChangeSet&) { return Fault{}; }, &replayed);
  return f.failed() || replayed > 0;
}

}  // namespace

SlotSalvage salvage_slots(FileSystem& fs, const FileDeclaration& declaration,
                          const RecordJudge& judge) {
  SlotSalvage out;
  const std::string& name = declaration.name;
  std::unique_ptr<FileHandle> handle;
  if (const int e = fs.open(name, OpenMode::kReadOnly, &handle); e != 0) {
    out.refusal = e == ENOENT ? "is not found in this directory"
                              : "cannot be opened: " + std::string(std::strerror(e));
    return out;
  }
  if (const int e = handle->lock_exclusive(); e != 0) {
    out.in_use = e == EWOULDBLOCK;
    out.refusal = out.in_use ? "is in use by another ZenTory: end that one first"
                             : "cannot be locked: " + std::string(std::strerror(e));
    return out;
  }
  std::uint64_t size = 0;
  if (const int e = handle->size(&size); e != 0) {
    out.refusal = "cannot be read: " + std::string(std::strerror(e));
    return out;
  }
  storage::DataFile data(declaration, name);
  data.attach(std::move(handle));
  const Fault header = data.load_header();
  if (header.code() == data::kInvalidRecordDeclaration ||
      header.code() == data::kInvalidKeyDeclaration) {
    out.refusal = "was made for another record layout than this ZenTory's";
    return out;
  }
  const bool header_sound = !header.failed();
  if (!header_sound) {
    // The layout is taken from the version field when that still says the earlier one.
    std::uint8_t version[2] = {};
    std::size_t got = 0;
    if (data.handle()->read_at(kDataVersionOffset, version, &got) == 0 && got == 2 &&
        load_u16(version) == 1)
      data.assume_version(1);
  }
  const bool counted = header_sound && !data.load_state().failed();
  if (!counted)
    out.damage.push_back(name +
                         (header_sound ? ": its record counts are damaged"
                                       : " is not a ZenTory data file, or its header "
                                         "is damaged") +
                         ": the records were read from their slots");
  const std::uint32_t slots =
      counted ? data.state().slot_count
              : whole_units(size, storage::kDataHeaderLength, data.stored_length());
  std::unique_ptr<storage::MemoFile> memo =
      open_notes(fs, declaration, header_sound ? &data : nullptr, &out);
  std::unique_ptr<storage::SideFile> side =
      open_side(fs, declaration, header_sound ? &data : nullptr, &out);
  std::vector<std::uint8_t> side_slot;

  const std::string log = companion_of(name, kLogExtension);
  out.unfinished_log = log_holds_changes(fs, log, header_sound ? &data : nullptr);
  if (out.unfinished_log)
    out.damage.push_back(log + " holds changes ZenTory had not finished writing into " + name +
                         ": they are not among the items read");

  const std::size_t stored = data.stored_length();
  std::vector<std::uint8_t> chunk(kSlotsPerRead * stored);
  std::vector<std::uint8_t> notes(declaration.memo_length, ' ');
  for (std::uint32_t first = 1; first <= slots; first += kSlotsPerRead) {
    const std::uint32_t count = std::min(kSlotsPerRead, slots - first + 1);
    if (const Fault f = data.read_slots_as_stored(first, count, chunk); f.failed()) {
      out.damage.push_back(name + " cannot be read from record " + std::to_string(first) +
                           " on: " + data::error_text(f.code(), f.message()));
      break;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto n = static_cast<std::int32_t>(first + i);
      const std::uint8_t* slot = chunk.data() + static_cast<std::size_t>(i) * stored;
      const std::uint8_t status = slot[0];
      if (!counted && all_zero(slot, stored)) continue;
      if (!data.slot_is_sound(slot)) {
        out.skipped.push_back({n, "its bytes are damaged (the record's checksum fails)"});
        continue;
      }
      if ((status & ~storage::kStatusDeleted) != 0) {
        out.skipped.push_back({n, "its status byte is damaged"});
        continue;
      }
      if ((status & storage::kStatusDeleted) != 0) continue;
      const std::span<const std::uint8_t> record(slot + storage::kRecordHeaderLength,
                                                 declaration.record_length);
      if (std::string why = judge(record); !why.empty()) {
        out.skipped.push_back({n, std::move(why)});
        continue;
      }
      const std::uint32_t ref = load_u32(slot + 1);
      std::fill(notes.begin(), notes.end(), ' ');
      std::string notes_damage;
      if (ref != 0 && memo != nullptr) {
        if (const Fault f = memo->read(ref, notes); f.failed()) notes_damage = f.where();
      }
      std::vector<std::uint8_t> side_record(declaration.side.length, 0);
      std::string side_damage;
      if (side != nullptr) {
        storage::SideSlot stored;
        if (side->read(static_cast<std::uint32_t>(n), &side_slot, &stored).failed() ||
            stored.kind == storage::SideSlot::Kind::kDamaged) {
          side_damage = side->path() + " record " + std::to_string(n) + " is damaged";
        } else if (stored.kind == storage::SideSlot::Kind::kEntry &&
                   stored.owner == storage::owner_of(declaration.side, record)) {
          std::copy(stored.record.begin(), stored.record.end(), side_record.begin());
        }
      }
      out.records.push_back({n,
                             {record.begin(), record.end()},
                             notes,
                             std::move(notes_damage),
                             std::move(side_record),
                             std::move(side_damage)});
    }
  }
  out.read = true;
  return out;
}

}  // namespace zentory::files::inspect
