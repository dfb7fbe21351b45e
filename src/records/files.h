// The program's two data files and their record buffers, with every file operation
// the procedures use. Each operation sets the program's last error (0 = success) and
// returns normally; the caller tests error_text() and then error_code(). Failures the
// manager cannot report as a code (a stored declaration that differs from the program's,
// damaged index pages, I/O failing halfway) go to the fatal report installed below.
//
// The end-of-file and beginning-of-file tests, pointer() and records() leave the last
// error alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/error_codes.h"
#include "platform/files/declaration.h"
#include "platform/files/file_names.h"
#include "records/clear_to.h"
#include "records/inventory_record.h"

namespace zentory::records {

// The inventory's keys, numbered as their key files .K01 .. .K05.
enum InventoryKey { BY_ITEM = 1, BY_PUB = 2, BY_PRODUCT = 3, BY_WHEREINS = 4, BY_WHERESTO = 5 };

// One data file bound to its record buffer. An operation other than open, create, build
// and close on a file that is not open first tries to open it; a failure of that open
// goes to the fatal report.
template <class Record>
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual std::string name() const = 0;  // the DOS name as declared, e.g. "ZENTORY.DAT"

  virtual void open() = 0;
  virtual void create() = 0;  // leaves the file open and empty
  // The earlier files of this name that the last create moved aside rather than replace.
  virtual std::vector<files::SetAside> set_aside() const = 0;
  virtual void build() = 0;  // rebuilds the key files from the data file; leaves it open
  virtual void close() = 0;
  virtual bool is_open() const = 0;

  // The record buffer: blanks (text to spaces, numbers to 0), or the lowest / highest
  // values (text to bytes 00 / FF, numbers to their minimum / maximum).
  virtual void clear(ClearTo how = ClearTo::kBlank) = 0;

  // Positions key `key` for sequential reading: at its start (next reads the first
  // record, previous the last) ...
  virtual void set(int key) = 0;
  // ... at the value built from the buffer (next reads the first record not less) ...
  virtual void set_at_value(int key) = 0;
  // ... or exactly at the entry of record `pointer` among the records of equal value
  // (the value is built from the buffer).
  virtual void set_at_pointer(int key, std::int32_t pointer) = 0;
  virtual void next() = 0;
  virtual void previous() = 0;
  virtual void skip(int n) = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual std::int32_t pointer() const = 0;
  // Reads key `key` from its start, in its order, into the buffer record by record and
  // calls `each` after every read, until `each` returns false or the records end: what
  // set(key) and then next() while not eof() do, each read's code kept as the last
  // error and a read that fails ending it, and the file then stands as they leave it.
  // Cheaper than those calls while `each` leaves this file alone, as a listing does.
  virtual void read_in_order(int key, const std::function<bool()>& each) = 0;
  // By record pointer (the record number; 1 = the first record).
  virtual void get(std::int32_t pointer) = 0;
  virtual std::int32_t records() const = 0;
  virtual void add() = 0;
  virtual void put() = 0;
  virtual void remove() = 0;  // delete
  // A read cache for `key` (size as a fraction); speed only.
  virtual void cache_key(int key, double size) = 0;
  virtual void release_cache() = 0;
};

using InventoryFile = RecordFile<InventoryRecord>;
using SiteFile = RecordFile<SiteRecord>;

// The record buffers, shared by every procedure for the whole run.
extern InventoryRecord ZEN;
extern SiteRecord SIT;

// ZENTORY.DAT (working on ZEN) and SITEINFO.DAT (working on SIT), in the current directory.
InventoryFile& ZENTORY_FILE();
SiteFile& SITEINFO_FILE();

// The last error of the data-file operations.
int error_code();
std::string error_text();

// Closes whichever of the two files is open. The program has it run whenever it ends.
void close_files();

// What a record file does with a failure the program cannot go on from (heading such as
// "ERROR IN OPEN", code, text). The program installs the run-time's fatal report at
// start-up (and --list for its run of the listing); while none is installed, or when
// the report returns, the failure is recorded as the last error like any other.
using FatalReport = void (*)(std::string_view heading, int code, std::string_view text);
// Installs `report` (nullptr: none) and returns the one it replaces.
FatalReport set_fatal_report(FatalReport report);
FatalReport fatal_report();

// Fresh, closed file objects, empty buffers and no last error: for tests that run the
// program more than once in one process. `options` reach the file manager (a
// simulated file system, durability off for speed).
void reset_files();
void reset_files(const files::FileOptions& options);

}  // namespace zentory::records
