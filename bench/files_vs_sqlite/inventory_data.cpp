/*
 * Makes the inventory records and the random search and change values that drive the benchmark. An
 * item is computed from its number alone: the number seeds a private stream, and the fields take
 * their values from it in a fixed order. The two random helpers draw instead from a generator the
 * caller owns, so callers that use the same seed and the same order of calls get the same
 * sequence. Nothing here keeps state between calls.
 */
#include "inventory_data.h"

#include <array>

namespace zentory::bench {
namespace {

// Entries are chosen by position, so reordering or resizing this list changes the generated
// inventory. The declared size must match the number of names: a missing one would be a null
// pointer, which pick() would turn into a std::string.
constexpr std::array<const char*, 40> kProducts = {"Lotus 1-2-3",
                                                   "WordPerfect",
                                                   "dBASE IV",
                                                   "Norton Utilities",
                                                   "Quattro Pro",
                                                   "PC Tools Deluxe",
                                                   "Harvard Graphics",
                                                   "ProComm Plus",
                                                   "Microsoft Word",
                                                   "Microsoft Excel",
                                                   "Paradox",
                                                   "Ventura Publisher",
                                                   "PageMaker",
                                                   "AutoCAD",
                                                   "Turbo Pascal",
                                                   "Turbo C++",
                                                   "Microsoft Windows",
                                                   "MS-DOS",
                                                   "Novell NetWare",
                                                   "Carbon Copy",
                                                   "pcAnywhere",
                                                   "Q&A",
                                                   "Framework III",
                                                   "Symphony",
                                                   "Borland C++",
                                                   "Clipper",
                                                   "FoxPro",
                                                   "R:BASE",
                                                   "Lotus Notes",
                                                   "cc:Mail",
                                                   "Stacker",
                                                   "QEMM-386",
                                                   "XTree Gold",
                                                   "Central Point Backup",
                                                   "Fastback Plus",
                                                   "Word for Windows",
                                                   "Ami Pro",
                                                   "CorelDRAW",
                                                   "Quicken",
                                                   "Peachtree Accounting"};
// Drawn independently of the product, so an item may pair a product with a publisher that never
// sold it.
constexpr std::array<const char*, 24> kPublishers = {"Lotus Development",
                                                     "WordPerfect Corp.",
                                                     "Ashton-Tate",
                                                     "Symantec",
                                                     "Borland International",
                                                     "Central Point Software",
                                                     "Software Publishing",
                                                     "Datastorm Technologies",
                                                     "Microsoft",
                                                     "Aldus",
                                                     "Autodesk",
                                                     "Novell",
                                                     "Microcom",
                                                     "Nantucket",
                                                     "Fox Software",
                                                     "Microrim",
                                                     "Stac Electronics",
                                                     "Quarterdeck",
                                                     "XTree Company",
                                                     "Fifth Generation Systems",
                                                     "Corel",
                                                     "Intuit",
                                                     "Peachtree Software",
                                                     "Samna"};
// "Accounting" and "Engineering Lab" appear in two letter cases, which gives the case-insensitive
// keys equal values with different spelling. The longest entry has 18 characters and fits the 30
// bytes that the keyed-file side copies when it changes a location.
constexpr std::array<const char*, 30> kLocations = {
    "Accounting",       "ACCOUNTING",      "Room 101",
    "Room 102",         "Room 204",        "Shipping Dock",
    "Reception",        "Engineering Lab", "engineering lab",
    "Server Room",      "Sales Floor",     "Vault",
    "Shelf A-1",        "Shelf A-2",       "Shelf B-1",
    "Cabinet 3",        "Cabinet 4",       "Marketing",
    "Payroll",          "Warehouse",       "Front Office",
    "Back Office",      "Training Room",   "Library",
    "Basement Storage", "Annex",           "President's Office",
    "IT Closet",        "Conference Room", "Mail Room"};
constexpr std::array<const char*, 8> kVersions = {"1.0", "2.01", "3.1", "4.0",
                                                  "5.1", "6.0a", "2.2", "10"};

// A small, fast generator (splitmix64): item n's fields come from a stream seeded by n,
// so the inventory is the same whatever is generated before it, and generating it costs
// little next to storing it.
class ItemStream {
 public:
  explicit ItemStream(std::uint64_t seed) : state_(seed) {}
  // The state advances by an odd constant, so it passes through all 2^64 values before repeating;
  // the shifts and multiplications then scramble it. The arithmetic relies on unsigned wraparound.
  std::uint64_t operator()() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// Returns an empty string about once in `blank_in` calls, otherwise a random entry; 50 leaves
// about 2% blank. Zero turns blanks off and skips that draw. A blank result uses one number of the
// stream and a filled one two, so changing a rate also changes the fields drawn afterwards.
template <std::size_t N>
std::string pick(const std::array<const char*, N>& list, ItemStream& rng, unsigned blank_in) {
  if (blank_in != 0 && rng() % blank_in == 0) return {};
  return list[rng() % N];
}

}  // namespace

Item item_number(std::int64_t n) {
  // The multiplication, which may wrap, spreads neighbouring item numbers over far-apart starting
  // states.
  ItemStream rng(static_cast<std::uint64_t>(n) * 0x2545F4914F6CDD1DULL + 20240601);
  Item item;
  item.number = static_cast<std::int32_t>(n);
  // From here on the order of the statements is part of the data: moving, adding or dropping a
  // draw changes the fields after it.
  item.product = pick(kProducts, rng, 50);
  item.pub = pick(kPublishers, rng, 20);
  item.version = kVersions[rng() % kVersions.size()];
  // At most ten characters, since the number has up to eight digits and no leading zeros. Serials
  // can repeat; only the item number is unique.
  item.serial = "SN" + std::to_string(rng() % 100000000);
  item.reg_to = rng() % 3 == 0 ? "MIS Department" : "J. Smith";
  item.whereins = pick(kLocations, rng, 15);
  item.wheresto = pick(kLocations, rng, 10);
  item.wheredocs = pick(kLocations, rng, 5);
  item.phone = 8005550000.0 + static_cast<double>(rng() % 10000);
  item.ext = static_cast<std::int16_t>(rng() % 1000);
  // The result is 1 to 50, never zero, and fits the 8-bit field.
  item.users = static_cast<std::uint8_t>(1 + rng() % 50);
  // Whole cents from 0.00 to 999.99: a draw of 12345 gives 123.45.
  item.cost = static_cast<double>(rng() % 100000) / 100.0;
  item.acquired = 69000 + static_cast<std::int32_t>(rng() % 5000);
  // Half the items have no upgrade, stored as 0; the others get a value 100 above `acquired`,
  // which must therefore be set first.
  item.upgraded = rng() % 2 == 0 ? 0 : item.acquired + 100;
  if (rng() % 3 == 0) {
    item.memo = "Licence kept in the binder for " + item.product + "; renew with " + item.pub +
                ". Call the reseller before the upgrade.";
    // With the present lists the text reaches at most 127 characters, so the limit only takes
    // effect if much longer names are added.
    item.memo.resize(std::min<std::size_t>(item.memo.size(), 210));
  }
  return item;
}

// Uses one number of the generator. Taking the remainder, rather than a standard distribution,
// gives the same choice with every standard library.
std::string random_location(std::mt19937_64& rng) {
  return kLocations[rng() % kLocations.size()];
}

std::string random_product_prefix(std::mt19937_64& rng) {
  const std::string product = kProducts[rng() % kProducts.size()];
  // The length is 1 to 6, or less for a shorter name, so the prefix is never empty. For "Paradox"
  // a draw of 8 gives 1 + 8 % 6 = 3 characters, "Par"; "Q&A" gives at most 3.
  return product.substr(0, 1 + rng() % std::min<std::size_t>(product.size(), 6));
}

}  // namespace zentory::bench
