// The report model: block text images, items (literal, assigned, bound, pictures), the
// page-break rule with its footer and filler line feeds, the warm-up report and what a
// failing printer leaves the user to be told. Printed bytes go to a scratch file through
// ZENTORY_PRINTER and are compared with golden bytes written out by hand.
#include "reports/report_model.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "data/calendar.h"

namespace zentory::reports {
namespace {

namespace pictures = data::pictures;

// ---------------------------------------------------------------------------------------
// Block text images

struct ImageCase {
  const char* name;
  int lines;
  std::vector<Item> items;
  std::string expected;
};

class BlockImageTest : public ::testing::TestWithParam<ImageCase> {};

// The lines of an image are separated by LF CR and the last one ends with CR LF CR, so a block of
// n lines holds exactly n line feeds: three lines give two separators and one end. The count must
// agree with lines(), because a report adds up its paging from the line counts of its blocks.
TEST_P(BlockImageTest, TextImageAndLineCount) {
  Block block(GetParam().lines, GetParam().items);
  EXPECT_EQ(block.text(), GetParam().expected);
  EXPECT_EQ(block.lines(), GetParam().lines);
  EXPECT_EQ(std::count(block.text().begin(), block.text().end(), '\n'), block.lines());
}

// An item is given as line, column, width and source. Width 0 takes the literal's own length or
// the width of its picture: small_count() is three wide, so from column 2 it fills columns 2 to 4
// and the next item can stand in column 5. Items are laid down in list order, which decides who
// wins where two overlap.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BlockImageTest,
    ::testing::Values(
        ImageCase{"NoLinesIsOneCarriageReturn", 0, {}, "\r"},
        ImageCase{"OneEmptyLine", 1, {}, "\r\n\r"},
        ImageCase{"OneLine", 1, {{1, 1, 0, literal("ab")}}, "ab\r\n\r"},
        ImageCase{"ColumnCountsFromOne", 1, {{1, 4, 0, literal("ab")}}, "   ab\r\n\r"},
        ImageCase{"LinesSeparatedByLineFeedCarriageReturn",
                  2,
                  {{1, 1, 0, literal("a")}, {2, 1, 0, literal("b")}},
                  "a\n\rb\r\n\r"},
        ImageCase{"BlankLineInBetween",
                  3,
                  {{1, 1, 0, literal("a")}, {3, 2, 0, literal("c")}},
                  "a\n\r\n\r c\r\n\r"},
        ImageCase{"TrailingBlankLines", 3, {{1, 1, 0, literal("a")}}, "a\n\r\n\r\r\n\r"},
        ImageCase{"LiteralCutToItsWidth", 1, {{1, 1, 3, literal("abcdef")}}, "abc\r\n\r"},
        ImageCase{"LiteralFilledToItsWidth",
                  1,
                  {{1, 1, 5, literal("ab")}, {1, 7, 0, literal("|")}},
                  "ab    |\r\n\r"},
        ImageCase{"LineAsLongAsItsRightmostItem",
                  1,
                  {{1, 1, 0, literal("x")}, {1, 3, 4, assigned(0)}},
                  "x     \r\n\r"},
        ImageCase{"LaterItemOverwrites",
                  1,
                  {{1, 1, 0, literal("aaaaa")}, {1, 3, 0, literal("b")}},
                  "aabaa\r\n\r"},
        ImageCase{"PictureItemTakesThePicturesWidth",
                  1,
                  {{1, 2, 0, assigned(0, pictures::small_count())}, {1, 5, 0, literal("|")}},
                  "    |\r\n\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Items

enum Slot { kName, kCount, kDate };

// An assignment rewrites the full width of its item, so no tail of the longer value before it is
// left: after "abcde", assigning "x" gives x and four blanks. The refresh() in between shows that
// only bound items are read again.
TEST(BlockItemTest, AssignedTextIsCutOrBlankFilledAndStaysUntilAssignedAgain) {
  Block block(1, {{1, 1, 5, assigned(kName)}, {1, 6, 0, literal("|")}});
  block.assign(kName, "abc");
  EXPECT_EQ(block.text(), "abc  |\r\n\r");
  block.assign(kName, "abcdefgh");
  EXPECT_EQ(block.text(), "abcde|\r\n\r");
  block.refresh();
  EXPECT_EQ(block.text(), "abcde|\r\n\r");
  block.assign(kName, "x");
  EXPECT_EQ(block.text(), "x    |\r\n\r");
}

TEST(BlockItemTest, OneSlotMaySitInSeveralPlaces) {
  Block block(
      2, {{1, 1, 3, assigned(kName)}, {2, 2, 3, assigned(kName)}, {1, 5, 2, assigned(kCount)}});
  block.assign(kName, "ab");
  EXPECT_EQ(block.text(), "ab    \n\r ab \r\n\r");
}

// Every control byte (0x00-0x1F and 0x7F) inside a value, assigned or bound, prints as a
// blank; every other byte, the code page 437 letters and lines above 0x7F included, goes
// out as it is. The block's own LF CR line ends stay.
TEST(BlockItemTest, ControlBytesInValuesPrintAsBlanks) {
  // Held as unsigned char so that the loop and the failure message work with 0 to 127 as plain
  // numbers. The range gives 32 values and 0x7F makes 33.
  std::vector<unsigned char> controls;
  for (int byte = 0x00; byte < 0x20; ++byte) controls.push_back(static_cast<unsigned char>(byte));
  controls.push_back(0x7F);
  ASSERT_EQ(controls.size(), 33u);
  std::string bound_value;
  // The lambda refers to bound_value, so changing the variable is enough to change what the next
  // refresh() copies.
  Block block(2, {{1, 1, 3, assigned(kName)}, {2, 1, 3, bound([&] { return bound_value; })}});
  for (const unsigned char control : controls) {
    // The control byte is appended as a single char because a C string would end at the value
    // 0x00. The "@" after it shows that the rest of the value survives and keeps its column.
    const std::string value = std::string("a") + static_cast<char>(control) + "@";
    bound_value = value;
    // assign() changes its item at once while the bound item waits for refresh(), so both calls
    // must come before the image is compared.
    block.assign(kName, value);
    block.refresh();
    EXPECT_EQ(block.text(), "a @\n\ra @\r\n\r") << "byte " << int(control);
  }
  // Where char is signed, the bytes from 0x80 up are negative, and a plain "less than 0x20"
  // comparison would blank them as well. The blank and the tilde are the neighbours of the two
  // control ranges.
  for (const char kept : {' ', '~', '\x80', '\xb3', '\xdb', '\xff'}) {
    bound_value = std::string(1, kept);
    block.assign(kName, std::string(1, kept));
    block.refresh();
    EXPECT_EQ(block.text(), std::string(1, kept) + "  \n\r" + kept + "  \r\n\r") << int(kept);
  }
}

// Long values are checked eight bytes at a time: a control byte at any place of a value
// of any length, in the first word, the middle or the last few bytes, still prints as a
// blank.
TEST(BlockItemTest, ControlBytesAnywhereInLongValuesPrintAsBlanks) {
  Block block(1, {{1, 1, 24, assigned(kName)}});
  for (std::size_t length = 8; length <= 24; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char control : {'\x00', '\n', '\x1b', '\x7f'}) {
        std::string value(length, 'x');
        value[at] = control;
        block.assign(kName, value);
        std::string expected = std::string(length, 'x') + std::string(24 - length, ' ');
        expected[at] = ' ';
        ASSERT_EQ(block.text(), expected + "\r\n\r")
            << "length " << length << " at " << at << " byte " << int(control);
      }
    }
  }
}

// The count fills columns 1-3, the date 5-12 and the name 14-16. A number given to an item without
// a picture becomes left-aligned text, so 12.0 prints as "12 ". The date picture turns 0 into
// eight blanks, which with the gaps on both sides makes ten blanks between the 7 and the 12.
TEST(BlockItemTest, AssignedNumbersGoThroughTheItemsPicture) {
  Block block(1, {{1, 1, 0, assigned(kCount, pictures::small_count())},
                  {1, 5, 0, assigned(kDate, pictures::short_date_blank())},
                  {1, 14, 3, assigned(kName)}});
  block.assign(kCount, 7.0);
  block.assign(kDate, static_cast<double>(data::day_number({1994, 3, 5})));
  block.assign(kName, 12.0);
  EXPECT_EQ(block.text(), "  7  3/05/94 12 \r\n\r");
  block.assign(kDate, 0.0);
  EXPECT_EQ(block.text(), "  7          12 \r\n\r");
}

// The picture first makes its three characters "123" and the item then keeps the leftmost two,
// just as it cuts text. No sign of overflow is printed.
TEST(BlockItemTest, PictureCutToANarrowerWidth) {
  Block block(1, {{1, 1, 2, assigned(kCount, pictures::small_count())}});
  block.assign(kCount, 123.0);
  EXPECT_EQ(block.text(), "12\r\n\r");
}

// Binding stores where to read, not what was there, so the sources have to outlive the block.
// Before the first refresh() the items are blank at full width. Later changes stay invisible until
// the next refresh(), and a zero goes through item_number() as four blanks.
TEST(BlockItemTest, BoundFieldsAreCopiedAtEveryRefreshOnly) {
  data::FixedText<6> field("first");
  std::int16_t number = 4;
  std::string memo = "a note line longer than its width";
  Block block(2, {{1, 1, 6, bound(field)},
                  {1, 8, 4, bound(number, pictures::item_number())},
                  {2, 3, 6, bound([&memo] { return memo; })}});
  EXPECT_EQ(block.text(), "           \n\r        \r\n\r");  // nothing copied yet
  block.refresh();
  EXPECT_EQ(block.text(), "first     4\n\r  a note\r\n\r");
  field = "second";
  number = 0;
  memo = "ok";
  EXPECT_EQ(block.text(), "first     4\n\r  a note\r\n\r");
  block.refresh();
  EXPECT_EQ(block.text(), "second     \n\r  ok    \r\n\r");
}

// A number that stays the same is not written again, unless something else wrote over
// its places since: text assigned to its slot, or another item sharing them.
TEST(BlockItemTest, AnUnchangedNumberStillShowsAfterItsPlacesWereWrittenOver) {
  const double day = data::day_number({1994, 3, 5});
  Block dated(1, {{1, 1, 0, assigned(kDate, pictures::short_date_blank())}});
  dated.assign(kDate, day);
  dated.assign(kDate, "");
  EXPECT_EQ(dated.text(), "        \r\n\r");
  dated.assign(kDate, day);
  EXPECT_EQ(dated.text(), " 3/05/94\r\n\r");

  // Laid out first, the text is overwritten by the number at every refresh.
  std::string text = "abcd";
  std::int16_t number = 12;
  Block shared(1, {{1, 3, 4, bound([&text] { return text; })},
                   {1, 1, 4, bound(number, pictures::item_number())}});
  shared.refresh();
  EXPECT_EQ(shared.text(), "  12cd\r\n\r");
  text = "wxyz";
  shared.refresh();
  EXPECT_EQ(shared.text(), "  12yz\r\n\r");
}

// ---------------------------------------------------------------------------------------
// Reports on the printer

class ScratchPrinter {
 public:
  ScratchPrinter() {
    // mkdtemp() writes the final name over the six X characters, so it needs a writable buffer and
    // not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "zentory-rpt-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
    // The value is copied into a string because the pointer from getenv() may stop being valid
    // once setenv() changes the variable. saved_ stays empty when the variable was not set, which
    // the destructor needs to tell "unset" from "set to nothing".
    if (const char* value = getenv("ZENTORY_PRINTER")) saved_ = value;
    print_to((directory_ / "out.prn").string());
  }
  ~ScratchPrinter() {
    if (saved_) {
      setenv("ZENTORY_PRINTER", saved_->c_str(), 1);
    } else {
      unsetenv("ZENTORY_PRINTER");
    }
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing, which would end
    // the program if it happened in a destructor.
    std::filesystem::remove_all(directory_, ignored);
  }
  void print_to(const std::string& destination) {
    setenv("ZENTORY_PRINTER", destination.c_str(), 1);
  }
  std::string path(const char* name) const { return (directory_ / name).string(); }
  // Binary mode keeps each CR and LF as it was written. A file that does not exist reads as an
  // empty string, so a job that printed nothing compares equal to "".
  std::string printed() const {
    std::ifstream in(directory_ / "out.prn", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path directory_;
  std::optional<std::string> saved_;
};

// A two-line header with the page number in columns 6-8, the single-CR footer of the
// listings, and one- and three-line body blocks.
class ReportTest : public ::testing::Test {
 protected:
  // page_length counts body lines only: the two header lines are not part of it. The page number
  // item is bound to the global RPT_PAGE, so each header shows the value current when it is
  // printed.
  static ReportLayout layout(int page_length, bool with_footer = true) {
    return {.page_length = page_length,
            .header = Block(2, {{1, 1, 0, literal("HEAD")},
                                {1, 6, 3, bound(RPT_PAGE, pictures::small_count())},
                                {2, 1, 0, literal("----")}}),
            .footer = with_footer ? std::optional<Block>(Block::carriage_return()) : std::nullopt};
  }

  static constexpr const char* kPage1 = "HEAD   1\n\r----\r\n\r";
  static constexpr const char* kPage2 = "HEAD   2\n\r----\r\n\r";
  static constexpr const char* kPage3 = "HEAD   3\n\r----\r\n\r";
  static constexpr const char* kOne = "one\r\n\r";
  static constexpr const char* kThree = "t1\n\rt2\n\rt3\r\n\r";

  // What reached the scratch file, once the printer's job has ended.
  std::string printed() {
    // The job may still hold bytes or have a command running, so it must end before the file is
    // read. A report printed afterwards starts a new job whose output is added to the same file,
    // so a second call returns the earlier bytes too.
    job_.close();
    return printer_.printed();
  }

  Block one_{1, {{1, 1, 0, literal("one")}}};
  Block three_{3, {{1, 1, 0, literal("t1")}, {2, 1, 0, literal("t2")}, {3, 1, 0, literal("t3")}}};
  // The order of these two members matters: job_ is destroyed first, while the scratch directory
  // and the printer variable are still in place.
  ScratchPrinter printer_;
  printer::Printer job_;
};

// Repeats a piece of expected output. It binds tighter than +, so in kPage1 + std::string(kOne) *
// 5 only the body line is repeated. The piece must be a std::string, as a bare literal would not
// find this operator.
std::string operator*(const std::string& piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

// At the end of a page come a CR, one LF for each unused body line and then the footer block. Here
// 5 - 1 = 4 line feeds are sent, followed by the footer's own CR. The header leaves RPT_LINE at 0.
TEST_F(ReportTest, OpenPrintsTheFirstHeaderAndCloseFillsThePage) {
  Report report(layout(5), job_);
  report.open();
  EXPECT_EQ(RPT_PAGE, 1);
  EXPECT_EQ(RPT_LINE, 0);
  report.print(one_);
  EXPECT_EQ(RPT_LINE, 1);
  report.close();
  EXPECT_FALSE(report.is_open());
  EXPECT_EQ(printed(), std::string(kPage1) + kOne + "\r" + "\n\n\n\n" + "\r");
  EXPECT_EQ(report.error_code(), 0);
  EXPECT_EQ(report.error_notice(), "");
}

TEST_F(ReportTest, PrintingOnAClosedReportOpensIt) {
  Report report(layout(5), job_);
  report.print(one_);
  EXPECT_TRUE(report.is_open());
  report.close();
  EXPECT_EQ(printed(), std::string(kPage1) + kOne + "\r\n\n\n\n\r");
}

TEST_F(ReportTest, FullPageEndsWithoutFillerAndTheNextBlockStartsAPage) {
  Report report(layout(5), job_);
  report.open();
  // The first five blocks bring the count to exactly 5 and cause no break. The sixth finds 5 + 1 >
  // 5, so the break comes only when another block needs room, with 5 - 5 = 0 filler lines.
  for (int i = 0; i < 6; ++i) report.print(one_);
  EXPECT_EQ(RPT_PAGE, 2);
  report.close();
  EXPECT_EQ(printed(), kPage1 + std::string(kOne) * 5 + "\r" + "\r" +  // no filler
                           kPage2 + kOne + "\r" + "\n\n\n\n" + "\r");
}

// A block is not split over two pages. The first page stops at 3 of 5 lines and gets two filler
// lines. The second holds 3 + 1 = 4 and gets one at close.
TEST_F(ReportTest, BlockThatDoesNotFitMovesWhole) {
  Report report(layout(5), job_);
  report.open();
  report.print(three_);
  report.print(three_);  // 3 + 3 > 5
  report.print(one_);    // 3 + 1 fits
  report.close();
  EXPECT_EQ(printed(), std::string(kPage1) + kThree + "\r" + "\n\n" + "\r" + kPage2 + kThree +
                           kOne + "\r" + "\n" + "\r");
}

// The fit is tested on an empty page too: 0 + 3 > 2 breaks at once, so page 1 comes out with two
// filler lines and no body. The long block then goes whole onto page 2. The last page passes its
// length the same way after one line on page 3.
TEST_F(ReportTest, OverFullPageGetsNoFooterAtTheBreakAndNoFillerAtClose) {
  Report report(layout(2), job_);
  report.open();
  report.print(three_);  // longer than a page: its page is over-full
  EXPECT_EQ(RPT_LINE, 3);
  report.print(one_);  // over-full: a new header without a footer first
  report.print(three_);
  report.close();  // over-full again: the footer has no filler
  EXPECT_EQ(printed(),
            std::string(kPage1) + "\r" + "\n\n" + "\r" +  // the empty first page, filled
                kPage2 + kThree +                         // over-full
                kPage3 + kOne + "\r" + "\n" + "\r" +      // footer with its filler
                "HEAD   4\n\r----\r\n\r" + kThree + "\r" + "\r");
}

// Page length 0 switches the fit test off: twelve body lines stay under one header, and with no
// length to fill up to the close sends only the CR and the footer.
TEST_F(ReportTest, WithoutPagingBlocksFlowAndTheFooterHasNoFiller) {
  Report report(layout(0), job_);
  report.open();
  for (int i = 0; i < 4; ++i) report.print(three_);
  report.close();
  EXPECT_EQ(printed(), kPage1 + std::string(kThree) * 4 + "\r" + "\r");
  EXPECT_EQ(RPT_PAGE, 1);
}

// The filler belongs to the footer: without one, neither the break after two lines nor the close
// at one line of two sends any line feed.
TEST_F(ReportTest, WithoutFooterABreakIsJustTheNextHeader) {
  Report report(layout(2, /*with_footer=*/false), job_);
  report.open();
  for (int i = 0; i < 3; ++i) report.print(one_);
  report.close();
  EXPECT_EQ(printed(), kPage1 + std::string(kOne) * 2 + kPage2 + kOne);
}

TEST_F(ReportTest, FooterLinesCountAfterTheFiller) {
  ReportLayout with_lines = layout(4);
  // The footer keeps a reference to this variable, so it must be declared before the report and
  // stay alive until the close has printed.
  std::int16_t pages_seen = 0;
  with_lines.footer = Block(1, {{1, 1, 0, literal("end of page")},
                                {1, 13, 3, bound(pages_seen, pictures::small_count())}});
  Report report(std::move(with_lines), job_);
  report.open();
  report.print(one_);
  pages_seen = 9;  // bound fields of the footer are refreshed when it prints
  report.close();
  // One body line, three filler lines and the footer's own line give 5, one more than the page
  // length of 4. The filler therefore makes no room for the footer, whose lines come on top.
  EXPECT_EQ(RPT_LINE, 1 + 3 + 1);
  EXPECT_EQ(printed(), std::string(kPage1) + kOne + "\r" + "\n\n\n" + "end of page   9\r\n\r");
}

// The first print() opens the report and prints the header with "ACME". The new name is read when
// the second print() breaks the page, so page 2 shows it although the header block was built once.
// Each page is full with one line, which leaves only the two CRs.
TEST_F(ReportTest, HeaderBoundFieldsAreRefreshedOnEveryPage) {
  data::FixedText<5> company("ACME");
  ReportLayout bound_header = layout(1);
  bound_header.header =
      Block(1, {{1, 1, 5, bound(company)}, {1, 7, 3, bound(RPT_PAGE, pictures::small_count())}});
  Report report(std::move(bound_header), job_);
  report.print(one_);
  company = "ZEN";
  report.print(one_);
  report.close();
  EXPECT_EQ(printed(),
            "ACME    1\r\n\r" + std::string(kOne) + "\r\r" + "ZEN     2\r\n\r" + kOne + "\r\r");
}

TEST_F(ReportTest, EveryOpenStartsThePagesAgainAndCloseIsOnce) {
  Report report(layout(1), job_);
  report.open();
  report.print(one_);
  report.print(one_);
  EXPECT_EQ(RPT_PAGE, 2);
  report.close();
  report.close();  // already closed: nothing more
  // printed() ends the job, so what follows also shows that a closed report can be opened again on
  // a new job. That page has no body and gets one filler line.
  const std::string first = printed();
  EXPECT_EQ(first, kPage1 + std::string(kOne) + "\r\r" + kPage2 + kOne + "\r\r");

  report.open();
  EXPECT_EQ(RPT_PAGE, 1);
  report.close();
  EXPECT_EQ(printed(), first + kPage1 + "\r\n\r");
}

// Opening again drops the unfinished page without filler or footer and sets the counters back. The
// close then fills three lines and not two, as the line printed before no longer counts.
TEST_F(ReportTest, OpeningAnOpenReportStartsItsPagesAgain) {
  Report report(layout(3), job_);
  report.open();
  report.print(one_);
  report.open();
  report.close();
  EXPECT_EQ(printed(), kPage1 + std::string(kOne) + kPage1 + "\r\n\n\n\r");
}

TEST_F(ReportTest, PageNumberAndLineCounterAreSharedBetweenReports) {
  Report first(layout(5), job_);
  Report second(layout(5), job_);
  first.open();
  first.print(one_);
  first.print(one_);
  EXPECT_EQ(RPT_LINE, 2);
  EXPECT_EQ(second.body_lines_used(), 2);
  first.close();
  second.open();
  EXPECT_EQ(RPT_PAGE, 1);
  EXPECT_EQ(RPT_LINE, 0);
  second.close();
}

// The shapes the program prints: the listings (10-line header, 49 body lines, items of
// 6 + 1 lines) and the order form (a 29-line header on a page of 30).
TEST_F(ReportTest, EmptyListingIsAHeaderAndAFilledPage) {
  Report listing({.page_length = 49,
                  .header = Block(10, {{1, 77, 3, bound(RPT_PAGE, pictures::small_count())}}),
                  .footer = Block::carriage_return()},
                 job_);
  const std::string header = std::string(76, ' ') + "  1" + std::string("\n\r") * 9 + "\r\n\r";
  // A block of no lines prints its CR without moving RPT_LINE, so the whole 49 lines are still
  // unused when the report closes.
  Block end = Block::carriage_return();
  listing.open();
  listing.print(end);
  listing.close();
  EXPECT_EQ(printed(), header + "\r" + "\r" + std::string(49, '\n') + "\r");
}

TEST_F(ReportTest, SeventhItemFillsTheListingPageAndTheEighthStartsPageTwo) {
  Report listing({.page_length = 49,
                  .header = Block(1, {{1, 71, 0, literal("Page:")},
                                      {1, 77, 3, bound(RPT_PAGE, pictures::small_count())}}),
                  .footer = Block::carriage_return()},
                 job_);
  // The loop below counts with the bound variable itself, so each print() of the detail block
  // picks up the current item number.
  std::int16_t item = 0;
  Block detail(6, {{1, 2, 4, bound(item, pictures::item_number())}});
  Block dotted(1, {{1, 3, 3, literal("...")}});
  // Seven items use 7 * (6 + 1) = 49 lines and fill the page exactly. The eighth detail finds 49 +
  // 6 > 49 and moves to page 2, where its seven lines leave 42 to fill. The first print() also
  // opens the listing.
  for (item = 1; item <= 8; ++item) {
    listing.print(detail);
    listing.print(dotted);
  }
  listing.close();

  const std::string pad(70, ' ');
  // Six lines in the image: five separators and the closing CR LF CR. The number is passed already
  // padded to four columns.
  const auto detail_of = [](const char* number) {
    return " " + std::string(number) + std::string("\n\r") * 5 + "\r\n\r";
  };
  std::string expected = pad + "Page:   1\r\n\r";
  for (const char* number : {"   1", "   2", "   3", "   4", "   5", "   6", "   7"}) {
    expected += detail_of(number) + "  ...\r\n\r";
  }
  expected += std::string("\r") + "\r";  // 49 lines used: no filler
  expected += pad + "Page:   2\r\n\r" + detail_of("   8") + "  ...\r\n\r";
  expected += "\r" + std::string(42, '\n') + "\r";
  EXPECT_EQ(printed(), expected);
}

TEST_F(ReportTest, OrderFormMovesThePaperThirtyLinesPastTheForm) {
  Report form({.page_length = 30,
               .header = Block(29, {{1, 36, 0, literal("ORDER FORM")}}),
               .footer = Block::carriage_return(),
               .page_number = nullptr},
              job_);
  // A value that an open() counting from 1 would overwrite, so a changed counter is noticed.
  RPT_PAGE = 17;
  Block carriage_return = Block::carriage_return();
  form.open();
  // Both body blocks are single CRs and use no lines. The filler is therefore the full 30, after
  // the 29 line feeds of the header.
  form.print(carriage_return);
  form.print(carriage_return);
  form.close();
  EXPECT_EQ(RPT_PAGE, 17);  // a form without a page number leaves the counter alone
  const std::string header =
      std::string(35, ' ') + "ORDER FORM" + std::string("\n\r") * 28 + "\r\n\r";
  EXPECT_EQ(printed(), header + "\r\r" + "\r" + std::string(30, '\n') + "\r");
}

TEST_F(ReportTest, WarmUpReportIsOneCarriageReturnAndTouchesNoCounter) {
  // Neither counter holds a value that a normal open() would set, which makes a reset by the
  // warm-up visible.
  RPT_PAGE = 42;
  RPT_LINE = 7;
  print_warm_up_report(job_);
  // This has to be checked before printed(), which closes the job.
  EXPECT_TRUE(job_.is_open());  // the report that follows goes on the same job
  EXPECT_EQ(printed(), "\r");
  EXPECT_EQ(Report::failure_notice(job_), "");
  EXPECT_EQ(RPT_PAGE, 42);
  EXPECT_EQ(RPT_LINE, 7);
}

// Bytes go out in large pieces: whatever the piece boundaries, everything arrives in
// order, and a report dropped while open (a restart unwinding through a listing) still
// delivers what it printed.
TEST_F(ReportTest, ManyChunksArriveWholeAndInOrder) {
  Report report(layout(0), job_);
  std::string expected = kPage1;
  int counter = 0;
  Block numbered(1, {{1, 1, 6, bound([&counter] { return std::to_string(counter); })}});
  // Pieces of the size a file takes, the larger of the two.
  for (counter = 1; expected.size() <= 3 * kFileChunk; ++counter) {
    report.print(numbered);
    expected += numbered.text();
  }
  report.close();
  EXPECT_EQ(printed(), expected + "\r\r");
}

// The destructor adds neither filler nor footer: the page ends after its last body line. The job
// lives outside the report, so the bytes are still delivered when it closes.
TEST_F(ReportTest, ReportDroppedWhileOpenDeliversWhatItPrinted) {
  {
    Report report(layout(5), job_);
    report.print(one_);
  }
  EXPECT_EQ(printed(), std::string(kPage1) + kOne);
}

// ---------------------------------------------------------------------------------------
// A printer that fails

TEST_F(ReportTest, UnopenableDestinationIsOneErrorAndTheReportRunsOn) {
  const std::string missing = printer_.path("no-such-dir/out.prn");
  printer_.print_to(missing);
  Report report(layout(1), job_);
  report.open();
  report.print(one_);
  report.print(one_);
  EXPECT_EQ(RPT_PAGE, 2);  // paging goes on; the pages only fail to come out
  report.close();
  // A failed open is already known while the job is still open, unlike the exit status of a
  // command.
  EXPECT_EQ(report.error_code(), ENOENT);
  EXPECT_EQ(report.error_notice().rfind("The report had an error: ", 0), 0u);
  EXPECT_TRUE(report.error_notice().ends_with("no-such-dir/out.prn: No such file or directory"))
      << report.error_notice();

  // The next job reads the variable again and forgets the failure.
  job_.close();
  printer_.print_to(printer_.path("out.prn"));
  report.open();
  report.close();
  EXPECT_EQ(report.error_code(), 0);
  EXPECT_EQ(report.error_notice(), "");
  EXPECT_EQ(printed(), kPage1 + std::string("\r\n\r"));  // filler 1
}

TEST_F(ReportTest, FailingCommandIsReportedAfterClose) {
  printer_.print_to("|false");
  Report report(layout(5), job_);
  report.open();
  // Two blocks of three lines do not fit on five, so each gets its own page of 17 header, 13 body
  // and 4 closing bytes: 34 * 2000 = 68000 in all.
  for (int i = 0; i < 2000; ++i) report.print(three_);  // well past what a pipe holds
  report.close();
  // The exit status exists only once the command has ended, so the job is closed before the error
  // is asked for. A non-zero status is reported as EIO.
  job_.close();
  EXPECT_EQ(report.error_code(), EIO);
  EXPECT_EQ(report.error_notice(), "The report had an error: print command exit status 1");
}

// /dev/full opens normally and fails on writing, so this takes another path than a destination
// that cannot be opened. There is no Report object to ask, hence the static failure_notice() on
// the job.
TEST_F(ReportTest, WarmUpReportTellsItsOwnFailure) {
  printer_.print_to("/dev/full");
  print_warm_up_report(job_);
  EXPECT_EQ(Report::failure_notice(job_),
            "The report had an error: /dev/full: No space left on device");
}

TEST_F(ReportTest, CommandDestinationGetsTheSameBytes) {
  // A leading | makes the rest a shell command. The single quotes keep the path one word even if
  // the temporary directory has blanks in its name.
  printer_.print_to("|cat > '" + printer_.path("out.prn") + "'");
  Report report(layout(5), job_);
  report.print(three_);
  report.close();
  EXPECT_EQ(report.error_notice(), "");
  EXPECT_EQ(printed(), std::string(kPage1) + kThree + "\r\n\n\r");
}

// Closing a report leaves the printer's job open: the warm-up and the report after it
// reach one command, started once, and the job ends when the print does.
TEST_F(ReportTest, WarmUpAndReportAfterItAreOneJob) {
  const std::string starts = printer_.path("starts");
  // Each start of the command appends one line to a file of its own, so the number of lines tells
  // how often it ran. cat then takes the printed bytes.
  printer_.print_to("|echo started >> '" + starts + "'; cat > '" + printer_.path("out.prn") + "'");
  print_warm_up_report(job_);
  Report report(layout(5), job_);
  report.print(three_);
  report.close();
  EXPECT_TRUE(job_.is_open());
  // Calling printed() first ends the job and so lets the command finish before the file of starts
  // is read.
  EXPECT_EQ(printed(), "\r" + std::string(kPage1) + kThree + "\r\n\n\r");
  std::ifstream in(starts);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "started\n");
}

}  // namespace
}  // namespace zentory::reports
