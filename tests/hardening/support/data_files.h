// Making the program's data files before a run and looking at them after one, through
// the same manager the program uses.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "records/inventory_record.h"

namespace zentory::hardening {

// Items 1..count with every field filled in from a small vocabulary chosen by `seed`
// (so the five orders differ and the locators have something to find), and notes on
// every third item.
void seed_inventory(int count, std::uint32_t seed);
// The site file with one record.
void seed_site(const std::string& company = "Hardening Test Site");

// A record as the manager stores it: exactly what the test puts in each byte.
struct RawRecord {
  std::array<std::uint8_t, records::kInventoryRecordLength> bytes{};
  std::array<std::uint8_t, records::kMemoLength> memo{};
};
// The bytes the program itself would store for `record`.
RawRecord raw_of(const records::InventoryRecord& record);
// A new inventory file holding exactly `list`, written without the program's codec.
void write_raw_inventory(const std::vector<RawRecord>& list);
// A new site file whose one record is `bytes`.
void write_raw_site(const std::array<std::uint8_t, records::kSiteRecordLength>& bytes);

// What the files hold, read after a run.
struct Audit {
  int inventory_open = 0;  // the code opening ZENTORY.DAT gave (46: keys had to be rebuilt)
  int site_open = 0;
  std::int32_t items = 0;
  std::int32_t site_records = 0;
  std::vector<std::string> problems;  // empty when the files are consistent
  // Every live record by record pointer: its bytes and its memo.
  std::map<std::int32_t, RawRecord> records;
};
// Opens both files (rebuilding keys when the open asks for it and `rebuild` is set),
// checks every key against the data file, reads every record by its pointer and the
// site record, and closes them again.
Audit audit_files(bool rebuild = false, files::FileSystem* fs = nullptr);

// Item numbers of the records in an audit.
std::vector<int> items_of(const Audit& audit);

}  // namespace zentory::hardening
