/*
 * Splits a byte stream into CSV records, one per call of next, with one byte of peeking and no
 * buffering of whole lines. Bytes come through get and peek, which drain lookahead_ before
 * touching the stream. A broken rule does not stop the parse: mark notes the first fault in the
 * record, and reading goes on to the record's end so the next call starts in the right place. A
 * false from next means end of input or a failed read, which failed() tells apart.
 */
#include "tools/exchange/csv_reader.h"

namespace zentory::tools::exchange {

// A file buffer throws when the read itself fails (a directory, an I/O error); that
// ends the input as failed, so the caller can say so instead of the program dying.
int CsvReader::take(bool advance) {
  if (read_failed_) return kEnd;
  try {
    const auto c = advance ? in_.rdbuf()->sbumpc() : in_.rdbuf()->sgetc();
    return c == std::char_traits<char>::eof() ? kEnd : static_cast<unsigned char>(c);
  } catch (const std::ios_base::failure&) {
    read_failed_ = true;
    return kEnd;
  }
}

int CsvReader::get() {
  if (!lookahead_.empty()) {
    // Without the cast, a first byte of 0xFF could come out as -1 where char is signed and pass
    // for kEnd.
    const auto c = static_cast<unsigned char>(lookahead_.front());
    lookahead_.erase(0, 1);
    return c;
  }
  return take(true);
}

int CsvReader::peek() {
  if (!lookahead_.empty()) return static_cast<unsigned char>(lookahead_.front());
  return take(false);
}

void CsvReader::skip_byte_order_mark() {
  static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  for (const unsigned char expected : kMark) {
    // Uses take, not get, which would hand back the bytes just stored in lookahead_. A file
    // starting EF BB 41 keeps all three for replay.
    const int c = take(true);
    if (c == kEnd) return;
    lookahead_.push_back(static_cast<char>(c));
    if (static_cast<unsigned char>(c) != expected) return;
  }
  if (lookahead_.size() == sizeof kMark) lookahead_.clear();
}

void CsvReader::finish_line_break(int c, std::string* keep) {
  if (keep != nullptr) keep->push_back(static_cast<char>(c));
  // CRLF counts as one line, as does a lone CR or LF.
  if (c == '\r' && peek() == '\n') {
    get();
    if (keep != nullptr) keep->push_back('\n');
  }
  ++line_;
}

void CsvReader::mark(CsvRecord* record, int column, const std::string& what) {
  if (!record->malformed.empty()) return;  // the first fault is the one to mend
  record->malformed = what;
  record->malformed_column = column;
}

void CsvReader::append(CsvRecord* record, CsvField* field, int c) {
  if (field->text.size() >= kMaxFieldBytes) {
    mark(record, static_cast<int>(record->fields.size()) + 1,
         "a value longer than " + std::to_string(kMaxFieldBytes) + " bytes");
    return;
  }
  field->text.push_back(static_cast<char>(c));
}

bool CsvReader::next(CsvRecord* record) {
  if (!started_) {
    started_ = true;
    skip_byte_order_mark();
  }
  record->fields.clear();
  record->malformed.clear();
  record->malformed_column = 0;
  for (;;) {
    const int c = peek();
    if (c == kEnd) return false;
    if (c != '\r' && c != '\n') break;
    finish_line_break(get(), nullptr);
  }
  record->line = line_;

  for (;;) {
    CsvField field;
    field.line = line_;
    const int column = static_cast<int>(record->fields.size()) + 1;
    int c = get();
    if (c == '"') {
      for (;;) {
        c = get();
        if (c == kEnd) {
          mark(record, column, "a quoted value has no closing quote");
          break;
        }
        if (c == '"') {
          // A doubled quote stands for one: "a""b" gives a"b. Otherwise c becomes the byte after
          // the closing quote, which the tests below expect.
          if (peek() != '"') {
            c = get();
            break;
          }
          get();
          append(record, &field, '"');
        } else if (c == '\r' || c == '\n') {
          const bool room = field.text.size() + 2 <= kMaxFieldBytes;
          if (!room) append(record, &field, c);  // marks the record
          finish_line_break(c, room ? &field.text : nullptr);
        } else {
          append(record, &field, c);
        }
      }
      if (c != ',' && c != '\r' && c != '\n' && c != kEnd)
        mark(record, column, "text follows the closing quote of a value");
    }
    // Unquoted text, or what follows a closing quote that should not be there.
    while (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
      if (c == '"') mark(record, column, "a quote inside a value that does not begin with one");
      append(record, &field, c);
      c = get();
    }
    // Surplus values are still parsed, then dropped.
    if (record->fields.size() < kMaxFields)
      record->fields.push_back(std::move(field));
    else
      mark(record, column, "more than " + std::to_string(kMaxFields) + " values in one record");
    // A comma promises another field, so "a," yields two, the second empty, even at the end of the
    // input.
    if (c == ',') continue;
    if (c != kEnd) finish_line_break(c, nullptr);
    return true;
  }
}

}  // namespace zentory::tools::exchange
