// The four listings printed to ZENTORY.PRN from small inventories and compared byte for
// byte with golden files written out by hand from the listing layouts; the printer
// warning in front of them, the Ctrl-Esc abort, the current record kept, and what the
// user is told when the printer fails.
#include "reports/listings.h"

#include <cerrno>
#include <string>
#include <vector>

#include "data/records/files.h"
#include "data/records/globals.h"
#include "platform/run/run_control.h"
#include "platform/terminal/keys.h"
#include "reports/listing_fixture.h"
#include "reports/listing_samples.h"
#include "screens/screen.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using run::Procedure;

// ---------------------------------------------------------------------------------------
// Golden listings

struct GoldenCase {
  const char* name;
  Procedure listing;
  const Site* site;
  std::vector<ListedItem> (*inventory)();
  const char* golden;
};

std::vector<ListedItem> no_items() {
  return {};
}

class GoldenListing : public ListingTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenListing, PrintsItsGoldenBytes) {
  site(*GetParam().site);
  items(GetParam().inventory());
  script().key(kEnter);
  EXPECT_EQ(run(GetParam().listing), run::kExitNormal);
  EXPECT_EQ(printed(), golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(
    Inventories, GoldenListing,
    ::testing::Values(
        // The warm-up CR, one header, the end block's CR and a page filled to 49 lines.
        GoldenCase{"EmptyInventory", reports::RPT_ITEM, &samples::kHarbourLight, no_items,
                   "empty.prn"},
        GoldenCase{"SevenItemsFillPageOneTheEighthStartsPageTwo", reports::RPT_ITEM,
                   &samples::kHarbourLight, samples::eight_items, "eight_items.prn"},
        GoldenCase{"NoteLinesBlocksMovingWholeAndADottedLineStartingAPage", reports::RPT_ITEM,
                   &samples::kHarbourLight, samples::noted_items, "notes.prn"},
        GoldenCase{"ByItemNumber", reports::RPT_ITEM, &samples::kNorthwest, samples::five_items,
                   "by_item.prn"},
        GoldenCase{"ByProductName", reports::RPT_PRODUCT, &samples::kNorthwest, samples::five_items,
                   "by_product.prn"},
        GoldenCase{"ByInstallationLocation", reports::RPT_WHEREINS, &samples::kNorthwest,
                   samples::five_items, "by_whereins.prn"},
        GoldenCase{"ByStorageLocation", reports::RPT_WHERESTO, &samples::kNorthwest,
                   samples::five_items, "by_wheresto.prn"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-Enter on the warning prints just as Enter does.
TEST_F(ListingTest, CtrlEnterOnTheWarningPrints) {
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kCtrlEnter);
  run(reports::RPT_PRODUCT);
  EXPECT_EQ(printed(), golden("by_product.prn"));
}

// Every report opens the printer afresh and appends: two listings, one after the other.
// (The pause keeps the second Enter from arriving while the first listing prints, which
// would throw it away.)
TEST_F(ListingTest, EachListingIsAppendedToThePrinterFile) {
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kEnter).pause(1).key(kEnter);
  EXPECT_EQ(run([] {
              reports::RPT_WHEREINS();
              reports::RPT_WHERESTO();
            }),
            run::kExitNormal);
  EXPECT_EQ(printed(), golden("by_whereins.prn") + golden("by_wheresto.prn"));
}

// ---------------------------------------------------------------------------------------
// The warning

TEST_F(ListingTest, EscAndCtrlEscOnTheWarningPrintNothingAndChangeNothing) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  for (const int key : {kEsc, kCtrlEsc}) {
    records::ZEN = {};
    records::ZEN.PRODUCT = "left in the buffer";
    script().key(key);
    EXPECT_EQ(run(reports::RPT_ITEM), run::kExitNormal) << key;
    EXPECT_EQ(printed(), std::nullopt) << key;
    EXPECT_EQ(records::ZEN.PRODUCT.str().substr(0, 18), "left in the buffer") << key;
  }
}

TEST_F(ListingTest, WarningIsShownBeforeAnythingIsPrinted) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().key(kEsc);
  run(reports::RPT_WHERESTO);
  EXPECT_TRUE(shows(shown(), 10, 25, "A Report Is About To be Printed"));
}

// ---------------------------------------------------------------------------------------
// Ctrl-Esc while printing

TEST_F(ListingTest, CtrlEscWaitingStopsAfterTheFirstBlockAndFillsThePage) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().keys({kEnter, kCtrlEsc});
  EXPECT_EQ(run(reports::RPT_ITEM), run::kExitNormal);
  EXPECT_EQ(printed(), golden("abort_first_block.prn"));
}

TEST_F(ListingTest, CtrlEscArrivingLaterStopsAfterTheBlockBeingPrinted) {
  site(samples::kHarbourLight);
  items(samples::noted_items());
  // The keys typed ahead are read and thrown away at the first check; Ctrl-Esc comes at
  // the fourth, after item 1's note lines and before its dotted line.
  script().keys({kEnter, 'a', kDown});
  bool read = false;
  EXPECT_EQ(run_with_late_key(reports::RPT_ITEM, kCtrlEsc, 4, &read), run::kExitNormal);
  EXPECT_TRUE(read);
  EXPECT_EQ(printed(), golden("abort_before_dotted_line.prn"));
}

