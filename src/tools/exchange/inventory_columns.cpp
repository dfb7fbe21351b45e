// The inventory's own CSV format: every field of the record under the label the item
// form gives it, in the record's order, then the notes, then the item's licence terms
// under the labels of the Licence Terms window. A file written before the terms had
// columns reads as items without terms.
//
// The item number is written so that the file reads on its own; an import gives every
// row the next free number instead, so its column is read but not used.

#include <cstdio>
#include <type_traits>
#include <vector>

#include "data/conversions.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_formats.h"
#include "tools/exchange/csv_values.h"
#include "tools/exchange/exchanged_text.h"

namespace zentory::tools::exchange {
namespace {

using records::InventoryRecord;

// The highest extension the item form's four-digit picture shows.
constexpr std::int64_t kHighestExtension = 9999;
// The item form refuses more users than this.
constexpr std::int64_t kMostUsers = 254;
// The Licence Terms window's three-digit pictures hold the term and the seats.
constexpr std::int64_t kHighestTermsNumber = 999;

std::string number_shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

template <auto Member>
std::string write_text(const ExportRow& row, std::string*) {
  return stored_to_utf8((row.item.*Member).trimmed());
}

// A text field: the characters of code page 437, as many as the field is wide (the
// blanks that pad it do not count).
template <auto Member>
bool read_text(std::string_view text, InventoryRecord* item, std::string* problem) {
  auto& field = item->*Member;
  std::string stored;
  if (!utf8_to_stored(text, &stored, problem)) return false;
  const std::string_view value = data::trim_trailing(stored);
  if (value.size() > field.size()) {
    *problem = "is " + std::to_string(value.size()) + " characters long; the field holds " +
               std::to_string(field.size());
    return false;
  }
  field.assign(value);
  return true;
}

std::string write_item(const ExportRow& row, std::string*) {
  return data::integer_to_text(row.item.ITEM);
}
bool ignore_item(std::string_view, InventoryRecord*, std::string*) {
  return true;
}

template <auto Member>
std::string write_whole(const ExportRow& row, std::string*) {
  return data::integer_to_text(row.item.*Member);
}
template <auto Member>
std::string write_whole_blank_zero(const ExportRow& row, std::string*) {
  return row.item.*Member == 0 ? std::string() : data::integer_to_text(row.item.*Member);
}
template <auto Member, std::int64_t kHighest>
bool read_whole_field(std::string_view text, InventoryRecord* item, std::string* problem) {
  std::int64_t value = 0;
  if (!read_whole(text, 0, kHighest, &value, problem)) return false;
  item->*Member = static_cast<std::remove_reference_t<decltype(item->*Member)>>(value);
  return true;
}

std::string write_phone(const ExportRow& row, std::string* warning) {
  const auto text = telephone_text(row.item.PUB_PHONE);
  if (text) return *text;
  *warning = "holds " + number_shown(row.item.PUB_PHONE) + ", which is no telephone number";
  return std::string();
}
bool read_phone(std::string_view text, InventoryRecord* item, std::string* problem) {
  return read_telephone(text, &item->PUB_PHONE, problem);
}

std::string write_cost(const ExportRow& row, std::string*) {
  return money_text(row.item.COST);
}
bool read_cost(std::string_view text, InventoryRecord* item, std::string* problem) {
  return read_money(text, &item->COST, problem);
}

template <auto Member>
std::string write_date(const ExportRow& row, std::string* warning) {
  return date_column_text(row.item.*Member, warning);
}
template <auto Member>
bool read_date(std::string_view text, InventoryRecord* item, std::string* problem) {
  return read_iso_date(text, &(item->*Member), problem);
}

// The licence terms: the expiry date as every date, the term and the seats as whole
// numbers that are empty when zero (a term of 0 is perpetual), the renewal cost as the
// cost.
template <auto Member>
std::string write_terms_date(const ExportRow& row, std::string* warning) {
  return date_column_text(row.item.TERMS.*Member, warning);
}
template <auto Member>
bool read_terms_date(std::string_view text, InventoryRecord* item, std::string* problem) {
  return read_iso_date(text, &(item->TERMS.*Member), problem);
}
template <auto Member>
std::string write_terms_whole(const ExportRow& row, std::string*) {
  const auto value = row.item.TERMS.*Member;
  return value == 0 ? std::string() : data::integer_to_text(value);
}
template <auto Member>
bool read_terms_whole(std::string_view text, InventoryRecord* item, std::string* problem) {
  std::int64_t value = 0;
  if (!read_whole(text, 0, kHighestTermsNumber, &value, problem)) return false;
  item->TERMS.*Member = static_cast<std::remove_reference_t<decltype(item->TERMS.*Member)>>(value);
  return true;
}
std::string write_renewal_cost(const ExportRow& row, std::string*) {
  return money_text(row.item.TERMS.RENEWAL_COST);
}
bool read_renewal_cost(std::string_view text, InventoryRecord* item, std::string* problem) {
  return read_money(text, &item->TERMS.RENEWAL_COST, problem);
}

std::string write_notes(const ExportRow& row, std::string*) {
  return notes_text(row.item);
}

// Up to three lines of up to 70 characters, split at line breaks of any kind.
bool read_notes(std::string_view text, InventoryRecord* item, std::string* problem) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  while (lines.size() > 1 && data::trim_trailing(lines.back()).empty()) lines.pop_back();
  if (lines.size() > static_cast<std::size_t>(records::kMemoLines)) {
    *problem = "has " + std::to_string(lines.size()) + " lines; the notes hold 3";
    return false;
  }
  std::string memo;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string stored;
    if (!utf8_to_stored(lines[n], &stored, problem)) {
      *problem = "line " + std::to_string(n + 1) + " " + *problem;
      return false;
    }
    const std::string_view line = data::trim_trailing(stored);
    if (line.size() > static_cast<std::size_t>(records::kMemoLineLength)) {
      *problem = "line " + std::to_string(n + 1) + " is " + std::to_string(line.size()) +
                 " characters long; a line of the notes holds 70";
      return false;
    }
    memo += data::text_to_text(line, records::kMemoLineLength);
  }
  item->COMMENTS.assign(memo);
  return true;
}

