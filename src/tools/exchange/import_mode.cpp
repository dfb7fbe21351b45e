// Import:
//   1. Read the whole CSV file and check it before anything is written: the header
//      names known columns, each once, the product name among them; each row has one
//      value per column and every value passes its field's checks. A bad row is
//      reported (line, column, problem) and left out; the good rows are kept.
//   2. Open ZENTORY.DAT as start-up does (created when missing, keys rebuilt when they
//      must be), find the highest item number and make sure the good rows fit below
//      the highest number an item can have.
//   3. Add the good rows in file order with the following item numbers, all in one
//      batch of the file manager: they are committed together, so after any death of
//      the process or a power cut the file holds every row of the import or none.
//   4. If an add or the commit fails, the batch is abandoned and the file opened afresh
//      (which takes back what the batch wrote); should the close after the commit
//      fail, every item the import numbered is deleted again. Either way the file holds
//      what it held before; files the import made itself are removed again.
// What ends the import (exit status 2) is said on standard error; the report of the
// rows and of what was added goes to standard output.
// A dry run does steps 1 and 2 on a view of the files that writes nothing.

#include "tools/exchange/import_mode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "data/ascii_case.h"
#include "data/conversions.h"
#include "data/error_codes.h"
#include "data/shown_text.h"
#include "platform/files/file_names.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_formats.h"
#include "tools/exchange/csv_reader.h"
#include "tools/exchange/exchanged_text.h"
#include "tools/inventory_reading.h"
#include "tools/status_words.h"
#include "tools/unwritten_file_system.h"

namespace zentory::tools::exchange {
namespace {

constexpr std::int16_t kHighestItemNumber = std::numeric_limits<std::int16_t>::max();

struct GoodRow {
  records::InventoryRecord item;
  int line = 0;
};

// "1 item", "2 items" and the like.
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}
std::string items(std::size_t n) {
  return counted(n, "item", "items");
}

std::string folded(std::string_view text) {
  return data::ascii_lower(data::trim(text));
}

class Importer {
 public:
  Importer(const std::string& path, bool dry_run, Console& console, files::FileSystem* data_files)
      : path_(path),
        dry_run_(dry_run),
        console_(console),
        data_files_(data_files != nullptr ? *data_files : files::os_file_system()) {}

  int run();

 private:
  bool read_header(CsvReader& reader);
  void read_rows(CsvReader& reader);
  void check_row(CsvRecord& record);
  // `named`: the column's header follows its number (not while the header is read).
  void report(int line, int column, std::string_view problem, bool named = true);
  int add_rows();
  int open_files(files::KeyedFile& file, std::int16_t* highest);
  int roll_back(const files::FileOptions& options, int first, int last, const GoodRow& failed,
                const files::Status& why);
  // Where what ends the import is said.
  std::ostream& failure() { return console_.err << "zentory: "; }
  // Closes `file` and, when this import made the files, removes them again: an import
  // that adds nothing leaves no inventory behind.
  void undo_create(files::KeyedFile& file);

