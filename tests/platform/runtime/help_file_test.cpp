/*
 * Checks how the help file is found, read and cut into topics, and how long lines are wrapped. The
 * lookup tests build files below a temporary directory that is also the current directory, and
 * pass the places to search as arguments, so the real PATH plays no part. The topic tests need no
 * files: they parse one text that mixes real topic lines with near misses. Wrapping is tested on
 * single lines at a width of 10.
 */
#include "platform/runtime/help_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temp_directory.h"

namespace zentory::runtime::testing {
namespace {

namespace fs = std::filesystem;
using help::find_help_file;
using help::find_topic;
using help::SearchPlaces;
using help::wrap_lines;
using ::testing::ElementsAre;

// ---- Where the help file is found. ----

class HelpLookupTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process; root_ goes back to the previous one when
  // the fixture is destroyed after each test.
  void SetUp() override { root_.enter(); }

  // Places PATH = a:b, the executable in bin/.
  SearchPlaces places() const {
    return SearchPlaces{(root_.path() / "a").string() + ":" + (root_.path() / "b").string(),
                        root_.path() / "bin"};
  }
  std::optional<std::string> found(std::string_view name = "ZENTORY.HLP") const {
    // The path found may be relative or hold dot-dot parts, so it is made canonical and then
    // relative to root_. The tests can then compare short names such as "bin/ZENTORY.HLP".
    const auto file = find_help_file(name, places());
    if (!file) return std::nullopt;
    return fs::relative(fs::weakly_canonical(*file), root_.path()).string();
  }

  TempDirectory root_;
};

TEST_F(HelpLookupTest, SearchOrder) {
  // Each row puts the file in one more place; the earliest place in the search order
  // must win from then on.
  struct Case {
    const char* place;
    const char* expected;
  };
  // The rows run from the last place searched to the first, and no file is removed between them.
  // Reordering the rows would break the test: a file added in a later place must not win over one
  // already there.
  const Case cases[] = {
      {"share/zentory/ZENTORY.HLP", "share/zentory/ZENTORY.HLP"},  // ../share/zentory
      {"bin/ZENTORY.HLP", "bin/ZENTORY.HLP"},                      // beside the executable
      {"b/ZENTORY.HLP", "b/ZENTORY.HLP"},                          // PATH, second entry
      {"a/ZENTORY.HLP", "a/ZENTORY.HLP"},                          // PATH, first entry
      {"ZENTORY.HLP", "ZENTORY.HLP"},                              // current directory
  };
  EXPECT_EQ(found(), std::nullopt);
  for (const auto& c : cases) {
    root_.write(c.place, "text");
    EXPECT_EQ(found(), c.expected) << "after adding " << c.place;
  }
}

TEST_F(HelpLookupTest, EmptyPathEntryMeansTheCurrentDirectory) {
  fs::create_directory(root_.path() / "sub");
  root_.write("sub/ZENTORY.HLP", "text");
  fs::current_path(root_.path() / "sub");
  // The text "/nonexistent::" holds one missing directory followed by empty entries, and the
  // executable's directory is left empty.
  const auto file = find_help_file("ZENTORY.HLP", SearchPlaces{"/nonexistent::", {}});
  ASSERT_TRUE(file.has_value());
  // Compares the files themselves, since the result may be spelled relative to the current
  // directory.
  EXPECT_TRUE(fs::equivalent(*file, root_.path() / "sub/ZENTORY.HLP"));
}

TEST_F(HelpLookupTest, DefaultExtensionAndNamesWithADirectory) {
  root_.write("ZENTORY.HLP", "text");
  root_.write("a/OTHER.TXT", "text");
  EXPECT_EQ(found("ZENTORY"), "ZENTORY.HLP");
  EXPECT_EQ(found("  ZENTORY.HLP  "), "ZENTORY.HLP");
  EXPECT_EQ(found("OTHER.TXT"), "a/OTHER.TXT");
  // OTHER.TXT exists in a/, but a name without an extension is only tried as OTHER.HLP.
  EXPECT_EQ(found("OTHER"), std::nullopt);        // OTHER.HLP
  EXPECT_EQ(found("zentory.hlp"), std::nullopt);  // names are exact on Linux
  // A name with a directory is taken as it is, never searched for.
  EXPECT_EQ(found("a/OTHER.TXT"), "a/OTHER.TXT");
  // ZENTORY.HLP in the current directory must not stand in for the missing x/ZENTORY.HLP.
  EXPECT_EQ(found("x/ZENTORY.HLP"), std::nullopt);
  EXPECT_EQ(found(""), std::nullopt);
  EXPECT_EQ(found("   "), std::nullopt);
}

TEST_F(HelpLookupTest, ADirectoryOfThatNameIsNotAHelpFile) {
  // The directory sits in the first place searched, so the lookup has to pass over it and go on to
  // PATH.
  fs::create_directories(root_.path() / "ZENTORY.HLP");
  root_.write("b/ZENTORY.HLP", "text");
  EXPECT_EQ(found(), "b/ZENTORY.HLP");
}

TEST(HelpFileTest, ReadingStopsAtTheLimit) {
  TempDirectory dir;
  // Ten bytes over the limit: the text is cut to the limit, not refused. Only a file that can't be
  // read, here a missing one, gives nullopt.
  const auto big = dir.write("BIG.HLP", std::string(help::kMaxHelpFileBytes + 10, 'x'));
  const auto text = help::read_help_file(big);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->size(), help::kMaxHelpFileBytes);
  EXPECT_EQ(help::read_help_file(dir.path() / "MISSING.HLP"), std::nullopt);
}

