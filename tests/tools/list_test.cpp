// zentory --list: the listing on standard output is the golden listing the reports menu
// prints, byte for byte, in each order; the names a user may give an order; and the
// refusals that leave the files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "command_line/list_mode.h"
#include "command_line/tool_modes.h"
#include "data/calendar.h"
#include "records/files.h"
#include "records/globals.h"
#include "reports/listing_samples.h"
#include "tools_fixture.h"

namespace zentory::testing {
namespace {

using reports::ListingOrder;

// Runs the listing two ways and keeps the status, standard output and standard error of each run
// in a Written. list() calls run_list with a fixed date, so its output can be held whole against a
// golden text; command() goes through the command line's arguments, and its date is today's. Both
// read the files in the current directory, so a test first writes them with site_file() and
// items(). Where a run must leave the files alone, files_now() is taken once they are set up and
// compared again after the run.
struct Written {
  int status = -1;
  std::string out;
  std::string err;
};

class ListModeTest : public ListingTest {
 protected:
  // The site file on disk holding `s`; the record in memory is blank again, so that
  // what the listing heads its pages with comes from the file.
  static void site_file(const Site& s) {
    site(s);
    // The ASSERT checks need a function returning void, and they leave this function only: a
    // failure here is recorded, but the calling test runs on.
    auto& file = records::SITEINFO_FILE();
    file.create();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    file.add();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
    file.close();
    records::SIT = {};
  }

  static Written list(ListingOrder order) {
    std::istringstream in;
    std::ostringstream out, err;
    tools::Console console{in, out, err};
    Written w;
    // The date is passed in rather than read from a clock, and it is the "September 30, 1993" that
    // the golden texts carry.
    w.status = command_line::run_list(order, data::day_number({1993, 9, 30}), console);
    w.out = out.str();
    w.err = err.str();
    return w;
  }

  static Written command(const std::vector<std::string_view>& arguments) {
    std::istringstream in;
    std::ostringstream out, err;
    tools::Console console{in, out, err};
    Written w;
    // No status returned becomes -1, which matches neither the 0 nor the 2 that the tests expect.
    w.status = command_line::run_tool_mode(arguments, console).value_or(-1);
    w.out = out.str();
    w.err = err.str();
    return w;
  }

