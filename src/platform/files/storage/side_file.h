// The side file: a 512-byte header naming its data file, then one fixed slot per record
// number, in the order of the data file's slots. A slot of all zeros holds nothing; a
// record with no side record has such a slot, or none (the file may end before it).
//
// The file keeps no state of its own: which slots count is the data file's to say (its
// slot count and which slots are live), so a change writes its record's slot and nothing
// else, and a batch taken back by the data file's counts leaves nothing to mend here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/change_set.h"
#include "platform/files/declaration.h"
#include "platform/files/fault.h"
#include "platform/files/file_system.h"

namespace zentory::files::storage {

inline constexpr std::uint32_t kSideHeaderLength = 512;
// Before each side record: its checksum, its record number, its owner's value.
inline constexpr std::uint32_t kSideSlotHeader = 12;

// What one slot holds, as read.
struct SideSlot {
  enum class Kind : std::uint8_t {
    kEmpty,    // all zeros, or past the file's end
    kEntry,    // a side record that checks
    kDamaged,  // a checksum or record number that does not agree
  };
  Kind kind = Kind::kEmpty;
  std::int32_t owner = 0;                // kEntry: the owner's value it was written with
  std::span<const std::uint8_t> record;  // kEntry: the side record (into the reader's buffer)
};

// The owner's value in a record (the declaration's owner field, sign-extended).
std::int32_t owner_of(const SideDeclaration& side, std::span<const std::uint8_t> record);

class SideFile {
 public:
  SideFile(std::string path, std::uint16_t length);

  const std::string& path() const { return path_; }
  FileHandle* handle() { return file_.get(); }
  void attach(std::unique_ptr<FileHandle> file) { file_ = std::move(file); }
  void close() { file_.reset(); }
  // Runs before every read, with the range about to be read (writes still waiting that
  // touch it go out first).
  void set_before_read(std::function<Fault(std::uint64_t, std::uint64_t)> hook) {
    before_read_ = std::move(hook);
  }
  std::uint32_t slot_length() const { return kSideSlotHeader + length_; }
  std::uint64_t slot_offset(std::uint32_t record_number) const {
    return kSideHeaderLength + static_cast<std::uint64_t>(record_number - 1) * slot_length();
  }

  // The whole of a new, empty side file of data file `file_id`.
  static std::vector<std::uint8_t> empty_file(std::uint64_t file_id, std::uint16_t length);
  // 999 naming the file unless it begins with the header of this data file and length.
  Fault load_header(std::uint64_t file_id);

  // Reads record `record_number`'s slot; `buffer` holds what `slot` points into. Only a
  // failing read fails: damage is slot->kind.
  Fault read(std::uint32_t record_number, std::vector<std::uint8_t>* buffer, SideSlot* slot) const;
  // Hands each slot of records 1..`slots` that holds anything to `each`, reading the
  // file in large runs (a check).
  Fault scan(std::uint32_t slots,
             const std::function<void(std::uint32_t, const SideSlot&)>& each) const;
  // Plans writing record `record_number`'s slot: `record` owned by `owner`, or an empty
  // slot when `record` is all zeros.
  void plan_write(std::uint32_t record_number, std::int32_t owner,
                  std::span<const std::uint8_t> record, ChangeSet* change) const;
  // Empties the slots of `record_numbers` at once, not through the log (a repair).
  Fault clear(const std::vector<std::uint32_t>& record_numbers);

  Fault sync();

 private:
  // What `bytes` (the slot of `record_number`, of which `got` bytes were in the file) hold.
  SideSlot classify(std::span<std::uint8_t> bytes, std::size_t got,
                    std::uint32_t record_number) const;

  std::string path_;
  std::uint16_t length_;
  std::unique_ptr<FileHandle> file_;
  std::function<Fault(std::uint64_t, std::uint64_t)> before_read_;
};

bool all_zero(std::span<const std::uint8_t> bytes);

}  // namespace zentory::files::storage
