/*
 * Checks how a printer setting becomes a Destination, a kind plus a text. The table feeds its
 * values straight to destination_from and leaves the environment alone, while the last test goes
 * through ZENTORY_PRINTER and current_destination. By both routes a missing value means the path
 * ZENTORY.PRN.
 */
#include "platform/printer/destination.h"

#include <gtest/gtest.h>

#include "printer_test_support.h"

namespace zentory::printer {
namespace {

using Kind = Destination::Kind;

struct DestinationCase {
  const char* value;
  Destination expected;
};

class DestinationTest : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(DestinationTest, ValueNamesDestination) {
  EXPECT_EQ(destination_from(GetParam().value), GetParam().expected);
}

// At most one bar is stripped: "||x" leaves the command "|x", and a lone bar still gives a
// command, with empty text, rather than the default path.
INSTANTIATE_TEST_SUITE_P(
    Values, DestinationTest,
    ::testing::Values(DestinationCase{nullptr, {Kind::kPath, "ZENTORY.PRN"}},
                      DestinationCase{"", {Kind::kPath, "ZENTORY.PRN"}},
                      DestinationCase{"/dev/usb/lp0", {Kind::kPath, "/dev/usb/lp0"}},
                      DestinationCase{"out dir/list.prn", {Kind::kPath, "out dir/list.prn"}},
                      DestinationCase{"|lp -o raw", {Kind::kCommand, "lp -o raw"}},
                      DestinationCase{"||x", {Kind::kCommand, "|x"}},
                      DestinationCase{"|", {Kind::kCommand, ""}},
                      // Only a leading bar makes a command.
                      DestinationCase{" |lp", {Kind::kPath, " |lp"}},
                      DestinationCase{"a|b", {Kind::kPath, "a|b"}}));

TEST(CurrentDestinationTest, ReadsTheVariableEachTime) {
  testing::PrinterVariable variable;
  variable.set("|cat");
  EXPECT_EQ(current_destination(), (Destination{Kind::kCommand, "cat"}));
  variable.unset();
  EXPECT_EQ(current_destination(), (Destination{Kind::kPath, "ZENTORY.PRN"}));
}

}  // namespace
}  // namespace zentory::printer