  const std::string& path_;
  bool dry_run_;
  Console& console_;
  files::FileSystem& data_files_;
  std::vector<const Column*> columns_;  // by position in the file
  std::vector<GoodRow> good_;
  std::size_t good_count_ = 0;  // may exceed what is kept once no number could be left
  std::size_t bad_count_ = 0;
  std::vector<std::string> made_;  // the files this import's create made
};

// The data file and its companions, the data file first: without it the others are no
// inventory. The create's scratch names are among them.
std::vector<std::string> inventory_names(const files::FileDeclaration& declaration) {
  std::vector<std::string> names = {declaration.name,
                                    files::companion_of(declaration.name, files::kMemoExtension),
                                    files::companion_of(declaration.name, files::kLogExtension),
                                    files::companion_of(declaration.name, files::kHistoryExtension),
                                    files::companion_of(declaration.name, files::kSideExtension)};
  for (std::size_t k = 0; k < declaration.keys.size(); ++k)
    names.push_back(files::companion_of(declaration.name, files::key_extension(k)));
  const std::size_t whole = names.size();
  for (std::size_t n = 0; n < whole; ++n)
    names.push_back(names[n] + std::string(files::kTemporaryExtension));
  return names;
}

void Importer::undo_create(files::KeyedFile& file) {
  if (file.is_open()) (void)file.close();
  for (const std::string& name : made_)
    if (data_files_.exists(name) == 0 && data_files_.remove(name) != 0)
      failure() << name << ", made by this import, could not be removed again.\n";
  if (!made_.empty()) (void)data_files_.sync_directory(file.declaration().name);
  made_.clear();
}

void Importer::report(int line, int column, std::string_view problem, bool named) {
  console_.out << "line " << line;
  if (column > 0) {
    console_.out << ", column " << column;
    if (named && static_cast<std::size_t>(column) <= columns_.size())
      console_.out << " (" << columns_[static_cast<std::size_t>(column - 1)]->header << ")";
  }
  console_.out << ": " << problem << "\n";
}

bool Importer::read_header(CsvReader& reader) {
  CsvRecord header;
  if (!reader.next(&header)) {
    if (reader.failed()) {
      failure() << "Reading " << data::shown_text(path_) << " failed. Nothing imported.\n";
      return false;
    }
    console_.out << data::shown_text(path_)
                 << " is empty: it has not even a header row. Nothing imported.\n";
    return false;
  }
  if (!header.malformed.empty()) {
    report(header.line, header.malformed_column, header.malformed, false);
    console_.out << "The header row cannot be read. Nothing imported.\n";
    return false;
  }
  // A spreadsheet may end its rows with empty cells (a trailing comma): they are no
  // columns.
  std::size_t named = header.fields.size();
  while (named > 1 && data::trim(header.fields[named - 1].text).empty()) --named;
  const CsvFormat& format = inventory_format();
  bool sound = true;
  bool has_required = false;
  for (std::size_t i = 0; i < named; ++i) {
    const std::string name = folded(header.fields[i].text);
    const auto known = std::find_if(format.columns.begin(), format.columns.end(),
                                    [&](const Column& c) { return folded(c.header) == name; });
    const int column = static_cast<int>(i) + 1;
    if (known == format.columns.end()) {
      report(header.line, column, "unknown column " + quoted_input(header.fields[i].text), false);
      sound = false;
      continue;
    }
    if (std::find(columns_.begin(), columns_.end(), &*known) != columns_.end()) {
      report(header.line, column, "the column \"" + std::string(known->header) + "\" appears twice",
             false);
      sound = false;
    }
    has_required = has_required || known->header == kRequiredColumn;
    columns_.push_back(&*known);
  }
  if (sound && !has_required) {
    console_.out << "line " << header.line << ": there is no column \"" << kRequiredColumn
                 << "\", and every item needs one.\n";
    sound = false;
  }
  if (!sound) {
    console_.out
        << "The columns are those zentory --export writes (in any order). Nothing imported.\n";
    return false;
  }
  return true;
}

void Importer::check_row(CsvRecord& record) {
  if (!record.malformed.empty()) {
    report(record.line, record.malformed_column, record.malformed);
    ++bad_count_;
    return;
  }
  std::vector<CsvField>& fields = record.fields;
  const auto empty = [](const CsvField& f) { return data::trim(f.text).empty(); };
  if (fields.size() > columns_.size() &&
      std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(columns_.size()), fields.end(),
                  empty))
    fields.resize(columns_.size());
  if (record.fields.size() != columns_.size()) {
    report(record.line, 0,
           counted(record.fields.size(), "value", "values") + " where the header has " +
               counted(columns_.size(), "column", "columns"));
    ++bad_count_;
    return;
  }
  GoodRow row;
  row.line = record.line;
  records::clear_record(row.item, records::ClearTo::kBlank);
  bool sound = true;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    std::string problem;
    if (!columns_[i]->read(record.fields[i].text, &row.item, &problem)) {
      report(record.fields[i].line, static_cast<int>(i) + 1, problem);
      sound = false;
    } else if (columns_[i]->header == kRequiredColumn && row.item.PRODUCT.blank()) {
      report(record.fields[i].line, static_cast<int>(i) + 1,
             "is empty, and every item needs a product name");
      sound = false;
    }
  }
  if (!sound) {
    ++bad_count_;
    return;
  }
  ++good_count_;
  // More rows than item numbers exist are counted, not kept.
  if (good_.size() < static_cast<std::size_t>(kHighestItemNumber)) good_.push_back(std::move(row));
}

