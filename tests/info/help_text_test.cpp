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

std::string topic_text(const char* name) {
  const auto topic = find_topic(shipped_help_text(), name);
  std::string text;
  if (!topic) return text;
  for (const std::string& line : topic->lines) text += line + "\n";
  return text;
}

// What a newcomer needs to read in the help: how to clear a field and what Ins does on
// the forms, where a listing went, what a key does; no internal names.
TEST(ShippedHelp, TheTopicsTellWhatANewcomerNeeds) {
  struct Need {
    const char* topic;
    const char* says;
  };
  for (const Need& n :
       {Need{"SETUP_1", "Ctrl-Home clears the whole field"},
        Need{"SETUP_1", "Ctrl-End clears it from the"},
        Need{"SETUP_1", "Ins switches between typing over and inserting"},
        Need{"SETUP_1", "PLEASE RUN SETUP PROGRAM FROM"},
        Need{"UPDATE_1", "Ctrl-Home clears the field"}, Need{"UPDATE_1", "Ins switches between"},
        Need{"UPDATE_1", "a bar while inserting"}, Need{"CONFIRM", "ZENTORY.PRN"},
        Need{"CONFIRM", "Look there for a listing after"},
        Need{"LOCATE_1", "the number after the\n"},
        Need{"KEYS", "Ctrl-Backspace   does nothing"}}) {
    EXPECT_NE(topic_text(n.topic).find(n.says), std::string::npos) << n.topic << ": " << n.says;
  }
  EXPECT_EQ(topic_text("CLOSING").find("CLOSING"), std::string::npos);
  EXPECT_EQ(topic_text("LOCATE_1").find("next free"), std::string::npos);
}

}  // namespace
}  // namespace zentory::runtime::help
