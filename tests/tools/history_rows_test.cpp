// The rows of a history entry, made from entries built here as the file manager hands
// them over: record images before and after, memos without their trailing blanks.

#include "tools/exchange/history_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/fixed_text.h"
#include "records/record_codec.h"
#include "tools/exchange/csv_values.h"

namespace zentory::tools::exchange {
namespace {

using files::HistoryAction;

// 2026-12-30 13:05:09 UTC.
constexpr std::int64_t kNewYearsEve = 1798635909;

// The bytes of one item as one side of a history entry holds them. A test may change them
// afterwards, for example shorten the record or empty the terms, to build entries that image_of()
// alone would not give.
struct Image {
  std::vector<std::uint8_t> record;
  std::vector<std::uint8_t> memo;  // without trailing blanks, as the history keeps it
  std::vector<std::uint8_t> terms;
};

Image image_of(const records::InventoryRecord& item) {
  Image image;
  // encode() writes into buffers of the full fixed lengths, so all three are sized first and the
  // memo's trailing blanks are cut only afterwards. Notes that are all blank end up with no bytes
  // at all.
  image.record.resize(records::kInventoryRecordLength);
  image.memo.resize(records::kMemoLength);
  image.terms.resize(records::kTermsLength);
  records::encode(item, image.record, image.memo, image.terms);
  while (!image.memo.empty() && image.memo.back() == ' ') image.memo.pop_back();
  return image;
}

// The item most cases start from. Its number 42 differs from the entry number 7 and the record
// number 3 in entry_of(), so a mix-up of the three shows in the rows.
records::InventoryRecord an_item() {
  records::InventoryRecord item;
  records::clear_record(item, records::ClearTo::kBlank);
  item.ITEM = 42;
  item.PUB = "Lotus, \"the\" Company";
  item.PRODUCT = "Lotus 1-2-3";
  item.NUM_USERS = 5;
  item.COST = 495.5;
  std::string problem;
  // EXPECT is used because gtest's ASSERT macros return without a value, which a function that
  // returns an item cannot do.
  EXPECT_TRUE(read_iso_date("2026-01-15", &item.ACQUIRED, &problem)) << problem;
  std::string memo(records::kMemoLength, ' ');
  memo.replace(0, 15, "Site licence, 5");
  memo.replace(140, 9, "Last line");
  item.COMMENTS = memo;
  return item;
}

// A null image leaves that side of the entry empty, as an add has nothing before it and a delete
// nothing after it. The time and offset are the same for every entry: 13:05:09 UTC plus 3600
// seconds is the 14:05:09+01:00 that fields_of() expects.
files::HistoryEntry entry_of(HistoryAction action, const Image* before, const Image* after) {
  files::HistoryEntry entry;
  entry.number = 7;
  entry.action = action;
  entry.record_number = 3;  // not the item number: the rows must not show it
  entry.time = kNewYearsEve;
  entry.utc_offset = 3600;
  entry.user = "alice";
  if (before != nullptr) {
    entry.old_record = before->record;
    entry.old_memo = before->memo;
    entry.old_side = before->terms;
  }
  if (after != nullptr) {
    entry.new_record = after->record;
    entry.new_memo = after->memo;
    entry.new_side = after->terms;
  }
  return entry;
}

// Field, Old Value and New Value of each row; the other columns checked to be the entry's.
std::vector<std::vector<std::string>> fields_of(const std::vector<HistoryRow>& rows,
                                                std::string_view action) {
  std::vector<std::vector<std::string>> out;
  for (const HistoryRow& row : rows) {
    EXPECT_EQ(row[0], "2026-12-30T14:05:09+01:00");
    EXPECT_EQ(row[1], "alice");
    // The item number has to come from the record image; the entry's record_number is 3 and must
    // not appear.
    EXPECT_EQ(row[2], "42");
    EXPECT_EQ(row[3], action);
    out.push_back({row[4], row[5], row[6]});
  }
  return out;
}

using Fields = std::vector<std::vector<std::string>>;

// The whole item's non-empty fields, each on the side `old_side` says.
Fields whole_item(bool old_side) {
  // The fields come in the order of the export's columns. Those the item leaves empty are missing,
  // while the zero Delete Flag is listed, since it is written as "0".
  const Fields values = {{"Item Number", "42"},
                         {"Delete Flag", "0"},
                         {"Publisher", "Lotus, \"the\" Company"},
                         {"Number of Users", "5"},
                         {"Product Name", "Lotus 1-2-3"},
                         {"Cost", "495.50"},
                         {"Date Purchased", "2026-01-15"},
                         {"Notes and Comments", "Site licence, 5\n\nLast line"}};
  Fields out;
  for (const auto& v : values)
    out.push_back(old_side ? std::vector<std::string>{v[0], v[1], ""}
                           : std::vector<std::string>{v[0], "", v[1]});
  return out;
}

TEST(HistoryRowsTest, EachActionGivesItsFields) {
  const Image before = image_of(an_item());
  // Two fields differ from the item before, so the change must give exactly two rows and pass over
  // all the equal ones.
  records::InventoryRecord changed = an_item();
  changed.PUB = "IBM";
  changed.COST = 0;  // written empty by the export: the new value is empty
  const Image after = image_of(changed);
  struct Case {
    const char* name;
    HistoryAction action;
    const Image* before;
    const Image* after;
    const char* word;
    // Field, old value and new value of each expected row; an empty list means that the entry
    // gives no rows.
    Fields want;
  };
  const Case cases[] = {
      {"add", HistoryAction::kAdd, nullptr, &before, "add", whole_item(false)},
      {"change of two fields",
       HistoryAction::kChange,
       &before,
       &after,
       "change",
       {{"Publisher", "Lotus, \"the\" Company", "IBM"}, {"Cost", "495.50", ""}}},
      {"delete with notes", HistoryAction::kDelete, &before, nullptr, "delete", whole_item(true)},
      {"restore", HistoryAction::kRestore, nullptr, &before, "restore", whole_item(false)},
      {"change of nothing", HistoryAction::kChange, &before, &before, "change", {}},
  };
  // Every case must also pass without a warning, since each value in these items can be written
  // exactly. The trace names the case in a failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    const auto rows = history_rows(entry_of(c.action, c.before, c.after), &warnings);
    EXPECT_EQ(fields_of(rows, c.word), c.want);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}

// The licence terms are fields of the item like the others: a change of them alone is a
// change with their rows, an entry written before terms were kept (no side image) reads
// as an item without terms, and an add shows the terms it was given.
TEST(HistoryRowsTest, TheLicenceTermsAreFieldsOfTheChange) {
  records::InventoryRecord with_terms = an_item();
  std::string problem;
  ASSERT_TRUE(read_iso_date("2027-06-30", &with_terms.TERMS.EXPIRES, &problem)) << problem;
  with_terms.TERMS.TERM_MONTHS = 12;
  with_terms.TERMS.RENEWAL_COST = 120.5;
  with_terms.TERMS.SEATS_IN_USE = 7;
  records::InventoryRecord renewed = with_terms;
  ASSERT_TRUE(read_iso_date("2028-06-30", &renewed.TERMS.EXPIRES, &problem)) << problem;
  // Zero seats are written empty, so the change from 7 shows as "7" to nothing, and a later change
  // that takes the terms away has no Seats In Use row to give.
  renewed.TERMS.SEATS_IN_USE = 0;
  const Image plain = image_of(an_item());
  Image no_side = plain;
  // `plain` has a terms image in which no terms are set, and `no_side` has no terms bytes at all.
  // Both must read as an item without terms, so a change from one to the other gives no rows.
  no_side.terms.clear();
  const Image before = image_of(with_terms);
  const Image after = image_of(renewed);
  struct Case {
    const char* name;
    HistoryAction action;
    const Image* before;
    const Image* after;
    Fields want;
  };
  // The record and notes are equal on both sides in each of these cases, so any row must come from
  // the terms. Giving terms lists the new values only, and taking them away lists the old values
  // only.
  const Case cases[] = {
      {"terms alone changed",
       HistoryAction::kChange,
       &before,
       &after,
       {{"Expires", "2027-06-30", "2028-06-30"}, {"Seats In Use", "7", ""}}},
      {"terms given",
       HistoryAction::kChange,
       &plain,
       &before,
       {{"Expires", "", "2027-06-30"},
        {"Term Months", "", "12"},
        {"Renewal Cost", "", "120.50"},
        {"Seats In Use", "", "7"}}},
      {"no side image is no terms", HistoryAction::kChange, &no_side, &plain, {}},
      {"terms taken away",
       HistoryAction::kChange,
       &after,
       &no_side,
       {{"Expires", "2028-06-30", ""}, {"Term Months", "12", ""}, {"Renewal Cost", "120.50", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    const auto rows = history_rows(entry_of(c.action, c.before, c.after), &warnings);
    EXPECT_EQ(fields_of(rows, "change"), c.want);
    EXPECT_TRUE(warnings.empty());
  }
  std::vector<std::string> warnings;
  const Fields added =
      fields_of(history_rows(entry_of(HistoryAction::kAdd, nullptr, &before), &warnings), "add");
  // The four terms are the last columns, and the comparison counts back from the end, so a shorter
  // list has to stop the test first.
  ASSERT_GE(added.size(), 4u);
  EXPECT_EQ(Fields(added.end() - 4, added.end()), (Fields{{"Expires", "", "2027-06-30"},
                                                          {"Term Months", "", "12"},
                                                          {"Renewal Cost", "", "120.50"},
                                                          {"Seats In Use", "", "7"}}));
}

// The offset is added to the UTC seconds before the date is worked out, and is then written behind
// the result, so either step can be wrong by itself.
TEST(HistoryRowsTest, WhenIsTheLocalTimeWithItsOwnOffset) {
  // The fourth case starts at 00:05:09 on 30 December UTC, and three and a half hours less is
  // 20:35:09 on the 29th. The fifth is the last second of 29 February 2024, which an hour more
  // carries into March. The last gives a negative count of seconds, which must be rounded down to
  // the day before 1970 and not towards zero.
  const struct {
    std::int64_t time;
    std::int32_t offset;
    const char* want;
  } cases[] = {
      {kNewYearsEve, 3600, "2026-12-30T14:05:09+01:00"},
      {kNewYearsEve, 0, "2026-12-30T13:05:09+00:00"},
      {kNewYearsEve, -5 * 3600, "2026-12-30T08:05:09-05:00"},
      // Back over midnight into the day before, at a half-hour offset.
      {kNewYearsEve - 13 * 3600, -(3 * 3600 + 1800), "2026-12-29T20:35:09-03:30"},
      // Forward over midnight into a leap day's next day.
      {1709251199, 3600, "2024-03-01T00:59:59+01:00"},
      {0, -3600, "1969-12-31T23:00:00-01:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(local_time_text(c.time, c.offset), c.want);
}

TEST(HistoryRowsTest, ItemNumberComesFromTheRecordImage) {
  const Image before = image_of(an_item());
  // A delete has only the old image and an add only the new one, so the number must be read from
  // whichever side is there.
  EXPECT_EQ(history_item_number(entry_of(HistoryAction::kDelete, &before, nullptr)), 42);
  EXPECT_EQ(history_item_number(entry_of(HistoryAction::kAdd, nullptr, &before)), 42);
  // An image of the wrong length is no inventory record: no rows, and said.
  Image short_image = before;
  // One byte less than the fixed record length is enough for the image to be refused.
  short_image.record.pop_back();
  std::vector<std::string> warnings;
  EXPECT_TRUE(
      history_rows(entry_of(HistoryAction::kAdd, nullptr, &short_image), &warnings).empty());
  ASSERT_EQ(warnings.size(), 1u);
  // The message can name only the entry, because without a readable record there is no item
  // number; history_item_number() answers 0 for the same entry.
  EXPECT_EQ(warnings[0], "history entry 7 holds no inventory record; left out");
  EXPECT_EQ(history_item_number(entry_of(HistoryAction::kAdd, nullptr, &short_image)), 0);
}

TEST(HistoryRowsTest, AValueWithNoExactFormIsWrittenEmptyAndSaid) {
  records::InventoryRecord item = an_item();
  // A telephone number is kept as a number, so the record can hold a fraction that has no written
  // form as a telephone number.
  item.PUB_PHONE = 12.5;
  const Image after = image_of(item);
  std::vector<std::string> warnings;
  const auto rows = history_rows(entry_of(HistoryAction::kAdd, nullptr, &after), &warnings);
  // An add lists only fields that are not empty, so a value written empty gets no row. The warning
  // is then the one sign that the field held something.
  for (const HistoryRow& row : rows) EXPECT_NE(row[4], "Publisher Phone");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "history entry 7, item 42, Publisher Phone: holds 12.5, which is no telephone "
            "number; written empty");
}

TEST(HistoryRowsTest, CsvQuotesAndGuardsCells) {
  // The cells cover a comma with quotes, a formula, a negative amount and an at sign. With the
  // guard on, the last three get a leading apostrophe, even the plain amount -5.00, while the
  // quoting stays the same in both forms.
  const HistoryRow rows[] = {
      {"2026-12-30T14:05:09+01:00", "alice", "42", "change", "Publisher", "Lotus, \"the\"",
       "=SUM(A1)"},
      {"2026-12-30T14:05:09-05:00", "bob", "42", "change", "Cost", "-5.00", "@x"},
  };
  std::string plain, safe;
  // The rows are added to the end of the string with a CR LF after each, and no header is written.
  append_history_csv(plain, rows, false);
  append_history_csv(safe, rows, true);
  EXPECT_EQ(
      plain,
      "2026-12-30T14:05:09+01:00,alice,42,change,Publisher,\"Lotus, \"\"the\"\"\",=SUM(A1)\r\n"
      "2026-12-30T14:05:09-05:00,bob,42,change,Cost,-5.00,@x\r\n");
  EXPECT_EQ(
      safe,
      "2026-12-30T14:05:09+01:00,alice,42,change,Publisher,\"Lotus, \"\"the\"\"\",'=SUM(A1)\r\n"
      "2026-12-30T14:05:09-05:00,bob,42,change,Cost,'-5.00,'@x\r\n");
}

}  // namespace
}  // namespace zentory::tools::exchange