void Importer::read_rows(CsvReader& reader) {
  CsvRecord record;
  while (reader.next(&record)) check_row(record);
}

int Importer::open_files(files::KeyedFile& file, std::int16_t* highest) {
  const std::string& name = file.declaration().name;
  *highest = 0;
  files::Status s = file.open();
  if (s.code() == data::kFileNotFound) {
    if (dry_run_) {
      console_.out << name << " does not exist yet; the import would create it.\n";
      return kExitSound;
    }
    // What the create makes is known by what was not there before it: an earlier
    // inventory's files it set aside or could not reach are not this import's to remove.
    made_ = inventory_names(file.declaration());
    std::erase_if(made_, [&](const std::string& n) { return data_files_.exists(n) != ENOENT; });
    s = file.create();
    for (const files::SetAside& moved : file.set_aside())
      console_.out << moved.from << " of an earlier " << name << " set aside as " << moved.to
                   << ".\n";
  } else if (s.code() == data::kKeyFileMustBeRebuilt && !dry_run_) {
    console_.out << "Rebuilding the key files of " << name << " first.\n";
    s = file.build();
    if (s.code() == data::kCreatesDuplicateKey) {
      console_.out << name << ": some records share an item number (listed in "
                   << file.companion_name(".BLD") << ").\n";
      s = files::Status::ok_status(files::Operation::kBuild);
    }
  } else if (s.code() == data::kFileOpenedReadOnly && !dry_run_) {
    failure() << failure_of(name, s) << ". Nothing imported.\n";
    return kExitCannotOpen;
  }
  const bool readable = s.ok() || (dry_run_ && (s.code() == data::kKeyFileMustBeRebuilt ||
                                                s.code() == data::kFileOpenedReadOnly));
  if (!readable) {
    failure() << failure_of(name, s) << ". Nothing imported.\n";
    return kExitCannotOpen;
  }
  std::int32_t failed_at = 0;
  s = highest_item_number(file, highest, &failed_at);
  if (!s.ok()) {
    failure() << name << " record " << failed_at << " cannot be read (" << status_in_words(s)
              << "). Nothing imported; zentory --check tells more.\n";
    return kExitCannotOpen;
  }
  return kExitSound;
}

int Importer::roll_back(const files::FileOptions& options, int first, int last,
                        const GoodRow& failed, const files::Status& why) {
  const std::string name = records::inventory_declaration().name;
  // The system's own words stand alone; the program's codes read as said of the file.
  failure() << "Adding line " << failed.line << " to " << name << " failed: "
            << (why.code() == data::kRunTimeMessage ? why.message() : failure_of(name, why))
            << ".\n";
  // The failed session may be unusable; a fresh open finishes what its log holds, so
  // every item the import got as far as adding is found again by its number.
  files::KeyedFile file(records::inventory_declaration(), options);
  files::Status s = file.open();
  if (s.code() == data::kKeyFileMustBeRebuilt) s = file.build();
  std::size_t left = 0;
  if (s.ok()) {
    records::InventoryRecord item;
    for (std::int32_t n = 1; n <= file.last_record_number(); ++n) {
      if (!file.get(n).ok()) continue;
      records::decode(file.record(), file.memo(), item);
      if (item.ITEM < first || item.ITEM > last) continue;
      if (!file.remove().ok()) ++left;
    }
  }
  const files::Status closed = file.is_open() ? file.close() : s;
  if (s.ok() && left == 0 && closed.ok()) {
    undo_create(file);
    failure() << "Nothing imported: what was added before was taken out again.\n";
  } else {
    failure() << "What was added before could not all be taken out again (item numbers " << first
              << " to " << last << "); zentory --check tells what the files hold now.\n";
  }
  return kExitCannotOpen;
}

