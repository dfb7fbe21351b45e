/*
 * Creates the two data files before a run and reads them back after it. Seeding fills the
 * program's own shared record buffers, while the raw writers and the audit each open a KeyedFile
 * of their own, so bytes can be stored and inspected without passing through the codec. Writers
 * create the file, fill the buffer, add and close, in that order, and report errors as test
 * failures. The audit collects its findings in a list instead and leaves the verdict to the
 * caller.
 */
#include "data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "data/conversions.h"
#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/files.h"
#include "records/record_codec.h"
#include "support/records/fresh_records.h"

namespace zentory::hardening {

namespace {

constexpr std::array<const char*, 12> kWords = {"Acme",   "Borland", "Corel",   "Delta",
                                                "Empire", "Falcon",  "Gamma",   "Harbor",
                                                "Iris",   "Juno",    "Kestrel", "Lotus"};
constexpr std::array<const char*, 6> kPlaces = {"Office", "Lab", "Shelf", "Safe", "Desk", "Vault"};

// ADD_FAILURE marks the test failed without leaving the function, so the steps after a failed one
// still run and may report failures of their own.
void must(const files::Status& status, const char* what) {
  if (!status.ok()) {
    ADD_FAILURE() << what << " failed with code " << status.code() << " " << status.where();
  }
}

}  // namespace

// Equal seeds give equal generator sequences, so a failing run can be repeated. The fields draw
// from one generator in turn: an extra draw anywhere shifts the values of everything after it.
// `count` must not exceed 32767, the largest number ITEM holds.
void seed_inventory(int count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto word = [&] { return std::string(kWords[rng() % kWords.size()]); };
  auto place = [&] { return std::string(kPlaces[rng() % kPlaces.size()]); };
  testing::use_files(testing::fast_files());  // seeding cuts no power
  auto& file = records::ZENTORY_FILE();
  file.create();
  for (int n = 1; n <= count; ++n) {
    // COMMENTS is assigned on every third item only, so without this item 4 could still carry the
    // notes of item 3.
    file.clear();
    auto& z = records::ZEN;
    const std::string tag = data::integer_to_text(n);
    z.ITEM = static_cast<std::int16_t>(n);
    z.PRODUCT = word() + " " + word() + " " + tag;
    z.PUB = word() + " Software";
    z.VERSION = data::integer_to_text(static_cast<long>(rng() % 9 + 1)) + ".0";
    z.SERIAL = "SN-" + tag;
    z.REG_TO = word() + " Dept";
    z.WHEREINS = place() + " " + data::integer_to_text(static_cast<long>(rng() % 20));
    z.WHERESTO = place() + " " + data::integer_to_text(static_cast<long>(rng() % 20));
    z.WHEREDOCS = place();
    z.NUM_USERS = static_cast<std::uint8_t>(rng() % 255);
    z.PUB_PHONE = 2125550000.0 + n;
    z.PUB_EXT = static_cast<std::int16_t>(rng() % 1000);
    // Whole cents divided by 100: a draw of 12345 becomes 123.45, and the range is 0.00 to 999.99.
    z.COST = static_cast<double>(rng() % 100000) / 100.0;
    // Gives 70000 to 72999, well inside the day numbers 4..109211 that the item form can show.
    z.ACQUIRED = 70000 + static_cast<std::int32_t>(rng() % 3000);
    if (n % 3 == 0) z.COMMENTS = "Notes of item " + tag + " kept by " + word();
    file.add();
    // Checked after each add, so a failure is reported for the item that caused it; the loop then
    // goes on with the next.
    if (records::error_code() != 0) ADD_FAILURE() << "seeding: " << records::error_text();
  }
  file.close();
  testing::use_files();
}

void seed_site(const std::string& company) {
  testing::use_files(testing::fast_files());  // seeding cuts no power
  auto& file = records::SITEINFO_FILE();
  file.create();
  // SIT is shared with the program, so it is emptied first to keep leftovers of an earlier test
  // out of the fields not set here, and again after closing so that the seeded values remain in
  // the file alone.
  records::SIT = {};
  records::SIT.COMPANY = company;
  records::SIT.ADDRESS_1 = "1 Test Road";
  records::SIT.CITY = "Springfield";
  records::SIT.STATE = "OR";
  records::SIT.ZIP = "97000-0000";
  file.add();
  if (records::error_code() != 0) ADD_FAILURE() << "seeding: " << records::error_text();
  file.close();
  records::SIT = {};
  testing::use_files();
}

// Gives a well-formed starting point from which a test can alter single bytes before handing the
// record to write_raw_inventory.
RawRecord raw_of(const records::InventoryRecord& record) {
  RawRecord raw;
  records::encode(record, raw.bytes, raw.memo);
  return raw;
}

void write_raw_inventory(const std::vector<RawRecord>& list) {
  files::KeyedFile file(records::inventory_declaration(), testing::fast_files());
  must(file.create(), "create");
  for (const RawRecord& r : list) {
    // Both arrays are copied for every record. A RawRecord starts out zeroed, so one without notes
    // overwrites the memo of the record before it with zeros.
    std::copy(r.bytes.begin(), r.bytes.end(), file.record().begin());
    std::copy(r.memo.begin(), r.memo.end(), file.memo().begin());
    must(file.add(), "add");
  }
  must(file.close(), "close");
}

void write_raw_site(const std::array<std::uint8_t, records::kSiteRecordLength>& bytes) {
  files::KeyedFile file(records::site_declaration(), testing::fast_files());
  must(file.create(), "create");
  std::copy(bytes.begin(), bytes.end(), file.record().begin());
  must(file.add(), "add");
  must(file.close(), "close");
}

namespace {

// Opens `file`, rebuilding its keys when asked to; the code the open gave.
int open_for_audit(files::KeyedFile& file, bool rebuild, std::vector<std::string>* problems) {
  const files::Status opened = file.open();
  // Without `rebuild`, this same code falls to the branch below and is listed as a problem.
  if (opened.code() == data::kKeyFileMustBeRebuilt && rebuild) {
    if (const files::Status built = file.build(); !built.ok()) {
      problems->push_back(file.declaration().name + ": rebuild failed with code " +
                          std::to_string(built.code()));
    }
  } else if (!opened.ok()) {
    problems->push_back(file.declaration().name + ": open gave code " +
                        std::to_string(opened.code()) + " " + opened.where());
  }
  // Still the code of the open, even after a successful rebuild, so the caller can tell that the
  // keys had needed one.
  return opened.code();
}

// Reads every record by its pointer until all live ones are seen.
void read_all(files::KeyedFile& file, std::vector<std::string>* problems,
              std::map<std::int32_t, RawRecord>* out) {
  const std::int32_t live = file.records();
  std::int32_t seen = 0;
  // Deleted slots are reused first, so slots beyond twice the live count plus what a
  // session can delete are not expected; the bound only stops a runaway loop.
  for (std::int32_t pointer = 1; seen < live && pointer <= 4 * live + 100000; ++pointer) {
    // Pointers start at 1 and may have gaps. With 10 live records the search stops at the tenth
    // one read, or at pointer 100040 at the latest; with none it never starts.
    const files::Status got = file.get(pointer);
    if (got.code() == data::kRecordNotFound) continue;
    if (!got.ok()) {
      // An unreadable record is not counted as seen, so the search runs on to its bound and the
      // totals below disagree too: one bad record among 10 yields this entry and "10 records
      // counted, 9 read".
      problems->push_back(file.declaration().name + ": record " + std::to_string(pointer) +
                          " unreadable, code " + std::to_string(got.code()));
      continue;
    }
    ++seen;
    if (out != nullptr) {
      RawRecord raw;
      // The next get reuses the file's buffers, so the bytes are copied out now. The arrays have
      // the inventory's lengths, which is why the site file is read with a null `out`.
      std::copy(file.record().begin(), file.record().end(), raw.bytes.begin());
      std::copy(file.memo().begin(), file.memo().end(), raw.memo.begin());
      (*out)[pointer] = raw;
    }
  }
  if (seen != live) {
    problems->push_back(file.declaration().name + ": " + std::to_string(live) +
                        " records counted, " + std::to_string(seen) + " read");
  }
}

}  // namespace

Audit audit_files(bool rebuild, files::FileSystem* fs) {
  Audit audit;
  files::FileOptions options;
  options.file_system = fs;
  {
    files::KeyedFile inventory(records::inventory_declaration(), options);
    audit.inventory_open = open_for_audit(inventory, rebuild, &audit.problems);
    // If the file did not open, the counts stay 0 and the reason is already in `problems`.
    if (inventory.is_open()) {
      if (const files::Status checked = inventory.check(&audit.problems); !checked.ok()) {
        audit.problems.push_back("ZENTORY.DAT: check gave code " + std::to_string(checked.code()));
      }
      // The manager's own count, taken before reading; `records` holds what could really be read.
      audit.items = inventory.records();
      read_all(inventory, &audit.problems, &audit.records);
      (void)inventory.close();
    }
  }
  {
    files::KeyedFile site(records::site_declaration(), options);
    audit.site_open = open_for_audit(site, rebuild, &audit.problems);
    if (site.is_open()) {
      if (const files::Status checked = site.check(&audit.problems); !checked.ok()) {
        audit.problems.push_back("SITEINFO.DAT: check gave code " + std::to_string(checked.code()));
      }
      audit.site_records = site.records();
      // Both 0 and 2 records are problems here, yet the reading below still takes place.
      if (audit.site_records != 1) {
        audit.problems.push_back("SITEINFO.DAT holds " + std::to_string(audit.site_records) +
                                 " records");
      }
      read_all(site, &audit.problems, nullptr);
      (void)site.close();
    }
  }
  return audit;
}

// The map is ordered by record pointer, so the numbers are sorted afterwards. Duplicates stay:
// items 7, 3, 3 at pointers 1 to 3 give 3, 3, 7.
std::vector<int> items_of(const Audit& audit) {
  std::vector<int> items;
  for (const auto& [pointer, raw] : audit.records) {
    records::InventoryRecord r;
    records::decode(raw.bytes, raw.memo, r);
    items.push_back(r.ITEM);
  }
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace zentory::hardening
