// The CSV reader on the forms files come in: line ends of every kind, a byte order
// mark, quoting with doubled quotes and embedded line breaks, and malformed input.

#include "tools/exchange/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/exchange/csv_writer.h"

namespace zentory::tools {
namespace {

// Feeds CSV text held in memory to CsvReader and checks the records it gives back, then checks the
// bytes the writer functions append. Well-formed input goes through read_all, which flattens a
// record into one string so that a table row can state the outcome. Malformed input drives the
// reader directly, since there the message, the column and the record after it matter. The same
// CsvRecord goes into next() again and again, so it must replace what the record held. The last
// test reads back what the writer made.
struct ReadCase {
  const char* name;
  std::string input;
  // Each record as its fields joined by '|', and the line it starts on.
  std::vector<std::pair<std::string, int>> records;
};

// Calls next() until it returns false. Joining keeps empty fields visible: ",," is three empty
// fields and becomes "||". A field holding '|' itself would look like two, so the inputs leave
// that character out.
std::vector<std::pair<std::string, int>> read_all(const std::string& input) {
  std::istringstream in(input);
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  std::vector<std::pair<std::string, int>> out;
  while (reader.next(&record)) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(record.malformed, "") << "record at line " << record.line;
    std::string joined;
    for (std::size_t i = 0; i < record.fields.size(); ++i)
      joined += (i ? "|" : "") + record.fields[i].text;
    out.emplace_back(joined, record.line);
  }
  return out;
}

class CsvReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReadCases, RecordsAndLines) {
  EXPECT_EQ(read_all(GetParam().input), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CsvReadCases,
    ::testing::Values(
        ReadCase{"crlf", "a,b\r\nc,d\r\n", {{"a|b", 1}, {"c|d", 2}}},
        ReadCase{"lf_only", "a,b\nc,d\n", {{"a|b", 1}, {"c|d", 2}}},
        ReadCase{"cr_only", "a,b\rc,d\r", {{"a|b", 1}, {"c|d", 2}}},
        ReadCase{"no_final_line_end", "a,b\r\nc,d", {{"a|b", 1}, {"c|d", 2}}},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBFName,x\r\n1,2\r\n", {{"Name|x", 1}, {"1|2", 2}}},
        ReadCase{"mark_only_at_the_start",
                 "a\r\n\xEF\xBB\xBF"
                 "b\r\n",
                 {{"a", 1},
                  {"\xEF\xBB\xBF"
                   "b",
                   2}}},
        ReadCase{"first_bytes_like_a_mark", "\xEF\xBBx\r\n", {{"\xEF\xBBx", 1}}},
        ReadCase{"empty_fields", ",,\r\n", {{"||", 1}}},
        ReadCase{"blank_lines_skipped", "\r\n\r\na\r\n\n\rb\r\n\r\n", {{"a", 3}, {"b", 6}}},
        ReadCase{
            "quoted_comma_and_quotes", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {{"a,b|say \"hi\"", 1}}},
        ReadCase{"quoted_empty", "\"\",x\r\n", {{"|x", 1}}},
        ReadCase{"embedded_line_breaks_kept_as_written",
                 "\"one\r\ntwo\nthree\rfour\",z\r\nnext\r\n",
                 {{"one\r\ntwo\nthree\rfour|z", 1}, {"next", 5}}},
        ReadCase{"blanks_are_part_of_values", " a , b \r\n", {{" a | b ", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
  const char* name;
  std::string input;
  // Counts values from 1, not characters: in a,"b"c,d the fault is in the second value.
  int column;
  const char* what;  // a part of the message
};

class CsvMalformedCases : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(CsvMalformedCases, MarkedAtTheRightColumnAndReadingGoesOn) {
  // The added row shows whether reading recovers. After an unclosed quote it becomes part of the
  // open value, so no second record is asked for there.
  std::istringstream in(GetParam().input + "\r\nafter,row\r\n");
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  ASSERT_TRUE(reader.next(&record));
  EXPECT_EQ(record.malformed_column, GetParam().column);
  EXPECT_NE(record.malformed.find(GetParam().what), std::string::npos) << record.malformed;
  // A malformed record spoils only itself, unless its quote never closes.
  if (std::string(GetParam().name) != "unclosed_quote") {
    ASSERT_TRUE(reader.next(&record));
    EXPECT_EQ(record.malformed, "");
    EXPECT_EQ(record.fields.size(), 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CsvMalformedCases,
    ::testing::Values(MalformedCase{"unclosed_quote", "a,\"never closed", 2, "no closing quote"},
                      MalformedCase{"text_after_closing_quote", "a,\"b\"c,d", 2,
                                    "follows the closing quote"},
                      MalformedCase{"quote_inside_unquoted", "a,b\"c", 2, "quote inside a value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, AnOverlongValueIsCutAndMarkedNotKeptWhole) {
  const std::string huge(exchange::CsvReader::kMaxFieldBytes + 100, 'x');
  // The value passes the limit by 100 bytes, which are read and dropped up to the closing quote,
  // so the next record is still found.
  std::istringstream in("\"" + huge + "\"\r\nnext\r\n");
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  ASSERT_TRUE(reader.next(&record));
  EXPECT_EQ(record.fields[0].text.size(), exchange::CsvReader::kMaxFieldBytes);
  EXPECT_NE(record.malformed.find("longer than"), std::string::npos);
  ASSERT_TRUE(reader.next(&record));
  EXPECT_EQ(record.fields[0].text, "next");
}

TEST(CsvReader, TooManyValuesAreMarkedAndNotKept) {
  // A row of n commas has n + 1 values, so this one has kMaxFields + 6 and six are dropped.
  std::istringstream in(std::string(exchange::CsvReader::kMaxFields + 5, ',') + "\r\n");
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  ASSERT_TRUE(reader.next(&record));
  EXPECT_EQ(record.fields.size(), exchange::CsvReader::kMaxFields);
  EXPECT_NE(record.malformed.find("more than"), std::string::npos);
}

TEST(CsvReader, EachFieldKnowsTheLineItStartsOn) {
  std::istringstream in("a,\"x\ny\nz\",b\r\n");
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  ASSERT_TRUE(reader.next(&record));
  ASSERT_EQ(record.fields.size(), 3u);
  EXPECT_EQ(record.fields[0].line, 1);
  EXPECT_EQ(record.fields[1].line, 1);
  EXPECT_EQ(record.fields[2].line, 3);
}

TEST(CsvWriter, QuotesOnlyWhereAReaderNeedsIt) {
  struct Case {
    std::string field, written;
  };
  // Comma, quote, CR, LF and a blank at either end bring quotes; an inner blank, an empty field
  // and bytes above 0x7F do not.
  const std::vector<Case> cases = {
      {"plain", "plain"},           {"", ""},
      {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"one\ntwo", "\"one\ntwo\""}, {"cr\r", "\"cr\r\""},
      {" lead", "\" lead\""},       {"trail ", "\"trail \""},
      {"in side", "in side"},       {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::string out;
    exchange::append_csv_field(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
  }
  std::string row;
  const std::vector<std::string> fields = {"a", "b,c", ""};
  exchange::append_csv_row(row, fields);
  EXPECT_EQ(row, "a,\"b,c\",\r\n");
}

TEST(CsvWriter, WhatItWritesReadsBackAsTheSameFields) {
  // Every byte but NUL in fields of every quoting kind.
  std::vector<std::string> fields;
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The 255 bytes divide evenly into 15 fields of 17 bytes, and the two added below make 17
  // fields.
  for (std::size_t at = 0; at < all.size(); at += 17) fields.push_back(all.substr(at, 17));
  fields.push_back("");
  fields.push_back("\r\n\r\n");
  std::string csv;
  exchange::append_csv_row(csv, fields);
  exchange::append_csv_row(csv, fields);
  std::istringstream in(csv);
  exchange::CsvReader reader(in);
  exchange::CsvRecord record;
  for (int r = 0; r < 2; ++r) {
    ASSERT_TRUE(reader.next(&record));
    EXPECT_EQ(record.malformed, "");
    ASSERT_EQ(record.fields.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(record.fields[i].text, fields[i]) << i;
  }
  EXPECT_FALSE(reader.next(&record));
}

}  // namespace
}  // namespace zentory::tools
