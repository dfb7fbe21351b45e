// The print blocks of the listings and the values the listing procedure assigns to them.
// Internal to the listings.
#pragma once

#include <string>
#include <string_view>

#include "records/inventory_record.h"
#include "reports/report_model.h"

namespace zentory::reports::listing {

// Body lines on a page of a listing (the 10 header lines come on top).
inline constexpr int kPageLength = 49;

// The per-listing text of the page header: line 1 ends with "Page:" in column 75; line 2
// may be empty.
struct Titles {
  std::string_view line_1;
  int column_1;
  std::string_view line_2;
  int column_2;
};

enum HeaderSlot { kAddressLine3, kAddressLine4, kAsOfDate };
enum DetailSlot {
  kProductLine,
  kPublisherLine,
  kLicenceLine,
  kRegistrantLine,
  kPurchasedDate,
  kUpgradedDate,
  kDisposedDate
};
enum NoteSlot { kNoteText };

// The 10-line page header: the site's company and first address line and the page
// number are bound (refreshed on every page); the address lines 3 and 4 and the date are
// assigned.
Block header(const Titles& titles);
// One item, 6 lines: item number, serial number, acquisition date and note line 1 bound
// to the inventory buffer; the rest assigned by assign_detail().
Block detail();
// One further note line, assigned.
Block note_line();
// The row of periods between items.
Block dotted_line();

// The header's assigned values from the site record and today's date.
void assign_header(Block& header, const records::SiteRecord& site, std::int32_t today);
// The detail block's assigned values from an item; `site` names the registrant when the
// item names none.
void assign_detail(Block& detail, const records::InventoryRecord& item,
                   const records::SiteRecord& site);

// "City, ST    ZIP" from the site record.
std::string city_line(const records::SiteRecord& site);
// The last note line to print: 3 or 2 when that line is not blank, otherwise 1.
int last_note_line(const records::InventoryRecord& item);

}  // namespace zentory::reports::listing