// ---- Topics. ----

constexpr std::string_view kFile =
    "Description, never shown.\n"
    "Where @topic MAIN is not at the start of the line, it is no topic line\n"
    "@topicMAIN is not a topic line either\n"
    "@topic MAIN  Main menu \n"
    "First line.\r\n"
    "\tTabbed\n"
    "  @topic inside the text stays text\n"
    "\n"
    "  \n"
    "@topic LOCATE_1\n"
    "Locate.\n"
    "@topic main\n"
    "A second MAIN is never reached.\n"
    "@topic EMPTY\n"
    "@topic ACCENTS Caf\xC3\xA9\n"
    "na\xC3\xAFve \xE2\x82\xAC"
    "5 \xE2\x94\x80\n"
    "\xC3\xA9\tX\n";

TEST(HelpTopicTest, TopicTextTitleAndEnd) {
  const auto main = find_topic(kFile, "MAIN");
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(main->title, "Main menu");
  // The carriage return is dropped, the tab becomes eight blanks, and the blank lines before the
  // next topic line are left out. Of the two topics named MAIN in different case, the first wins.
  EXPECT_THAT(main->lines,
              ElementsAre("First line.", "        Tabbed", "  @topic inside the text stays text"));
}

TEST(HelpTopicTest, NamesMatchWithoutRegardToCase) {
  for (const char* name : {"locate_1", "Locate_1", " LOCATE_1 "}) {
    const auto topic = find_topic(kFile, name);
    ASSERT_TRUE(topic.has_value()) << name;
    // A topic line with nothing after the name gives an empty title, not a missing topic.
    EXPECT_TRUE(topic->title.empty());
    EXPECT_THAT(topic->lines, ElementsAre("Locate.")) << name;
  }
}

TEST(HelpTopicTest, MissingBlankAndEmptyTopics) {
  EXPECT_EQ(find_topic(kFile, "SETUP_1"), std::nullopt);
  EXPECT_EQ(find_topic(kFile, ""), std::nullopt);
  EXPECT_EQ(find_topic("no topics at all\n", "MAIN"), std::nullopt);
  // EMPTY is followed at once by another topic line. It must still be found, with no lines, so
  // that callers can tell it from a missing topic.
  const auto empty = find_topic(kFile, "EMPTY");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->lines.empty());
}

TEST(HelpTopicTest, TextBecomesCodePage437) {
  const auto topic = find_topic(kFile, "ACCENTS");
  ASSERT_TRUE(topic.has_value());
  EXPECT_EQ(topic->title, "Caf\x82");
  // The euro sign has no code page 437 form; the box line does.
  // A tab after a two-byte character still ends in column 9.
  EXPECT_THAT(topic->lines, ElementsAre("na\x8Bve ?5 \xC4", "\x82       X"));
}

TEST(HelpTopicTest, LastLineWithoutNewline) {
  const auto topic = find_topic("@topic T\nno newline at the end", "T");
  ASSERT_TRUE(topic.has_value());
  EXPECT_THAT(topic->lines, ElementsAre("no newline at the end"));
}

TEST(HelpWrapTest, LongLinesBreakAtBlanks) {
  struct Case {
    std::string line;
    std::vector<std::string> wrapped;
  };
  // An empty line stays one empty line. In the last row "one two three" would be 13 wide, so the
  // break comes after "two", while "three four" is exactly 10 and stays whole.
  const Case cases[] = {
      {"short", {"short"}},
      {"", {""}},
      {"exactly ten", {"exactly", "ten"}},  // 11 > 10
      {"0123456789", {"0123456789"}},       // fits exactly
      {"aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
      {"aaaa      bbbb", {"aaaa", "bbbb"}},          // blanks at the break are dropped
      {"0123456789abc", {"0123456789", "abc"}},      // no blank: broken at the width
      {"  0123456789abc", {"  01234567", "89abc"}},  // only the indentation: mid-word
      {"one two three four five", {"one two", "three four", "five"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrap_lines({c.line}, 10), c.wrapped) << "\"" << c.line << "\"";
  }
}

}  // namespace
}  // namespace zentory::runtime::testing
