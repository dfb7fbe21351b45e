// History:
//   1. Open ZENTORY.DAT as the export does, through a view that writes nothing.
//   2. Hand each sound entry of its history, oldest first, to the rows of an entry
//      (history_rows.cpp), keeping only the item asked for; name every damaged entry.
//   3. Write the header and the rows in one go.
// Restore:
//   1. Open ZENTORY.DAT for writing (the key files rebuilt first when they must be).
//   2. Look the item number up by its key: no record may hold it.
//   3. Find the last delete of that item number in the history: its record image, its
//      notes, padded back with the blanks the history leaves out, and its licence terms.
//   4. Add them back in one change that the history enters as a restore, and close.

#include "tools/exchange/history_mode.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/error_codes.h"
#include "platform/files/file_names.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/files.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_writer.h"
#include "tools/exchange/exchanged_text.h"
#include "tools/exchange/history_rows.h"
#include "tools/status_words.h"
#include "tools/unwritten_file_system.h"

namespace zentory::tools::exchange {
namespace {

bool opened_for_reading(const files::Status& s) {
  return s.ok() || s.code() == data::kKeyFileMustBeRebuilt || s.code() == data::kFileOpenedReadOnly;
}

void tell_damage(Console& console, const files::KeyedFile& file,
                 const files::HistoryReading& reading) {
  for (const std::string& part : reading.damaged)
    console.err << "zentory: " << file.companion_name(files::kHistoryExtension) << ": " << part
                << " cannot be read; left out. zentory --check tells more.\n";
}

// The record that holds item number `item` (0: none), found by the item number's key
// (right once the files are open: a restore rebuilds them first). False when the key
// could not be read, said.
bool record_holding(files::KeyedFile& file, std::int16_t item, Console& console,
                    std::int32_t* record) {
  *record = 0;
  records::InventoryRecord read;
  read.ITEM = item;
  records::encode(read, file.record(), file.memo());
  files::Status s = file.set_at_value(records::BY_ITEM - 1);
  if (s.ok()) s = file.next();
  if (s.code() == data::kRecordNotAvailable) return true;  // past the highest number
  if (!s.ok()) {
    console.err << "zentory: " << file.declaration().name << " cannot be read by item number ("
                << status_in_words(s) << "); nothing restored. zentory --check tells more.\n";
    return false;
  }
  records::decode(file.record(), file.memo(), read);
  if (read.ITEM == item) *record = file.pointer();
  return true;
}

// The item as the last delete of its number left it.
struct Deleted {
  bool found = false;
  std::vector<std::uint8_t> record;
  std::vector<std::uint8_t> memo;
  std::vector<std::uint8_t> terms;  // empty: the item had none
};

}  // namespace

int run_history(std::optional<std::int16_t> item, bool spreadsheet_safe, Console& console) {
  UnwrittenFileSystem view;
  files::FileOptions options;
  options.file_system = &view;
  files::KeyedFile file(records::inventory_declaration(), options);
  const std::string& name = file.declaration().name;
  files::Status s = file.open();
  if (!opened_for_reading(s)) {
    console.err << "zentory: " << failure_of(name, s) << "; no history written\n";
    return kExitCannotOpen;
  }
  std::string csv;
  const std::vector<std::string> header(kHistoryHeader.begin(), kHistoryHeader.end());
  append_csv_row(csv, header);
  std::size_t written = 0;
  std::vector<std::string> warnings;
  files::HistoryReading reading;
  s = file.read_history(
      [&](const files::HistoryEntry& entry) {
        if (item && history_item_number(entry) != *item) return true;
        const std::vector<HistoryRow> rows = history_rows(entry, &warnings);
        append_history_csv(csv, rows, spreadsheet_safe);
        written += rows.size();
        return true;
      },
      &reading);
  (void)file.close();  // read-only use: nothing of ours to save
  if (!s.ok()) {
    console.err << "zentory: " << failure_of(name, s) << "; no history written\n";
    return kExitCannotOpen;
  }
  if (!reading.kept) console.err << "zentory: " << name << " has no history yet\n";
  tell_damage(console, file, reading);
  for (const std::string& warning : warnings) console.err << "zentory: " << warning << "\n";
  console.out << csv;
  return written > 0 ? kExitSound : kExitProblems;
}

int run_restore(std::int16_t item, Console& console) {
  files::KeyedFile file(records::inventory_declaration());
  const std::string& name = file.declaration().name;
  const std::string number = std::to_string(item);
  files::Status s = file.open();
  if (s.code() == data::kKeyFileMustBeRebuilt) {
    console.out << "Rebuilding the key files of " << name << " first.\n";
    s = file.build();
  }
  if (!s.ok()) {
    if (file.is_open()) (void)file.close();
    console.err << "zentory: " << failure_of(name, s) << "; nothing restored\n";
    return kExitCannotOpen;
  }
  std::int32_t holder = 0;
  if (!record_holding(file, item, console, &holder)) {
    (void)file.close();
    return kExitCannotOpen;
  }
  if (holder != 0) {
    (void)file.close();
    console.err << "zentory: item " << number << " is in use (" << name << " record " << holder
                << "); nothing restored\n";
    return kExitProblems;
  }
  Deleted deleted;
  files::HistoryReading reading;
  s = file.read_history(
      [&](const files::HistoryEntry& entry) {
        if (entry.action != files::HistoryAction::kDelete || history_item_number(entry) != item)
          return true;
        deleted.found = true;
        deleted.record.assign(entry.old_record.begin(), entry.old_record.end());
        deleted.memo.assign(entry.old_memo.begin(), entry.old_memo.end());
        deleted.terms.assign(entry.old_side.begin(), entry.old_side.end());
        return true;
      },
      &reading);
  if (!s.ok()) {
    (void)file.close();
    console.err << "zentory: " << failure_of(name, s) << "; nothing restored\n";
    return kExitCannotOpen;
  }
  tell_damage(console, file, reading);
  if (!deleted.found) {
    (void)file.close();
    console.err << "zentory: the history of " << name << " holds no delete of item " << number
                << "; nothing restored\n";
    return kExitProblems;
  }
  // history_item_number found an inventory record, so the image fills the buffer.
  std::copy(deleted.record.begin(), deleted.record.end(), file.record().begin());
  const std::span<std::uint8_t> memo = file.memo();
  std::fill(memo.begin(), memo.end(), std::uint8_t{' '});
  std::copy_n(deleted.memo.begin(), std::min(deleted.memo.size(), memo.size()), memo.begin());
  // The buffer still holds what the lookup read: the terms are set whole, zeros (none)
  // where the delete left no terms.
  const std::span<std::uint8_t> terms = file.side();
  std::fill(terms.begin(), terms.end(), std::uint8_t{0});
  std::copy_n(deleted.terms.begin(), std::min(deleted.terms.size(), terms.size()), terms.begin());
  records::InventoryRecord restored;
  records::decode(file.record(), file.memo(), restored, file.side());
  s = file.restore();
  if (!s.ok()) {
    (void)file.close();
    console.err << "zentory: item " << number << " could not be restored: " << failure_of(name, s)
                << "; nothing restored\n";
    return kExitCannotOpen;
  }
  if (s = file.close(); !s.ok()) {
    console.err << "zentory: " << failure_of(name, s)
                << " after the restore; zentory --check tells what the files hold now\n";
    return kExitCannotOpen;
  }
  console.out << "Restored item " << number << " (" << stored_to_utf8(restored.PRODUCT.trimmed())
              << ") to " << name << " as its delete left it.\n";
  return kExitSound;
}

}  // namespace zentory::tools::exchange
