// Fuzz target: a CSV file as --import reads it. The bytes are read as CSV records; the
// first names the columns (those of the inventory format, in any case, as the import
// matches them) and every later record's values are read into an item by their
// columns. A value taken must come back exactly: written as the export writes it and
// read again, it gives the same item, byte for byte of its record, notes and terms.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "data/ascii_case.h"
#include "data/conversions.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_formats.h"
#include "tools/exchange/csv_reader.h"

using namespace zentory;
using namespace zentory::tools::exchange;

namespace {

std::vector<std::uint8_t> bytes_of(const records::InventoryRecord& item) {
  std::vector<std::uint8_t> bytes(records::kInventoryRecordLength + records::kMemoLength +
                                  records::kTermsLength);
  const std::span<std::uint8_t> all(bytes);
  records::encode(item, all.first(records::kInventoryRecordLength),
                  all.subspan(records::kInventoryRecordLength, records::kMemoLength),
                  all.last(records::kTermsLength));
  return bytes;
}

const Column* column_named(const std::string& name) {
  const std::string wanted = data::ascii_lower(data::trim(name));
  for (const Column& column : inventory_format().columns)
    if (data::ascii_lower(data::trim(column.header)) == wanted) return &column;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CsvReader reader(in);
  CsvRecord record;
  if (!reader.next(&record)) return 0;
  std::vector<const Column*> columns;
  for (const CsvField& field : record.fields) columns.push_back(column_named(field.text));
  const records::SiteRecord site;
  while (reader.next(&record)) {
    records::InventoryRecord item;
    records::clear_record(item, records::ClearTo::kBlank);
    std::vector<const Column*> taken;
    for (std::size_t i = 0; i < record.fields.size() && i < columns.size(); ++i) {
      if (columns[i] == nullptr) continue;
      std::string problem;
      if (columns[i]->read(record.fields[i].text, &item, &problem)) {
        taken.push_back(columns[i]);
      } else if (problem.empty()) {
        std::abort();  // a refusal always says why
      }
    }
    // Each column taken, written and read back into a copy, leaves the item as it was.
    const std::vector<std::uint8_t> before = bytes_of(item);
    records::InventoryRecord again = item;
    for (const Column* column : taken) {
      std::string warning, problem;
      const std::string text = column->write(ExportRow{item, site}, &warning);
      if (!warning.empty() || !column->read(text, &again, &problem)) std::abort();
    }
    if (bytes_of(again) != before) std::abort();
  }
  return 0;
}