constexpr Column kColumns[] = {
    {"Item Number", write_item, ignore_item},
    {"Delete Flag", write_whole<&InventoryRecord::DELETE_IT>,
     read_whole_field<&InventoryRecord::DELETE_IT, 255>},
    {"Publisher", write_text<&InventoryRecord::PUB>, read_text<&InventoryRecord::PUB>},
    {"Publisher Phone", write_phone, read_phone},
    {"Extension", write_whole_blank_zero<&InventoryRecord::PUB_EXT>,
     read_whole_field<&InventoryRecord::PUB_EXT, kHighestExtension>},
    {"Number of Users", write_whole<&InventoryRecord::NUM_USERS>,
     read_whole_field<&InventoryRecord::NUM_USERS, kMostUsers>},
    {kRequiredColumn, write_text<&InventoryRecord::PRODUCT>, read_text<&InventoryRecord::PRODUCT>},
    {"Serial Number", write_text<&InventoryRecord::SERIAL>, read_text<&InventoryRecord::SERIAL>},
    {"Registered To", write_text<&InventoryRecord::REG_TO>, read_text<&InventoryRecord::REG_TO>},
    {"Cost", write_cost, read_cost},
    {"Date Purchased", write_date<&InventoryRecord::ACQUIRED>,
     read_date<&InventoryRecord::ACQUIRED>},
    {"Date of Last Upgrade", write_date<&InventoryRecord::UPGRADED>,
     read_date<&InventoryRecord::UPGRADED>},
    {"Sale or Disposal Date", write_date<&InventoryRecord::DISPOSED>,
     read_date<&InventoryRecord::DISPOSED>},
    {"Disposition", write_text<&InventoryRecord::DISPOSITION>,
     read_text<&InventoryRecord::DISPOSITION>},
    {"Version", write_text<&InventoryRecord::VERSION>, read_text<&InventoryRecord::VERSION>},
    {"Location Where Installed", write_text<&InventoryRecord::WHEREINS>,
     read_text<&InventoryRecord::WHEREINS>},
    {"Location of Original Disks or Tapes", write_text<&InventoryRecord::WHERESTO>,
     read_text<&InventoryRecord::WHERESTO>},
    {"Location of Documentation", write_text<&InventoryRecord::WHEREDOCS>,
     read_text<&InventoryRecord::WHEREDOCS>},
    {"Notes and Comments", write_notes, read_notes},
    {"Expires", write_terms_date<&records::LicenceTerms::EXPIRES>,
     read_terms_date<&records::LicenceTerms::EXPIRES>},
    {"Term Months", write_terms_whole<&records::LicenceTerms::TERM_MONTHS>,
     read_terms_whole<&records::LicenceTerms::TERM_MONTHS>},
    {"Renewal Cost", write_renewal_cost, read_renewal_cost},
    {"Seats In Use", write_terms_whole<&records::LicenceTerms::SEATS_IN_USE>,
     read_terms_whole<&records::LicenceTerms::SEATS_IN_USE>},
};

}  // namespace

std::string date_column_text(std::int32_t day, std::string* warning) {
  const auto text = iso_date_text(day);
  if (text) return *text;
  *warning = "holds day " + data::integer_to_text(day) + ", which is no date from 1801 to 2099";
  return std::string();
}

std::string notes_text(const records::InventoryRecord& item) {
  std::string lines[records::kMemoLines];
  int used = 0;
  for (int n = 1; n <= records::kMemoLines; ++n) {
    lines[n - 1] = stored_to_utf8(data::trim_trailing(item.comment_line(n)));
    if (!lines[n - 1].empty()) used = n;
  }
  std::string out;
  for (int n = 0; n < used; ++n) {
    if (n > 0) out.push_back('\n');
    out += lines[n];
  }
  return out;
}

const CsvFormat& inventory_format() {
  static constexpr CsvFormat kFormat{kColumns, false};
  return kFormat;
}

}  // namespace zentory::tools::exchange