TEST_F(ListingTest, KeysOtherThanCtrlEscAreThrownAway) {
  site(samples::kHarbourLight);
  items(samples::noted_items());
  script().key(kEnter);
  bool read = false;
  EXPECT_EQ(run_with_late_key(reports::RPT_ITEM, kEsc, 10, &read), run::kExitNormal);
  EXPECT_TRUE(read);
  EXPECT_EQ(printed(), golden("notes.prn"));
}

// ---------------------------------------------------------------------------------------
// The current record

struct EndingCase {
  const char* name;
  std::vector<int> keys;  // after the warning
};

class CurrentRecordKept : public ListingTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(CurrentRecordKept, AfterTheListingTheCurrentRecordIsReadBack) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().key(kEnter);
  for (const int key : GetParam().keys) script().key(key);
  std::int32_t before = 0, after = 0;
  int item_after = 0;
  run([&] {
    before = make_current(42);
    reports::RPT_PRODUCT();
    after = records::ZENTORY_FILE().pointer();
    item_after = records::ZEN.ITEM;
  });
  ASSERT_NE(before, 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(item_after, 42);
  EXPECT_TRUE(printed().has_value());
}

INSTANTIATE_TEST_SUITE_P(Endings, CurrentRecordKept,
                         ::testing::Values(EndingCase{"PrintedToTheEnd", {}},
                                           EndingCase{"StoppedWithCtrlEsc", {kCtrlEsc}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no record read yet there is nothing to read back: the buffer is left as it was,
// not holding the last item listed (or the lowest values it was cleared to).
TEST_F(ListingTest, WithoutACurrentRecordTheBufferIsLeftAsItWas) {
  site(samples::kHarbourLight);
  for (const bool empty : {false, true}) {
    items(empty ? std::vector<ListedItem>{} : samples::eight_items());
    records::ZEN = {};
    records::ZEN.ITEM = 77;
    records::ZEN.PRODUCT = "typed but never saved";
    script().key(kEnter);
    run(reports::RPT_ITEM);
    EXPECT_EQ(records::ZEN.ITEM, 77) << empty;
    EXPECT_EQ(records::ZEN.PRODUCT.str().substr(0, 21), "typed but never saved") << empty;
  }
}

// ---------------------------------------------------------------------------------------
// A printer that fails

bool notice_seen(const std::vector<terminal::CellScreen>& frames, const std::string& part) {
  for (const auto& frame : frames) {
    if (frame.text(11).find("PRINTER PROBLEM") != std::string::npos &&
        frame.text(13).find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

struct FailureCase {
  const char* name;
  const char* destination;  // "%" stands for the test's directory
  const char* told;         // part of the notice
};

class FailingPrinter : public ListingTest, public ::testing::WithParamInterface<FailureCase> {};

// The warm-up and the listing both fail, but the user is told once: one key ends the
// notice and the listing returns, with the inventory untouched.
TEST_P(FailingPrinter, IsToldOnceAndNothingElseSuffers) {
  std::string destination = GetParam().destination;
  if (const auto at = destination.find('%'); at != std::string::npos) {
    destination.replace(at, 1, path(""));
  }
  print_to(destination);
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().key(kEnter).pause(1).key('k');  // 'k' comes after the printing
  EXPECT_EQ(run(reports::RPT_ITEM), run::kExitNormal);
  EXPECT_EQ(script().keys_left(), 0u);
  EXPECT_TRUE(notice_seen(script().frames(), GetParam().told));
  // The notice is gone again: the last frame before the end shows no trace of it.
  EXPECT_EQ(run::display().text(11).find("PRINTER PROBLEM"), std::string::npos);
  EXPECT_EQ(stored_items(), (std::vector<int>{1, 2, 3, 10, 42, 100, 999, 1234}));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, FailingPrinter,
    ::testing::Values(
        FailureCase{"MissingDirectory", "%no-such-dir/out.prn", "No such file or directory"},
        FailureCase{"DeviceWithNoSpace", "/dev/full", "No space left on device"},
        FailureCase{"CommandThatExitsAtOnce", "|false", "exit status 1"},
        FailureCase{"CommandThatIsNotThere", "|no-such-print-command-here", "exit status 127"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListingTest, PrintCommandGetsTheSameBytes) {
  print_to("|cat >> '" + path("ZENTORY.PRN") + "'");
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kEnter);
  EXPECT_EQ(run(reports::RPT_ITEM), run::kExitNormal);
  EXPECT_EQ(printed(), golden("by_item.prn"));
  EXPECT_FALSE(notice_seen(script().frames(), ""));
}

TEST_F(ListingTest, NoNoticeWhenPrintingWorked) {
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kEnter);
  EXPECT_EQ(run(reports::RPT_ITEM), run::kExitNormal);
  EXPECT_FALSE(notice_seen(script().frames(), ""));
}

}  // namespace
}  // namespace zentory::testing
