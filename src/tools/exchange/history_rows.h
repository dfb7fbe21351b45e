// What one entry of the inventory's history says, as rows of the CSV that --history
// writes: one row per field, named and written as --export names and writes it. The
// entry holds the record images; the field texts are made from them here, so that the
// history reads in the same forms as an export of the item.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/history.h"

namespace zentory::tools::exchange {

// When, User, Item Number, Action, Field, Old Value, New Value.
inline constexpr std::size_t kHistoryColumns = 7;
using HistoryRow = std::array<std::string, kHistoryColumns>;
inline constexpr std::array<std::string_view, kHistoryColumns> kHistoryHeader = {
    "When", "User", "Item Number", "Action", "Field", "Old Value", "New Value"};

// The local time of `time` at `utc_offset` seconds east of UTC, ISO 8601 to the second
// with its offset: "2026-12-30T14:05:09+01:00".
std::string local_time_text(std::int64_t time, std::int32_t utc_offset);

// The item number the entry is of: the one its record holds (after the change, or
// before a delete); 0 when the entry holds no inventory record.
std::int16_t history_item_number(const files::HistoryEntry& entry);

// The entry's rows, in the export's column order: for a change one per field whose
// text differs, for an add, a restore and a delete one per field that is not empty
// (the old value empty for an add and a restore, the new one for a delete). A value
// with no exact form is written empty and `warnings` receives a line saying which and
// why; an entry whose record images are not inventory records gives no rows and a
// warning.
std::vector<HistoryRow> history_rows(const files::HistoryEntry& entry,
                                     std::vector<std::string>* warnings);

// The rows as CSV lines (CRLF ended), each cell guarded against formulas when
// `spreadsheet_safe`.
void append_history_csv(std::string& csv, std::span<const HistoryRow> rows, bool spreadsheet_safe);

}  // namespace zentory::tools::exchange