int Importer::add_rows() {
  UnwrittenFileSystem view(data_files_);
  files::FileOptions options;
  options.file_system = dry_run_ ? &view : &data_files_;
  files::KeyedFile file(records::inventory_declaration(), options);
  const std::string& name = file.declaration().name;
  std::int16_t highest = 0;
  if (const int status = open_files(file, &highest); status != kExitSound) {
    undo_create(file);
    return status;
  }
  const int first = std::max<int>(highest, 0) + 1;
  const std::size_t room =
      first > kHighestItemNumber ? 0 : static_cast<std::size_t>(kHighestItemNumber - first + 1);
  if (good_count_ > room) {
    undo_create(file);
    console_.out << name << " has room for " << counted(room, "more item", "more items")
                 << " (item numbers end at " << kHighestItemNumber << "), and the file has "
                 << good_count_ << " good rows. Nothing imported.\n";
    return kExitProblems;
  }
  const int last = first + static_cast<int>(good_.size()) - 1;
  if (dry_run_) {
    if (file.is_open()) (void)file.close();
    console_.out << "Dry run: " << items(good_.size()) << " would be added, item numbers " << first
                 << " to " << last << "; nothing written.\n";
    return kExitSound;
  }
  if (const files::Status s = file.begin_batch(); !s.ok()) {
    undo_create(file);
    failure() << failure_of(name, s) << ". Nothing imported.\n";
    return kExitCannotOpen;
  }
  int number = first;
  for (GoodRow& row : good_) {
    row.item.ITEM = static_cast<std::int16_t>(number);
    records::encode(row.item, file.record(), file.memo(), file.side());
    if (const files::Status s = file.add(); !s.ok()) {
      (void)file.close();
      return roll_back(options, first, number, row, s);
    }
    ++number;
  }
  if (const files::Status s = file.commit_batch(); !s.ok()) {
    (void)file.close();
    return roll_back(options, first, last, good_.back(), s);
  }
  if (const files::Status s = file.close(); !s.ok())
    return roll_back(options, first, last, good_.back(), s);
  console_.out << "Added " << items(good_.size()) << " to " << name << ", item numbers " << first
               << " to " << last << ".\n";
  return kExitSound;
}

int Importer::run() {
  std::ifstream file;
  std::istream* in = &console_.in;
  if (path_ != "-") {
    file.open(path_, std::ios::binary);
    if (!file) {
      failure() << "Cannot open " << data::shown_text(path_) << ": " << std::strerror(errno)
                << ". Nothing imported.\n";
      return kExitCannotOpen;
    }
    in = &file;
  }
  CsvReader reader(*in);
  if (!read_header(reader)) return reader.failed() ? kExitCannotOpen : kExitProblems;
  read_rows(reader);
  if (reader.failed()) {
    failure() << "Reading " << data::shown_text(path_) << " failed. Nothing imported.\n";
    return kExitCannotOpen;
  }
  int status = kExitSound;
  if (good_count_ == 0) {
    console_.out << "No row to add.\n";
  } else {
    status = add_rows();
    if (status != kExitSound) return status;
  }
  if (bad_count_ > 0) {
    console_.out << bad_count_ << (bad_count_ == 1 ? " row was" : " rows were")
                 << " not added: see above.\n";
    return kExitProblems;
  }
  return status;
}

}  // namespace

int run_import(const std::string& path, bool dry_run, Console& console,
               files::FileSystem* data_files) {
  Importer importer(path, dry_run, console, data_files);
  return importer.run();
}

}  // namespace zentory::tools::exchange
