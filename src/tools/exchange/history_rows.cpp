// The rows of a history entry:
//   1. Decode the entry's record images (before and after the change) with the records
//      codec, with their licence terms where the entry holds them (none otherwise); the
//      memo was kept without its trailing blanks, which decode pads back.
//   2. Write every column of the inventory's export format for each image.
//   3. A change gives the columns whose texts differ, old and new; an add, a restore
//      and a delete give the columns that are not empty, on their one side.

#include "tools/exchange/history_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "data/conversions.h"
#include "records/inventory_record.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_formats.h"
#include "tools/exchange/csv_writer.h"

namespace zentory::tools::exchange {
namespace {

std::string_view action_word(files::HistoryAction action) {
  switch (action) {
    case files::HistoryAction::kAdd:
      return "add";
    case files::HistoryAction::kChange:
      return "change";
    case files::HistoryAction::kDelete:
      return "delete";
    case files::HistoryAction::kRestore:
      return "restore";
  }
  return "change";
}

// The item an image holds, or nothing when the image is not an inventory record.
std::optional<records::InventoryRecord> item_of(std::span<const std::uint8_t> record,
                                                std::span<const std::uint8_t> memo,
                                                std::span<const std::uint8_t> terms = {}) {
  if (record.size() != static_cast<std::size_t>(records::kInventoryRecordLength))
    return std::nullopt;
  records::InventoryRecord item;
  records::decode(record, memo.first(std::min<std::size_t>(memo.size(), records::kMemoLength)),
                  item, terms.first(std::min<std::size_t>(terms.size(), records::kTermsLength)));
  return item;
}

// Every column's text of `item`, with what could not be written said in `warnings`.
std::vector<std::string> texts_of(const records::InventoryRecord& item,
                                  const files::HistoryEntry& entry,
                                  std::vector<std::string>* warnings) {
  const records::SiteRecord no_site;
  const ExportRow row{item, no_site};
  std::vector<std::string> texts;
  for (const Column& column : inventory_format().columns) {
    std::string warning;
    texts.push_back(column.write(row, &warning));
    if (!warning.empty())
      warnings->push_back("history entry " + std::to_string(entry.number) + ", item " +
                          data::integer_to_text(item.ITEM) + ", " + std::string(column.header) +
                          ": " + warning + "; written empty");
  }
  return texts;
}

}  // namespace

std::string local_time_text(std::int64_t time, std::int32_t utc_offset) {
  // Far beyond any clock's reach, but a time must not overflow on its way to a date.
  constexpr std::int64_t kFarthest = std::int64_t{1} << 52;
  // The local time read as if it were UTC gives its own date and clock.
  const std::time_t local =
      static_cast<std::time_t>(std::clamp(time, -kFarthest, kFarthest) + utc_offset);
  std::tm t{};
  if (gmtime_r(&local, &t) == nullptr) return {};
  const long long east = std::llabs(static_cast<long long>(utc_offset));
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld",
                static_cast<long long>(t.tm_year) + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, utc_offset < 0 ? '-' : '+', east / 3600, east / 60 % 60);
  return text;
}

std::int16_t history_item_number(const files::HistoryEntry& entry) {
  const bool deleted = entry.action == files::HistoryAction::kDelete;
  const auto item = deleted ? item_of(entry.old_record, entry.old_memo)
                            : item_of(entry.new_record, entry.new_memo);
  return item ? item->ITEM : 0;
}

std::vector<HistoryRow> history_rows(const files::HistoryEntry& entry,
                                     std::vector<std::string>* warnings) {
  const bool has_old = entry.action == files::HistoryAction::kChange ||
                       entry.action == files::HistoryAction::kDelete;
  const bool has_new = entry.action != files::HistoryAction::kDelete;
  const auto old_item =
      has_old ? item_of(entry.old_record, entry.old_memo, entry.old_side) : std::nullopt;
  const auto new_item =
      has_new ? item_of(entry.new_record, entry.new_memo, entry.new_side) : std::nullopt;
  if ((has_old && !old_item) || (has_new && !new_item)) {
    warnings->push_back("history entry " + std::to_string(entry.number) +
                        " holds no inventory record; left out");
    return {};
  }
  const std::vector<std::string> old_texts =
      old_item ? texts_of(*old_item, entry, warnings) : std::vector<std::string>();
  const std::vector<std::string> new_texts =
      new_item ? texts_of(*new_item, entry, warnings) : std::vector<std::string>();
  const std::string when = local_time_text(entry.time, entry.utc_offset);
  const std::string item_number = data::integer_to_text(new_item ? new_item->ITEM : old_item->ITEM);
  const std::span<const Column> columns = inventory_format().columns;
  std::vector<HistoryRow> rows;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string none;
    const std::string& old_text = old_item ? old_texts[c] : none;
    const std::string& new_text = new_item ? new_texts[c] : none;
    // A change names the fields that differ; the other actions have one side empty, so
    // the same test leaves out exactly their empty fields.
    if (old_text == new_text) continue;
    rows.push_back({when, std::string(entry.user), item_number,
                    std::string(action_word(entry.action)), std::string(columns[c].header),
                    old_text, new_text});
  }
  return rows;
}

void append_history_csv(std::string& csv, std::span<const HistoryRow> rows, bool spreadsheet_safe) {
  std::array<std::string, kHistoryColumns> cells;
  for (const HistoryRow& row : rows) {
    cells = row;
    if (spreadsheet_safe)
      for (std::string& cell : cells) guard_formula(cell);
    append_csv_row(csv, cells);
  }
}

}  // namespace zentory::tools::exchange
