/*
 * Gives each test a temporary directory of its own as the working directory, and the means to fill
 * it with data files, run a mode on them and look at the result. SetUp must come first: the keyed
 * files are opened by the names in their declarations, while the raw byte helpers go through dir_,
 * and both have to mean the same place. Inventories are written and closed through KeyedFile; the
 * byte helpers then alter the closed files behind its back to imitate damage, repeated numbers or
 * an older layout. Modes run inside the test process on string streams, and a forked child stands
 * in for a second running program.
 */
#include "tools_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "command_line/tool_modes.h"
#include "platform/files/bytes.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_reader.h"

namespace zentory::tools::testing {

using namespace zentory::command_line;

namespace {

// sample_item picks from these tables with n % 6, n % 7 and n % 5, so a change in a table's length
// needs the same change there.
const char* const kPublishers[] = {"WordPerfect Corp", "Lotus Development", "Borland",
                                   "Microsoft",        "Ashton-Tate",       "Symantec"};
const char* const kProducts[] = {"WordPerfect", "Lotus 1-2-3",      "Quattro Pro", "Excel",
                                 "dBASE IV",    "Norton Utilities", "Paradox"};
// The comma, the quotes and the byte above 0x7F give CSV export and import something to quote and
// convert. The space after \x82 ends the hex escape; a letter from a to f there would be read as
// part of it.
const char* const kPlaces[] = {"Accounting, 2nd floor", "Front Desk", "Lab \"B\"", "Server room",
                               "Caf\x82 annex"};  // 0x82 is e acute

}  // namespace

// Depends on n alone, so a test can build the expected item again instead of keeping it. The
// differing divisors leave different fields blank or zero from item to item. Item 3 gets
// "Microsoft", "Excel", serial "SN-23757" (3 * 7919), extension 0 and cost 411.03. n must not be
// negative, as it indexes the tables, and must fit the 16-bit ITEM.
records::InventoryRecord sample_item(int n) {
  records::InventoryRecord r;
  records::clear_record(r, records::ClearTo::kBlank);
  r.ITEM = static_cast<std::int16_t>(n);
  r.PUB = kPublishers[n % 6];
  r.PUB_PHONE = n % 4 == 0 ? 0 : 2125550000.0 + n;
  r.PUB_EXT = static_cast<std::int16_t>(n % 3 == 0 ? 0 : n % 9999);
  // The remainder is at most 254, so it fits the byte.
  r.NUM_USERS = static_cast<std::uint8_t>(n % 255);
  r.PRODUCT = kProducts[n % 7];
  r.SERIAL = "SN-" + std::to_string(n * 7919);
  r.REG_TO = n % 5 == 0 ? "" : "Dept. " + std::to_string(n % 13);
  r.COST = n % 6 == 0 ? 0 : (n * 137 % 100000) + (n % 100) / 100.0;
  r.ACQUIRED = n % 7 == 0 ? 0 : 70000 + n;
  r.UPGRADED = n % 2 == 0 ? 0 : 72687 + n;
  r.DISPOSED = n % 11 == 0 ? 72000 + n : 0;
  r.VERSION = std::to_string(n % 9) + "." + std::to_string(n % 4);
  r.WHEREINS = kPlaces[n % 5];
  r.WHERESTO = kPlaces[(n + 2) % 5];
  r.WHEREDOCS = n % 3 == 0 ? "" : "Shelf " + std::to_string(n % 40);
  // Starting from blanks makes offsets 70 and 140 exist, since replace throws when it starts past
  // the end. Item 1 gets all three texts, item 3 none.
  std::string memo(records::kMemoLength, ' ');
  if (n % 3 == 1) memo.replace(0, 22, "Site licence, renewed.");
  if (n % 4 == 1) memo.replace(70, 30, "Second line, \"quoted\", commas");
  if (n % 5 == 1) memo.replace(140, 9, "Last line");
  r.COMMENTS = memo;
  return r;
}

void ToolsTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zentory-tools-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, and dir_ is
  // taken only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

// Leaves the directory before deleting it, and ignores a failed removal so that cleaning up does
// not throw. A test may call TearDown and SetUp again midway to get a fresh directory.
void ToolsTest::TearDown() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// The arguments must not be empty, as the failure message reads the first. Words that name no mode
// are recorded as a failure and give status -1. The views point into the caller's strings, which
// outlive the call.
RunResult ToolsTest::run(const std::vector<std::string>& arguments, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  Console console{in, out, err};
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  RunResult result;
  const auto status = run_tool_mode(views, console);
  EXPECT_TRUE(status.has_value()) << arguments.front() << " is not a mode";
  result.status = status.value_or(-1);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// Items are added in the order given. Tests that later address a record by number rely on item n
// being in record n, so they pass the items from 1 upwards.
void ToolsTest::write_inventory(const std::vector<records::InventoryRecord>& items) {
  files::FileOptions options;
  options.durable = false;
  files::KeyedFile file(records::inventory_declaration(), options);
  ASSERT_TRUE(file.create().ok());
  for (const records::InventoryRecord& item : items) {
    records::encode(item, file.record(), file.memo(), file.side());
    const files::Status s = file.add();
    ASSERT_TRUE(s.ok()) << "adding item " << item.ITEM << ": " << s.code();
  }
  // Closed before returning, so that helpers working on raw bytes find finished files.
  ASSERT_TRUE(file.close().ok());
}

void ToolsTest::write_site(std::string_view company) {
  files::KeyedFile file(records::site_declaration());
  ASSERT_TRUE(file.create().ok());
  records::SiteRecord site;
  site.COMPANY = company;
  site.ADDRESS_1 = "1 Main Street";
  site.CITY = "Springfield";
  site.STATE = "IL";
  site.ZIP = "62701-0000";
  records::encode(site, file.record());
  ASSERT_TRUE(file.add().ok());
  ASSERT_TRUE(file.close().ok());
}

std::vector<records::InventoryRecord> ToolsTest::read_inventory() {
  std::vector<records::InventoryRecord> out;
  files::KeyedFile file(records::inventory_declaration());
  files::Status s = file.open();
  // Status 46 asks for the keys to be rebuilt, which build does; any other failure gives an empty
  // list and a failed expectation.
  if (s.code() == 46) s = file.build();
  EXPECT_TRUE(s.ok()) << "opening the inventory: " << s.code();
  if (!s.ok()) return out;
  // Goes by record number rather than through a key, so the items come in record order. Numbers
  // that cannot be read, such as those of deleted records, are skipped.
  for (std::int32_t n = 1; n <= file.last_record_number(); ++n) {
    if (!file.get(n).ok()) continue;
    records::InventoryRecord r;
    records::decode(file.record(), file.memo(), r, file.side());
    out.push_back(r);
  }
  EXPECT_TRUE(file.close().ok());
  return out;
}

// A missing file gives an empty string, just as an empty one does; use exists to tell them apart.
std::string ToolsTest::bytes_of(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ToolsTest::set_bytes(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

// Leaves any checksum as it was, unlike change_slot, so the damage can be noticed. The same call
// twice restores the file, and an offset past the end fails before anything is written.
void ToolsTest::flip_byte(const std::string& name, std::size_t offset, std::uint8_t mask) const {
  std::string bytes = bytes_of(name);
  ASSERT_LT(offset, bytes.size()) << name;
  bytes[offset] = static_cast<char>(bytes[offset] ^ static_cast<char>(mask));
  set_bytes(name, bytes);
}

// The slot's last four bytes are its checksum, computed again after the change so that the slot
// reads as sound with its new content. Whatever `change` puts in those four bytes is overwritten.
// The key files are not touched: setting bytes 5 and 6 of record 9 to 3 and 0 makes it item 3
// while the keys still say 9. The record must exist in the file.
void ToolsTest::change_slot(int record,
                            const std::function<void(std::uint8_t* slot)>& change) const {
  std::string bytes = bytes_of("ZENTORY.DAT");
  auto* slot = reinterpret_cast<std::uint8_t*>(bytes.data()) + slot_offset(record);
  change(slot);
  files::store_u32(slot + kSlotLength - 4, files::crc_of({slot, kSlotLength - 4}));
  set_bytes("ZENTORY.DAT", bytes);
}

// Turns layout 2 into layout 1 by dropping the four-byte checksum that ends each slot. With a
// length of 100 at offset 14, a slot takes 5 + 100 + 4 = 109 bytes now and 105 afterwards, so the
// second slot moves from 621 to 617. A file already converted fails the check on its layout
// number.
void ToolsTest::to_earlier_layout(const std::string& name) const {
  const std::string bytes = bytes_of(name);
  auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ASSERT_EQ(files::load_u16(header + 8), 2) << name;
  const std::size_t stored = 5 + files::load_u16(header + 14) + 4;
  const std::size_t slots = files::load_u32(header + 472);
  std::string old = bytes.substr(0, 512);
  auto* h = reinterpret_cast<std::uint8_t*>(old.data());
  files::store_u16(h + 8, 1);
  // The header checksum covers the 448 bytes before it, including the layout number, so it has to
  // be computed after that is set.
  files::store_u32(h + 448, files::crc_of({h, 448}));
  for (std::size_t n = 0; n < slots; ++n) old += bytes.substr(512 + n * stored, stored - 4);
  set_bytes(name, old);
}

// Follows links, so a symbolic link that leads nowhere counts as absent.
bool ToolsTest::exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

// The number is a hash of the file's bytes, not its size. It is meant for comparing two snapshots
// within one run; permissions are not part of it.
std::map<std::string, std::size_t> ToolsTest::contents() const {
  std::map<std::string, std::size_t> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    out[name] = std::hash<std::string>{}(bytes_of(name));
  }
  return out;
}

// The child opens the inventory and keeps it open until told to go. It reports over ready_ whether
// the open worked, and the parent waits for that byte, so once the constructor returns with
// holding_ set the files really are held. The inventory must already be in the working directory.
OtherInstance::OtherInstance() {
  if (pipe(ready_) != 0 || pipe(release_) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    files::KeyedFile file(records::inventory_declaration());
    const bool opened = file.open().ok();
    char c = opened ? 'y' : 'n';
    (void)!write(ready_[1], &c, 1);
    (void)!read(release_[0], &c, 1);
    // _exit skips the destructors and the test framework's exit work, which belong to the parent.
    _exit(opened ? 0 : 1);
  }
  char c = 0;
  holding_ = child_ > 0 && read(ready_[0], &c, 1) == 1 && c == 'y';
}

// The byte is what lets the child go: it inherited its own copy of the pipe's writing end, so
// closing the parent's would not end its read. Waiting for it ensures that the files are released
// before the next step of the test.
OtherInstance::~OtherInstance() {
  if (child_ > 0) {
    const char c = 'x';
    (void)!write(release_[1], &c, 1);
    int status = 0;
    waitpid(child_, &status, 0);
  }
  for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
    if (fd >= 0) close(fd);
}

// Includes the heading row when the text has one. A malformed record fails the expectation but is
// still returned, so the row count stays true to the reader.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
  std::istringstream in(csv);
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  std::vector<std::vector<std::string>> rows;
  while (reader.next(&record)) {
    EXPECT_EQ(record.malformed, "") << "line " << record.line;
    std::vector<std::string> row;
    for (const exchange::CsvField& f : record.fields) row.push_back(f.text);
    rows.push_back(row);
  }
  return rows;
}

// Goes on after a difference, so one run reports each field that is wrong. COST is compared
// exactly, with no tolerance. A field newly added to the record must be added here too, or a loss
// in it goes unnoticed.
void expect_same_item(const records::InventoryRecord& want, const records::InventoryRecord& got,
                      const std::string& context) {
  EXPECT_EQ(got.ITEM, want.ITEM) << context;
  EXPECT_EQ(got.DELETE_IT, want.DELETE_IT) << context;
  EXPECT_EQ(got.PUB.str(), want.PUB.str()) << context;
  EXPECT_EQ(got.PUB_PHONE, want.PUB_PHONE) << context;
  EXPECT_EQ(got.PUB_EXT, want.PUB_EXT) << context;
  EXPECT_EQ(got.NUM_USERS, want.NUM_USERS) << context;
  EXPECT_EQ(got.PRODUCT.str(), want.PRODUCT.str()) << context;
  EXPECT_EQ(got.SERIAL.str(), want.SERIAL.str()) << context;
  EXPECT_EQ(got.REG_TO.str(), want.REG_TO.str()) << context;
  EXPECT_EQ(got.COST, want.COST) << context;
  EXPECT_EQ(got.ACQUIRED, want.ACQUIRED) << context;
  EXPECT_EQ(got.UPGRADED, want.UPGRADED) << context;
  EXPECT_EQ(got.DISPOSED, want.DISPOSED) << context;
  EXPECT_EQ(got.DISPOSITION.str(), want.DISPOSITION.str()) << context;
  EXPECT_EQ(got.VERSION.str(), want.VERSION.str()) << context;
  EXPECT_EQ(got.WHEREINS.str(), want.WHEREINS.str()) << context;
  EXPECT_EQ(got.WHERESTO.str(), want.WHERESTO.str()) << context;
  EXPECT_EQ(got.WHEREDOCS.str(), want.WHEREDOCS.str()) << context;
  EXPECT_EQ(got.COMMENTS.str(), want.COMMENTS.str()) << context;
  EXPECT_EQ(got.TERMS.EXPIRES, want.TERMS.EXPIRES) << context;
  EXPECT_EQ(got.TERMS.TERM_MONTHS, want.TERMS.TERM_MONTHS) << context;
  EXPECT_EQ(got.TERMS.RENEWAL_COST, want.TERMS.RENEWAL_COST) << context;
  EXPECT_EQ(got.TERMS.SEATS_IN_USE, want.TERMS.SEATS_IN_USE) << context;
}

}  // namespace zentory::tools::testing
