// The help file that ships with the program: every screen's topic is there, says
// something, and fits the help window without being broken up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/run/help_file.h"

namespace zentory::runtime::help {
namespace {

// The help window's text area is 68 columns wide.
constexpr std::size_t kWindowColumns = 68;

std::string shipped_help_text() {
  const auto file = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                    "help" / "ZENTORY.HLP";
  const auto text = read_help_file(file);
  EXPECT_TRUE(text.has_value()) << file;
  return text.value_or("");
}

class ShippedHelp : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedHelp, TopicIsThereWithATitleAndLinesThatFitTheWindow) {
  const auto topic = find_topic(shipped_help_text(), GetParam());
  ASSERT_TRUE(topic.has_value()) << GetParam();
  EXPECT_FALSE(topic->title.empty());
  EXPECT_GE(topic->lines.size(), 10u);
  for (const std::string& line : topic->lines) {
    EXPECT_LE(line.size(), kWindowColumns) << line;
    EXPECT_EQ(line.find('?'), std::string::npos) << "a character without a PC form: " << line;
  }
  EXPECT_EQ(wrap_lines(topic->lines, static_cast<int>(kWindowColumns)), topic->lines);
}

// The topics the screens name, and the key reference.
INSTANTIATE_TEST_SUITE_P(Topics, ShippedHelp,
                         ::testing::Values("NOSETUP", "MAIN", "LOCATE_1", "UPDATE_1", "NONUMBER",
                                           "REPORTS_", "CONFIRM", "PRINTERR", "SETINTRO", "SETUP_1",
                                           "CLOSING", "CLOSING2", "LICENSE", "CLOSING3", "ORDERS_1",
                                           "PRODUCTS", "ABOUT_ME", "KEYS"));

}  // namespace
}  // namespace zentory::runtime::help
