// zentory --find: which items a text finds (a note, a location, a case difference, a
// letter of code page 437, several words, nothing), written as --export writes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

class FindTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    records::InventoryRecord word = sample_item(1);
    word.PRODUCT = "WordPerfect";
    word.WHEREINS = "Front Desk";
    word.COMMENTS = std::string("Site licence; disks in the fire safe") + std::string(174, ' ');
    records::InventoryRecord cafe = sample_item(2);
    cafe.PRODUCT = "Lotus 1-2-3";
    cafe.WHEREINS = "Caf\x82 annex";  // 0x82: e acute
    cafe.WHERESTO = "Vault";
    cafe.COMMENTS = std::string(70, ' ') + "Second line: upgrade due" + std::string(116, ' ');
    records::InventoryRecord zip = sample_item(3);
    zip.PRODUCT = "PKZIP";
    zip.PUB = "PKWARE";
    zip.WHEREINS = "Server room";
    zip.VERSION = "=2.04";
    zip.WHERESTO = "Front Desk drawer";
    zip.COMMENTS = std::string(210, ' ');
    write_inventory({word, cafe, zip});
  }

  // The item numbers --find writes for `words`, in order; the status in *status.
  std::vector<std::string> found(const std::vector<std::string>& words, int* status) {
    std::vector<std::string> arguments = {"--find"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const RunResult r = run(arguments);
    *status = r.status;
    const auto rows = csv_rows(r.out);
    EXPECT_FALSE(rows.empty()) << "the header row is always written";
    std::vector<std::string> numbers;
    for (std::size_t i = 1; i < rows.size(); ++i) numbers.push_back(rows[i][0]);
    return numbers;
  }
};

TEST_F(FindTest, FindsTheItemsWhoseTextsHoldEveryWord) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {{"fire safe"}, {"1"}},           // two words of a note line
      {{"upgrade"}, {"2"}},             // the second note line
      {{"front desk"}, {"1", "3"}},     // a location, and part of another
      {{"FRONT", "desk"}, {"1", "3"}},  // as several arguments
      {{"wordPERFECT"}, {"1"}},         // case is ignored
      {{"caf\xC3\xA9"}, {"2"}},         // e acute, typed in UTF-8
      {{"CAF\xC3\x89"}, {}},            // E acute: the orders do not fold it
      {{"pkware", "server"}, {"3"}},    // the words in two fields
      {{"front", "vault"}, {}},         // each word, but in no one item
      {{"\xE2\x82\xAC"}, {}},           // the euro sign: code page 437 lacks it
      {{"nowhere"}, {}},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(found(c.words, &status), c.items) << c.words[0];
    EXPECT_EQ(status, c.items.empty() ? 1 : 0) << c.words[0];
  }
}

TEST_F(FindTest, WritesTheRowsExportWrites) {
  const RunResult all = run({"--export", "-"});
  const RunResult found = run({"--find", "desk"});
  ASSERT_EQ(found.status, 0) << found.err;
  const auto every = csv_rows(all.out);
  const auto rows = csv_rows(found.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], every[0]);
  EXPECT_EQ(rows[1], every[1]);
  EXPECT_EQ(rows[2], every[3]);
}

// --spreadsheet-safe is the flag wherever it stands: before --find, among the words or
// after them; alone after --find it is no text to look for.
TEST_F(FindTest, SpreadsheetSafeStandsAnywhereAmongTheWords) {
  const RunResult plain = run({"--find", "pkware"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(plain.out.find(",=2.04,"), std::string::npos) << plain.out;
  const RunResult before = run({"--spreadsheet-safe", "--find", "pkware"});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_NE(before.out.find(",'=2.04,"), std::string::npos) << before.out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--find", "pkware", "--spreadsheet-safe"},
        {"--find", "--spreadsheet-safe", "pkware"},
        {"--find", "pk", "--spreadsheet-safe", "ware"},
        {"--find", "--spreadsheet-safe", "pkware", "--spreadsheet-safe"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << args[1] << " " << args[2] << r.err;
    EXPECT_EQ(r.out, before.out) << args[1] << " " << args[2];
  }
  const RunResult alone = run({"--find", "--spreadsheet-safe"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--find needs the text to look for"), std::string::npos) << alone.err;
}

TEST_F(FindTest, RefusedWhileAnotherZenToryHoldsTheFiles) {
  const auto before = contents();
  OtherInstance other;
  ASSERT_TRUE(other.holding());
  const RunResult r = run({"--find", "desk"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("ZENTORY.DAT is in use by another ZenTory: end that one first; "
                       "nothing searched\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(contents(), before);
}

}  // namespace
}  // namespace zentory::tools::testing
