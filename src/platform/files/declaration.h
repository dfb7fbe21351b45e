// The declaration of a keyed file: its record, its memo, its keys, and the options
// it is opened with. What every part of the file manager is made for, below the
// KeyedFile that works on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/history.h"

namespace zentory::files {

enum class KeyKind : std::uint8_t {
  kText,      // bytes as stored; letters a-z folded when the key says so
  kSigned16,  // little-endian in the record
  kSigned32,  // little-endian in the record
};

// A key's one component: a whole field of the record.
struct KeyPart {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;  // 2 for kSigned16, 4 for kSigned32
  KeyKind kind = KeyKind::kText;
};

// Attribute bits of a key declaration.
inline constexpr std::uint8_t kKeyDuplicates = 0x10;  // several records may share a value
inline constexpr std::uint8_t kKeyCaseFold = 0x20;    // a-z taken as A-Z
inline constexpr std::uint8_t kKeyKeepBlank = 0x40;   // blank values are entered too

struct KeyDeclaration {
  KeyPart part;
  std::uint8_t attributes = 0;
};

// A fixed record kept beside each record of the data file, in a companion file of its own
// (".TRM"): a file format that must stay as it is gains values this way. It belongs to
// the record whose `owner` field holds the value it was written with, so that an entry
// left behind by a program that does not know the side file never passes as another
// record's. It is changed in the same commit as its record, and deleted with it.
struct SideDeclaration {
  std::uint16_t length = 0;  // the side record's bytes; 0 = none
  KeyPart owner;             // kSigned16 or kSigned32: the field that names the record
};

struct FileDeclaration {
  std::string name;  // the data file, e.g. "ZENTORY.DAT"; companions are named after it
  std::uint16_t field_count = 0;
  std::uint16_t record_length = 0;
  std::uint16_t memo_length = 0;     // 0 = no memo file
  std::vector<KeyDeclaration> keys;  // key n (from 0) lives in extension .K(n+1), ".K01"...
  // Whether every change is also entered in the file's history (".HST", history.h).
  bool keeps_history = false;
  SideDeclaration side;
};

struct FileOptions {
  // Where the files live; nullptr = the operating system's files.
  FileSystem* file_system = nullptr;
  // false: changes are logged and applied but not synced until the close (bulk
  // loading). A crash may then lose changes that returned success; the files still open
  // (after a key rebuild).
  bool durable = true;
  // Pages (4 KiB) of each key file held in memory (at least 8); scans pass through a
  // small ring of their own and do not fill it.
  std::uint32_t cache_pages = 4096;
  // The log is checkpointed (data and memo synced, log emptied) once it holds this much.
  std::uint64_t checkpoint_bytes = 4u << 20;
  // A log that fails its checksums stops an open (code 999, naming the log) with
  // nothing written. When set, the open mends it instead: it applies what the log
  // provably holds that the data file lacks, takes back an open batch by the data
  // file's own record of it, and sets the damaged log aside (log_recovery() says what).
  bool mend_damaged_log = false;
  // Who and when each history entry says; nullptr = the system's clock and the login
  // name of the process's real user. Tests fix it.
  HistoryStamp (*history_stamp)() = nullptr;
};

}  // namespace zentory::files
