// The two CSV formats of the inventory, each a table of columns: the inventory's own
// (one column per field of the record, in the record's order, then the notes; written
// by --export and read by --import) and the licence import format of a web asset
// manager (written by --export-licences).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/inventory_record.h"

namespace zentory::tools::exchange {

// What one row of an export is made from: the item and the site it belongs to.
struct ExportRow {
  const records::InventoryRecord& item;
  const records::SiteRecord& site;
};

struct Column {
  std::string_view header;
  // The value's text (UTF-8). A stored value with no exact form is written empty and
  // `warning` receives why, in words.
  std::string (*write)(const ExportRow& row, std::string* warning);
  // Stores the value of an imported file (UTF-8, as read) into the item; false with the
  // problem in words. nullptr: the format is never read back.
  bool (*read)(std::string_view text, records::InventoryRecord* item, std::string* problem);
};

struct CsvFormat {
  std::span<const Column> columns;
  bool uses_site;  // whether the site record is read for it
};

const CsvFormat& inventory_format();
const CsvFormat& licence_format();

// The column of the inventory format that every item must fill.
inline constexpr std::string_view kRequiredColumn = "Product Name";

// A date as both formats write it, YYYY-MM-DD, empty for none; a day number that is no
// date of the calendar is written empty and `warning` says so.
std::string date_column_text(std::int32_t day, std::string* warning);

// The note lines without trailing blanks, joined by line feeds, trailing empty lines
// left out: the form both formats give the notes.
std::string notes_text(const records::InventoryRecord& item);

}  // namespace zentory::tools::exchange
