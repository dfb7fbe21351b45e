// Reads CSV records as RFC 4180 writes them, and as spreadsheets and scripts commonly
// write them too: an optional UTF-8 byte order mark, records ended by CRLF, LF or a
// lone CR, quoted fields holding commas, doubled quotes and line breaks of any kind.
// Lines that hold nothing at all are skipped. Bytes pass through unchanged (the caller
// decides what they mean).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace zentory::tools::exchange {

struct CsvField {
  std::string text;
  int line = 0;  // the line (from 1) the field starts on
};

struct CsvRecord {
  std::vector<CsvField> fields;
  int line = 0;  // the line the record starts on
  // Set when the record breaks the quoting rules: what, and at which field (from 1).
  std::string malformed;
  int malformed_column = 0;
};

class CsvReader {
 public:
  // A field longer than this is cut there and the record marked malformed, so a file
  // without a closing quote cannot take all memory.
  static constexpr std::size_t kMaxFieldBytes = 1 << 16;
  static constexpr std::size_t kMaxFields = 256;

  explicit CsvReader(std::istream& in) : in_(in) {}

  // The next record; false at the end of the input.
  bool next(CsvRecord* record);
  // True once the input failed to read (as opposed to ending).
  bool failed() const { return read_failed_ || in_.bad(); }

 private:
  static constexpr int kEnd = -1;

  int take(bool advance);  // a byte from the stream, or kEnd
  int get();               // the next byte, or kEnd
  int peek();
  void skip_byte_order_mark();
  // After a CR or LF has been taken: takes the LF of a CRLF and counts the line.
  void finish_line_break(int c, std::string* keep);
  void append(CsvRecord* record, CsvField* field, int c);
  static void mark(CsvRecord* record, int column, const std::string& what);

  std::istream& in_;
  std::string lookahead_;  // bytes read ahead (the start of the file)
  bool started_ = false;
  bool read_failed_ = false;
  int line_ = 1;
};

}  // namespace zentory::tools::exchange