  // Every file's name and bytes.
  std::map<std::string, std::string> files_now() const {
    // Keyed by name, so the order in which the directory is walked does not matter, and comparing
    // two maps shows a file added, removed or changed.
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      // Binary, so that the bytes are compared with no translation of line ends.
      std::ifstream in(entry.path(), std::ios::binary);
      all[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }
};

// The site is held by address and the items by a function, so registering the cases builds no
// inventory; each test calls the function when it runs.
struct GoldenCase {
  const char* name;
  ListingOrder order;
  const Site* site;
  std::vector<ListedItem> (*inventory)();
  const char* golden;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in GoldenCase's namespace.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<ListedItem> no_items() {
  return {};
}

// The fixture already brings GoogleTest's Test base, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class ListGolden : public ListModeTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(ListGolden, StandardOutputGetsThePrintedBytes) {
  site_file(*GetParam().site);
  items(GetParam().inventory());
  const auto before = files_now();
  const Written w = list(GetParam().order);
  EXPECT_EQ(w.status, 0) << w.err;
  // Checked apart from the status, because a listing can end with 0 and still complain on standard
  // error, as it does when the site file is missing.
  EXPECT_EQ(w.err, "");
  EXPECT_EQ(w.out, golden(GetParam().golden));
  EXPECT_EQ(files_now(), before) << "a listing writes nothing";
}

// The last argument names each test after its case, so the names must differ from one another and
// hold only characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Orders, ListGolden,
    ::testing::Values(GoldenCase{"ByItemNumber", ListingOrder::kByItem, &samples::kNorthwest,
                                 samples::five_items, "by_item.prn"},
                      GoldenCase{"ByProductName", ListingOrder::kByProduct, &samples::kNorthwest,
                                 samples::five_items, "by_product.prn"},
                      GoldenCase{"ByInstallationLocation", ListingOrder::kByInstallation,
                                 &samples::kNorthwest, samples::five_items, "by_whereins.prn"},
                      GoldenCase{"ByStorageLocation", ListingOrder::kByStorage,
                                 &samples::kNorthwest, samples::five_items, "by_wheresto.prn"},
                      GoldenCase{"EmptyInventory", ListingOrder::kByItem, &samples::kHarbourLight,
                                 no_items, "empty.prn"},
                      GoldenCase{"PageTwo", ListingOrder::kByItem, &samples::kHarbourLight,
                                 samples::eight_items, "eight_items.prn"},
                      GoldenCase{"NoteLines", ListingOrder::kByItem, &samples::kHarbourLight,
                                 samples::noted_items, "notes.prn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListingOrderNamed, TakesTheWordsAUserTries) {
  const std::vector<std::pair<const char*, ListingOrder>> known = {
      {"item", ListingOrder::kByItem},
      {"1", ListingOrder::kByItem},
      {"Number", ListingOrder::kByItem},
      {"product", ListingOrder::kByProduct},
      {"2", ListingOrder::kByProduct},
      {"NAME", ListingOrder::kByProduct},
      {"whereins", ListingOrder::kByInstallation},
      {"installed", ListingOrder::kByInstallation},
      {"3", ListingOrder::kByInstallation},
      {"wheresto", ListingOrder::kByStorage},
      {"stored", ListingOrder::kByStorage},
      {"Storage", ListingOrder::kByStorage},
      {"4", ListingOrder::kByStorage},
  };
  for (const auto& [name, order] : known) {
    const auto got = command_line::listing_order_named(name);
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_EQ(*got, order) << name;
  }
  // Case is ignored above, but the whole word must match: "pub" is no order, a leading blank is
  // not trimmed and "items2" is not cut down to "item".
  for (const char* name : {"", "0", "5", "pub", "publisher", "items2", " item"})
    EXPECT_FALSE(command_line::listing_order_named(name).has_value()) << name;
}

TEST_F(ListModeTest, ANameOnTheCommandLineListsThatOrder) {
  site_file(samples::kNorthwest);
  items(samples::five_items());
  // Today's date heads the command's listing: compare everything else.
  const Written by_name = command({"--list", "installed"});
  const Written by_number = command({"--list", "3"});
  EXPECT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_EQ(by_name.out, by_number.out);
  const std::string want = golden("by_whereins.prn");
  // Today's date may be shorter than "September 30, 1993", yet the sizes must agree: the date may
  // not move the bytes behind it. The comparison after the date relies on this, for it cuts both
  // texts at the same offset.
  ASSERT_EQ(by_name.out.size(), want.size());
  const std::size_t date = want.find("September 30, 1993");
  ASSERT_NE(date, std::string::npos);
  EXPECT_EQ(by_name.out.substr(0, date), want.substr(0, date));
  const std::size_t after = want.find('\n', date);
  EXPECT_EQ(by_name.out.substr(after), want.substr(after));
}

TEST_F(ListModeTest, RefusedWhileAnotherZenToryHoldsTheFiles) {
  site_file(samples::kNorthwest);
  items(samples::five_items());
  const auto before = files_now();
  tools::testing::OtherInstance other;
  // Makes sure there is a holder, so that a listing that succeeds below can only mean the command
  // failed to refuse.
  ASSERT_TRUE(other.holding());
  const Written w = command({"--list", "product"});
  EXPECT_EQ(w.status, 2);
  EXPECT_EQ(w.out, "");
  EXPECT_NE(w.err.find("ZENTORY.DAT is in use by another ZenTory: end that one first"),
            std::string::npos)
      << w.err;
  EXPECT_EQ(files_now(), before);
}

// A key file missing (or behind the data) is rebuilt in memory for the listing, and left
// for a start or a repair to write.
TEST_F(ListModeTest, KeyFilesThatMustBeRebuiltAreBuiltInMemory) {
  site_file(samples::kNorthwest);
  items(samples::five_items());
  std::filesystem::remove("ZENTORY.K03");
  // Taken after the removal, so the comparison at the end also shows that ZENTORY.K03 was not
  // written back: a new file would be one more entry in the map.
  const auto before = files_now();
  const Written w = list(ListingOrder::kByProduct);
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.err, "");
  EXPECT_EQ(w.out, golden("by_product.prn"));
  EXPECT_EQ(files_now(), before);
}

// An open the system refuses for a reason of its own says that reason, for the data file
// and the site file alike.
TEST_F(ListModeTest, AnOpenTheSystemRefusesSaysWhy) {
  site_file(samples::kNorthwest);
  items(samples::five_items());
  // The file has to go first, since a directory cannot be created under a name a file holds.
  std::filesystem::remove("SITEINFO.DAT");
  std::filesystem::create_directory("SITEINFO.DAT");
  const Written site = list(ListingOrder::kByItem);
  // Failing to open the site file costs only the heading: the listing still ends with 0 and the
  // reason goes to standard error.
  EXPECT_EQ(site.status, 0);
  EXPECT_NE(site.err.find("SITEINFO.DAT failed: IS A DIRECTORY; the site's name"),
            std::string::npos)
      << site.err;
  std::filesystem::remove("ZENTORY.K02");
  // Unlike a missing key file, one that cannot be opened stops the listing with status 2, and the
  // message names ZENTORY.DAT, not the key file.
  std::filesystem::create_directory("ZENTORY.K02");
  const Written w = list(ListingOrder::kByItem);
  EXPECT_EQ(w.status, 2);
  EXPECT_EQ(w.out, "");
  EXPECT_NE(w.err.find("ZENTORY.DAT failed: IS A DIRECTORY; nothing listed"), std::string::npos)
      << w.err;
}

// A site record that cannot be read is said to be damaged, not the file's header.
TEST_F(ListModeTest, ADamagedSiteRecordIsNamedAsSuch) {
  site_file(samples::kNorthwest);
  items(samples::five_items());
  std::string site;
  {
    std::ifstream in("SITEINFO.DAT", std::ios::binary);
    site.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Flipping all eight bits changes the byte whatever it held: 0x00 becomes 0xFF, 0x01 becomes
  // 0xFE.
  site[512] = static_cast<char>(site[512] ^ 0xFF);  // record 1's status byte
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the listing opens it.
  std::ofstream("SITEINFO.DAT", std::ios::binary) << site;
  const Written w = list(ListingOrder::kByItem);
  EXPECT_EQ(w.status, 0);
  EXPECT_NE(w.err.find("SITEINFO.DAT its data is damaged; the site's name"), std::string::npos)
      << w.err;
}

TEST_F(ListModeTest, WithoutASiteFileThePagesHaveABlankHeading) {
  // site_file() is left out on purpose here: a missing site file is reported but does not fail the
  // listing.
  items(samples::five_items());
  const Written w = list(ListingOrder::kByItem);
  EXPECT_EQ(w.status, 0);
  EXPECT_NE(w.err.find("SITEINFO.DAT is not found"), std::string::npos) << w.err;
  EXPECT_EQ(w.out.substr(0, 2), "\r ") << "the warm-up CR, then a blank company";
  EXPECT_EQ(w.out.find("Northwest"), std::string::npos);
}

}  // namespace
}  // namespace zentory::testing
