// The listing blocks as layout tables: line, column, width, content (columns from 1).
#include "reports/listings_layout.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "data/conversions.h"
#include "data/picture.h"
#include "records/files.h"
#include "records/globals.h"

namespace zentory::reports::listing {
namespace {

namespace pictures = data::pictures;
using records::SIT;
using records::ZEN;

const std::string kRule(78, '-');
constexpr std::string_view kColumnHeadings =
    "Item No  Product Name & Version                       Serial No     Acquired";

}  // namespace

Block header(const Titles& titles) {
  std::vector<Item> items = {
      {1, 1, 36, bound(SIT.COMPANY)},
      {1, titles.column_1, 0, literal(titles.line_1)},
      {1, 77, 3, bound(RPT_PAGE, pictures::small_count())},
      {2, 1, 36, bound(SIT.ADDRESS_1)},
      {3, 1, 43, assigned(kAddressLine3)},
      {4, 1, 43, assigned(kAddressLine4)},
      {6, 1, 44, literal("Listing of Software Items In Inventory As Of")},
      {6, 46, 21, assigned(kAsOfDate, pictures::long_date())},
      {8, 1, 78, literal(kRule)},
      {9, 1, 76, literal(kColumnHeadings)},
      {10, 1, 78, literal(kRule)},
  };
  if (!titles.line_2.empty()) items.push_back({2, titles.column_2, 0, literal(titles.line_2)});
  return Block(10, std::move(items));
}

Block detail() {
  return Block(6, {
                      {1, 2, 4, bound(ZEN.ITEM, pictures::item_number())},
                      {1, 10, 40, assigned(kProductLine)},
                      {1, 53, 15, bound(ZEN.SERIAL)},
                      {1, 70, 8, bound(ZEN.ACQUIRED, pictures::short_date_blank())},
                      {2, 10, 41, assigned(kPublisherLine)},
                      {2, 53, 16, assigned(kLicenceLine)},
                      {3, 10, 44, assigned(kRegistrantLine)},
                      {4, 10, 16, literal("Date Purchased: ")},
                      {4, 26, 8, assigned(kPurchasedDate, pictures::short_date_blank())},
                      {4, 35, 14, literal("Last Upgrade: ")},
                      {4, 49, 8, assigned(kUpgradedDate, pictures::short_date_blank())},
                      {4, 58, 10, literal("Disposed: ")},
                      {4, 68, 8, assigned(kDisposedDate, pictures::short_date_blank())},
                      {6, 10, 70, bound_view([] { return ZEN.comment_line(1); })},
                  });
}

Block note_line() {
  return Block(1, {{1, 10, 70, assigned(kNoteText)}});
}

Block dotted_line() {
  // The row never changes: laid out once, never copied again.
  return Block(1, {{1, 3, 76, literal(records::DOTTED_LINE.view())}});
}

// Both branches fill both slots, because the block's image keeps its old text until a slot is
// assigned again.
void assign_header(Block& header, const records::SiteRecord& site, std::int32_t today) {
  if (!site.ADDRESS_2.blank()) {
    header.assign(kAddressLine3, site.ADDRESS_2.view());
    header.assign(kAddressLine4, city_line(site));
  } else {
    header.assign(kAddressLine3, city_line(site));
    header.assign(kAddressLine4, "");
  }
  header.assign(kAsOfDate, static_cast<double>(today));
}

void assign_detail(Block& detail, const records::InventoryRecord& item,
                   const records::SiteRecord& site) {
  // Pieces go straight into the block's image: nothing is joined on the way.
  detail.assign(kProductLine, {item.PRODUCT.trimmed(), "  Ver:", item.VERSION.view()});
  // Text past the slot's 40 columns is cut from the right, so a long product name costs the
  // version its last characters.
  detail.assign(kPublisherLine, {"Publisher: ", item.PUB.view()});
  char users[4];
  // to_chars writes no terminating null, so the length of the number comes from the returned end.
  const auto [end, ignored] = std::to_chars(users, users + sizeof users, item.NUM_USERS);
  detail.assign(kLicenceLine,
                {std::string_view(users, static_cast<std::size_t>(end - users)), "User License"});
  detail.assign(kRegistrantLine, {"Registered To: ",
                                  item.REG_TO.blank() ? site.COMPANY.view() : item.REG_TO.view()});
  // Dates go in as numbers: the block formats them through the slot's picture and skips the work
  // when the value is the one already shown.
  detail.assign(kPurchasedDate, static_cast<double>(item.ACQUIRED));
  detail.assign(kUpgradedDate, static_cast<double>(item.UPGRADED));
  detail.assign(kDisposedDate, static_cast<double>(item.DISPOSED));
}

// Gives, for example, "Salem, OR    97301". The comma and the four blanks are there even when a
// field is blank.
std::string city_line(const records::SiteRecord& site) {
  return std::string(site.CITY.trimmed()) + ", " + std::string(site.STATE.trimmed()) + "    " +
         site.ZIP.str();
}

namespace {

// True when `line` holds anything but blanks: eight bytes at a time, as the note lines
// of most items are empty.
bool holds_text(std::string_view line) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    // Copying with memcpy avoids an unaligned read, as a note line may start at any address.
    std::memcpy(&word, line.data() + i, sizeof word);
    if (word != kBlanks) return true;
  }
  // The bytes left after the last full eight: a line of 70 has 64 checked above and 6 here.
  for (; i < line.size(); ++i) {
    if (line[i] != ' ') return true;
  }
  return false;
}

}  // namespace

int last_note_line(const records::InventoryRecord& item) {
  for (int line = records::kMemoLines; line >= 2; --line) {
    if (holds_text(item.comment_line(line))) return line;
  }
  return 1;
}

}  // namespace zentory::reports::listing
