// F1 on every screen that takes keys shows that screen's own topic of the shipped help
// file: the whole program is walked from its start to each screen, F1 pressed there,
// and the help window's title and first line compared with the topic in the file.
// (The opening screen goes on to the main menu with any key, F1 too; the Program Stop
// prompt and the help window itself have no topic.)
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/help_file.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "run/zentory.h"
#include "startup_fixture.h"

namespace zentory::startup_test {
namespace {

using namespace terminal;

const std::filesystem::path kShippedHelp =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "help" /
    "ZENTORY.HLP";

enum class Start {
  kEmptyDirectory,  // the first start: the notice about the missing site file comes first
  kTwoItems,        // a site file and an inventory of items 1 and 2
  kHighestNumber,   // the same, with an item numbered 32767 as well
  kNoPrinter,       // two items, and a printer that cannot be opened
};

struct ScreenCase {
  const char* screen;
  Start start;
  std::vector<int> keys;  // typed one by one before F1
  const char* topic;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.screen;
}

// After the opening screen ('a'): the main menu and what it leads to.
const std::vector<ScreenCase> kScreens = {
    {"NoSetupNotice", Start::kEmptyDirectory, {}, "NOSETUP"},
    {"MainMenu", Start::kTwoItems, {'a'}, "MAIN"},
    {"LocateByItem", Start::kTwoItems, {'a', kEnter}, "LOCATE_1"},
    {"LocateByProduct", Start::kTwoItems, {'a', '2', kEnter}, "LOCATE_1"},
    {"LocateByPublisher", Start::kTwoItems, {'a', '3', kEnter}, "LOCATE_1"},
    {"LocateByInstallation", Start::kTwoItems, {'a', '4', kEnter}, "LOCATE_1"},
    {"LocateByStorage", Start::kTwoItems, {'a', '5', kEnter}, "LOCATE_1"},
    {"ItemForm", Start::kTwoItems, {'a', kEnter, kEnter}, "UPDATE_1"},
    {"ItemFormAdding", Start::kTwoItems, {'a', kEnter, kIns}, "UPDATE_1"},
    {"LicenceTerms", Start::kTwoItems, {'a', kEnter, kEnter, function_key(2)}, "TERMS"},
    {"LicenceTermsAdding", Start::kTwoItems, {'a', kEnter, kIns, function_key(2)}, "TERMS"},
    {"NoItemNumberLeft", Start::kHighestNumber, {'a', kEnter, kIns}, "NONUMBER"},
    {"ReportsMenu", Start::kTwoItems, {'a', '6', kEnter}, "REPORTS_"},
    {"PrinterWarning", Start::kTwoItems, {'a', '6', kEnter, kEnter}, "CONFIRM"},
    {"PrinterProblem", Start::kNoPrinter, {'a', '6', kEnter, kEnter, kEnter}, "PRINTERR"},
    {"SetupIntroduction", Start::kTwoItems, {'a', kF9}, "SETINTRO"},
    {"SiteForm", Start::kTwoItems, {'a', kF9, kEnter}, "SETUP_1"},
    // Ctrl-Esc leaves the main menu at once; the closing pages follow.
    {"Closing", Start::kTwoItems, {'a', kCtrlEsc}, "CLOSING"},
    {"Closing2", Start::kTwoItems, {'a', kCtrlEsc, kEnter}, "CLOSING2"},
    {"License", Start::kTwoItems, {'a', kCtrlEsc, kEnter, kEnter}, "LICENSE"},
    {"Closing3", Start::kTwoItems, {'a', kCtrlEsc, kEnter, kEnter, kEnter}, "CLOSING3"},
    {"OrderMenu", Start::kTwoItems, {'a', kCtrlEsc, kEnter, kEnter, kEnter, kEnter}, "ORDERS_1"},
    {"OrderFormWarning",
     Start::kTwoItems,
     {'a', kCtrlEsc, kEnter, kEnter, kEnter, kEnter, kEnter},
     "CONFIRM"},
    {"AboutOtherProducts",
     Start::kTwoItems,
     {'a', kCtrlEsc, kEnter, kEnter, kEnter, kEnter, kDown, kEnter},
     "PRODUCTS"},
    {"AboutTheMaker",
     Start::kTwoItems,
     {'a', kCtrlEsc, kEnter, kEnter, kEnter, kEnter, kDown, kDown, kEnter},
     "ABOUT_ME"},
};

class ScreenHelpTest : public StartupTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void TearDown() override {
    unsetenv("ZENTORY_PRINTER");
    StartupTest::TearDown();
  }

  void prepare(Start start) {
    if (start == Start::kEmptyDirectory) return;
    make_inventory(2);
    make_site_file({"Acme Widgets"});
    if (start == Start::kHighestNumber) {
      auto& file = records::ZENTORY_FILE();
      file.open();
      file.clear();
      records::ZEN.ITEM = 32767;
      records::ZEN.PRODUCT = "The last number";
      file.add();
      ASSERT_EQ(records::error_code(), 0) << records::error_text();
      file.close();
      records::ZEN = {};
    }
    if (start == Start::kNoPrinter) {
      setenv("ZENTORY_PRINTER", (dir_ / "no such directory" / "printer").c_str(), 1);
    }
  }
};

TEST_P(ScreenHelpTest, F1ShowsTheScreensOwnTopic) {
  const ScreenCase& c = GetParam();
  const auto text = runtime::help::read_help_file(kShippedHelp);
  ASSERT_TRUE(text.has_value()) << kShippedHelp;
  const auto topic = runtime::help::find_topic(*text, c.topic);
  ASSERT_TRUE(topic.has_value()) << c.topic << " is not in the shipped help file";
  ASSERT_FALSE(topic->lines.empty());
  EXPECT_LE(std::string(c.topic).size(), 8u) << "a help topic's name has at most 8 characters";

  std::filesystem::copy_file(kShippedHelp, dir_ / "ZENTORY.HLP");
  prepare(c.start);
  for (const int key : c.keys) keys.key(key).pause(20);
  keys.key(kF1);
  EXPECT_EQ(run(run::ZENTORY), runtime::kExitScriptEnded);
  EXPECT_EQ(keys.keys_left(), 0u);

  // The script ran out while the help window waited for a key.
  const auto& help = frames().back();
  EXPECT_NE(help.text(3, 5, 72).find("Help - " + topic->title), std::string::npos)
      << help.text(3, 5, 72);
  EXPECT_EQ(help.text(4, 7, static_cast<int>(topic->lines.front().size())), topic->lines.front());
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenHelpTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.screen); });

}  // namespace
}  // namespace zentory::startup_test
