// The licence import format of a web asset manager, filled from the inventory:
//   Item name         product and version
//   serial number     serial number
//   Category          "Software"
//   manufacturer      publisher
//   purchase date     date purchased (YYYY-MM-DD)
//   purchase cost     cost
//   Licensed To Name  registered to
//   expiration date   the licence terms' expiry date (YYYY-MM-DD)
//   seats             number of users, at least 1
//   company           the site's company
//   notes             the note lines, then the three locations and the publisher's
//                     telephone, each on a line of its own when it is filled in
// Every other column stays empty. The header row is that format's published sample,
// byte for byte.

#include <algorithm>

#include "data/conversions.h"
#include "tools/exchange/csv_formats.h"
#include "tools/exchange/csv_values.h"
#include "tools/exchange/exchanged_text.h"

namespace zentory::tools::exchange {
namespace {

std::string empty(const ExportRow&, std::string*) {
  return std::string();
}

std::string item_name(const ExportRow& row) {
  std::string name = stored_to_utf8(data::trim(row.item.PRODUCT.view()));
  const std::string version = stored_to_utf8(data::trim(row.item.VERSION.view()));
  if (!version.empty()) name += (name.empty() ? "" : " ") + version;
  return name;
}

template <auto Member>
std::string text(const ExportRow& row, std::string*) {
  return stored_to_utf8((row.item.*Member).trimmed());
}

std::string category(const ExportRow&, std::string*) {
  return "Software";
}

std::string purchase_date(const ExportRow& row, std::string* warning) {
  return date_column_text(row.item.ACQUIRED, warning);
}

std::string expiration_date(const ExportRow& row, std::string* warning) {
  return date_column_text(row.item.TERMS.EXPIRES, warning);
}

std::string cost(const ExportRow& row, std::string*) {
  return money_text(row.item.COST);
}

std::string seats(const ExportRow& row, std::string*) {
  return data::integer_to_text(std::max<int>(1, row.item.NUM_USERS));
}

std::string company(const ExportRow& row, std::string*) {
  return stored_to_utf8(row.site.COMPANY.trimmed());
}

std::string notes(const ExportRow& row, std::string*) {
  const records::InventoryRecord& item = row.item;
  std::string out = notes_text(item);
  auto line = [&out](std::string_view label, std::string_view value) {
    if (value.empty()) return;
    if (!out.empty()) out.push_back('\n');
    out.append(label).append(value);
  };
  line("Installed at: ", stored_to_utf8(item.WHEREINS.trimmed()));
  line("Disks or tapes at: ", stored_to_utf8(item.WHERESTO.trimmed()));
  line("Documentation at: ", stored_to_utf8(item.WHEREDOCS.trimmed()));
  std::string phone = telephone_display(item.PUB_PHONE);
  if (!phone.empty() && item.PUB_EXT != 0) phone += " ext. " + data::integer_to_text(item.PUB_EXT);
  line("Publisher's telephone: ", phone);
  return out;
}

std::string item_name_column(const ExportRow& row, std::string*) {
  return item_name(row);
}

constexpr Column kColumns[] = {
    {"Full Name", empty, nullptr},
    {"Email", empty, nullptr},
    {"Username", empty, nullptr},
    {"Item name", item_name_column, nullptr},
    {"serial number", text<&records::InventoryRecord::SERIAL>, nullptr},
    {"Category", category, nullptr},
    {"manufacturer", text<&records::InventoryRecord::PUB>, nullptr},
    {"purchase date", purchase_date, nullptr},
    {"purchase cost", cost, nullptr},
    {"purchase order", empty, nullptr},
    {"order number", empty, nullptr},
    {"Licensed To Name", text<&records::InventoryRecord::REG_TO>, nullptr},
    {"Licensed to Email", empty, nullptr},
    {"expiration date", expiration_date, nullptr},
    {"maintained", empty, nullptr},
    {"reassignable", empty, nullptr},
    {"seats", seats, nullptr},
    {"company", company, nullptr},
    {"supplier", empty, nullptr},
    {"notes", notes, nullptr},
};

}  // namespace

const CsvFormat& licence_format() {
  static constexpr CsvFormat kFormat{kColumns, true};
  return kFormat;
}

}  // namespace zentory::tools::exchange
