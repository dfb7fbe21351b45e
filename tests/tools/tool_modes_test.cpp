// The command line of the modes: which arguments name a mode, and the usage errors.

#include "command_line/tool_modes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools_fixture.h"

namespace zentory::tools::testing {

using namespace zentory::command_line;
namespace {

class ToolModesTest : public ToolsTest {};

// Calls run_tool_mode directly because ToolsTest::run expects a status back, while here an empty
// optional is the right answer: it tells the caller that the arguments name no mode. The near
// misses show that the whole word must match: "--checks" is not "--check", and neither is "check"
// without its dashes.
TEST_F(ToolModesTest, OtherArgumentsAreNotModes) {
  std::istringstream in;
  std::ostringstream out, err;
  Console console{in, out, err};
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{}, {"--help"}, {"--version"}, {"--checks"}, {"check"}}) {
    // The first list is empty, so args[0] may be read for the failure message only after the test
    // for emptiness.
    EXPECT_FALSE(run_tool_mode(args, console).has_value()) << (args.empty() ? "" : args[0]);
  }
  EXPECT_EQ(out.str(), "");
}

// The cases run in the fresh directory SetUp made, with no inventory written first. A usage error
// must therefore be found from the arguments alone, before a mode opens or creates a file.
TEST_F(ToolModesTest, UsageErrorsSayWhatIsMissingAndTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    // Looked for as a part of the error output, so a case may give just the telling piece of a
    // longer message.
    const char* said;
  };
  // The numbers sit just outside their ranges: 0 and 32768 around 1 to 32767, and 3651 above 3650.
  // 99999999999 does not fit in 32 bits, so it must be refused rather than wrapped into range. A
  // sign, trailing letters or an empty word is refused too: "+5" and "5x" are not read as 5.
  const std::vector<Case> cases = {
      {{"--export"}, "--export needs one file name ('-' for standard output)"},
      {{"--export", "a", "b"}, "--export needs one file name"},
      {{"--export-licences"}, "--export-licences needs one file name"},
      {{"--import"}, "--import needs one file name ('-' for standard input)"},
      {{"--check", "extra"}, "--check takes no other argument"},
      {{"--repair", "--dry-run"}, "--dry-run goes with --import FILE"},
      {{"--dry-run"}, "--dry-run goes with --import FILE"},
      {{"--spreadsheet-safe"},
       "--spreadsheet-safe goes with --export, --export-licences, --find, --due, --over-licensed "
       "or --history"},
      {{"--list", "item", "--spreadsheet-safe"}, "--spreadsheet-safe goes with"},
      {{"--import", "in.csv", "--spreadsheet-safe"}, "--spreadsheet-safe goes with"},
      {{"--restore", "5", "--spreadsheet-safe"}, "--spreadsheet-safe goes with"},
      {{"--restore"}, "--restore needs one item number"},
      {{"--restore", "1", "2"}, "--restore needs one item number"},
      {{"--history", "1", "2"}, "--history takes at most one item number"},
      {{"--history", "0"}, "'0' is no item number (1 to 32767)"},
      {{"--history", "32768"}, "'32768' is no item number"},
      {{"--restore", "+5"}, "'+5' is no item number"},
      {{"--restore", "-5"}, "'-5' is no item number"},
      {{"--restore", "5x"}, "'5x' is no item number"},
      {{"--restore", ""}, "'' is no item number"},
      {{"--list"}, "--list needs one order: item|product|whereins|wheresto, or 1 to 4"},
      {{"--list", "publisher"}, "--list knows no order 'publisher'"},
      {{"--list", "item", "product"}, "--list needs one order"},
      {{"--find"}, "--find needs the text to look for"},
      {{"--find", " "}, "--find needs the text to look for"},
      {{"--due", "3651"}, "--due takes a number of days from 0 to 3650, not '3651'"},
      {{"--due", "-1"}, "not '-1'"},
      {{"--due", "+5"}, "not '+5'"},
      {{"--due", "5x"}, "not '5x'"},
      {{"--due", ""}, "not ''"},
      {{"--due", "99999999999"}, "not '99999999999'"},
      {{"--due", "1", "2"}, "--due takes at most one number of days"},
      {{"--over-licensed", "3"}, "--over-licensed takes no other argument"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // Checked once after the whole loop: a file made by any of the cases would still be here.
  EXPECT_TRUE(contents().empty());
}

// The input is a heading and one row, hence "1 item" in both orders. No inventory exists
// beforehand, so the missing ZENTORY.DAT at the end shows that the dry run did not create one
// either.
TEST_F(ToolModesTest, DryRunMayComeFirstOrLast) {
  set_bytes("in.csv", "Product Name\nA\n");
  for (const auto& args : {std::vector<std::string>{"--import", "in.csv", "--dry-run"},
                           std::vector<std::string>{"--dry-run", "--import", "in.csv"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Dry run: 1 item would be added"), std::string::npos) << r.out;
  }
  EXPECT_FALSE(exists("ZENTORY.DAT"));
}

// Outside input quoted in a message (a word looked for, a file name, an order) reaches
// the terminal with its control characters by number: no escape sequence, no bell.
TEST_F(ToolModesTest, NoOutsideControlCharacterReachesTheTerminal) {
  write_inventory({sample_item(1)});
  // ESC ] 2 ; text BEL is the terminal sequence that sets a window title, so printing it raw would
  // act on the terminal. The ']' also ends the \x1b escape, as it is no hex digit.
  const std::string title = "\x1b]2;PWNED\a";
  const std::string shown = "<U+001B>]2;PWNED<U+0007>";
  // The title is used in real file and directory names as well, since a name may hold control
  // characters and comes back in messages about that file.
  set_bytes(title + "empty.csv", "");
  const std::filesystem::path directory = dir_ / (title + "dir");
  std::filesystem::create_directory(directory);
  struct Case {
    std::vector<std::string> args;
    const char* said;  // after the shown title
  };
  // Each text must follow the shown title directly: the first import has to print
  // "<U+001B>]2;PWNED<U+0007>empty.csv is empty". Where a full path is passed, the temporary
  // directory comes before the title, which the search allows.
  const std::vector<Case> cases = {
      {{"--find", title}, "' holds"},
      {{"--list", title}, "': "},
      {{"--due", title}, "'"},
      {{"--import", title + "empty.csv"}, "empty.csv is empty"},
      {{"--import", title + "missing.csv"}, "missing.csv: "},
      {{"--import", directory.string()}, "dir failed"},
      {{"--export", directory.string()}, "dir is a directory"},
      {{"--export", (directory / "no" / "out.csv").string()}, "dir/no/out.csv"},
      {{"--export", title + "out.csv"}, "out.csv."},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    // Both streams are joined, because a message counts whichever of them carries it.
    const std::string said = r.out + r.err;
    EXPECT_EQ(said.find_first_of("\x1b\a"), std::string::npos) << c.args[1] << ": " << said;
    EXPECT_NE(said.find(shown + c.said), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace zentory::tools::testing
