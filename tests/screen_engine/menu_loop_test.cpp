// The menu loop: items that run and come back with the bar on them, the item that
// leaves, the ways out (Esc through the markers, Ctrl-Esc), Ctrl-Enter choosing the
// highlighted item, a key of the menu's own, and the refresh before every accept.
#include "screen_engine/menu_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data/fixed_text.h"
#include "platform/runtime/run_control.h"
#include "screen_engine/screen.h"
#include "support/screen_test.h"

namespace zentory::screen_engine {
namespace {

using namespace terminal;
using testing::coloured;

constexpr Attr kItemColour = kLightGreyOnBlue, kBarColour = kYellowOnRed;
constexpr int kItemRow[] = {0, 5, 6, 7};  // items 1 to 3
constexpr int kItemCol = 10, kItemWidth = 12;

// What the menu's procedures did, in order: "1", "2" for the items, "key", and the
// number of runs so far each time the menu refreshed.
std::vector<std::string> g_log;
int g_runs = 0;

void item_1() {
  g_log.push_back("1");
  ++g_runs;
}
// Ends with a key of its own, as a screen left with Esc does.
void item_2() {
  g_log.push_back("2");
  ++g_runs;
  READ_KEY();
}
void own_key() {
  g_log.push_back("key");
}
void refresh() {
  g_log.push_back("refresh " + std::to_string(g_runs));
}

constexpr std::array<MenuProcedure, 3> kItems = {item_1, item_2, kLeaveMenu};
constexpr std::array<MenuKey, 1> kKeys = {{{kF9, own_key}}};
constexpr Menu kMenu{.first_marker = 1,
                     .second_marker = 2,
                     .menu_field = 3,
                     .items = kItems,
                     .refresh = refresh,
                     .keys = kKeys};

class MenuLoop : public testing::ScreenTest {
 protected:
  MenuLoop() {
    g_log.clear();
    g_runs = 0;
  }

  // Two markers and a wrapping menu of three items, as the program's menus have.
  static ScreenDefinition menu_screen(data::FixedText<12>& selection) {
    ScreenDefinition s = fixed_window(1, 1, 25, 80, kLightGreyOnBlue);
    FieldOptions wrap;
    wrap.wrap = true;
    s.elements = {marker(20, 1), marker(20, 1), menu(selection, wrap)};
    for (int item = 1; item <= 3; ++item) {
      s.elements.push_back(menu_item(kItemRow[item], kItemCol, " Item " + std::to_string(item),
                                     kItemColour, kBarColour, kItemWidth));
    }
    return s;
  }

  // Runs `menu` on its screen; true when the menu returned by itself.
  bool run_the_menu(const Menu& menu = kMenu) {
    data::FixedText<12> selection;
    const ScreenDefinition s = menu_screen(selection);
    return run([&] {
             Screen screen = OPEN_SCREEN(s);
             run_menu(menu);
           }) != runtime::kExitScriptEnded;
  }

  // The items the menu ran, in order.
  static std::vector<std::string> ran() {
    std::vector<std::string> items;
    for (const std::string& entry : g_log) {
      if (entry.rfind("refresh", 0) != 0) items.push_back(entry);
    }
    return items;
  }
  bool bar_on(int item) {
    return coloured(shown(), kItemRow[item], kItemCol, kItemWidth, kBarColour);
  }
};

TEST_F(MenuLoop, AChosenItemRunsAndTheBarIsBackOnIt) {
  script().keys({kDown, kEnter, kEsc});  // item 2 reads the Esc itself
  EXPECT_FALSE(run_the_menu());
  EXPECT_EQ(ran(), (std::vector<std::string>{"2"}));
  EXPECT_TRUE(bar_on(2));
}

TEST_F(MenuLoop, TheKeyThatEndedAnItemDoesNotLeaveTheMenu) {
  // Item 2 reads the Esc after each Enter itself.
  script().keys({kDown, kEnter, kEsc, kEnter, kEsc, kCtrlEsc});
  EXPECT_TRUE(run_the_menu());
  EXPECT_EQ(ran(), (std::vector<std::string>{"2", "2"}));
}

// How each way out ends the menu, and what ran before it.
struct WayOut {
  const char* name;
  std::vector<int> keys;
  std::vector<std::string> ran;
};

class MenuWayOut : public MenuLoop, public ::testing::WithParamInterface<WayOut> {};

TEST_P(MenuWayOut, LeavesTheMenu) {
  for (const int key : GetParam().keys) script().key(key);
  EXPECT_TRUE(run_the_menu());
  EXPECT_EQ(ran(), GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuWayOut,
    ::testing::Values(WayOut{"EscOnTheMenu", {kEsc}, {}}, WayOut{"CtrlEsc", {kDown, kCtrlEsc}, {}},
                      WayOut{"TheLeaveItem", {kEnter, kDown, kDown, kEnter}, {"1"}},
                      WayOut{"CtrlEnterOnTheLeaveItem", {kUp, kCtrlEnter}, {}},
                      WayOut{"CtrlEnterChoosesTheHighlightedItem", {kCtrlEnter, kCtrlEsc}, {"1"}},
                      WayOut{"EscAfterAnItem", {kEnter, kEsc}, {"1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuLoop, AKeyOfItsOwnRunsWithTheBarKeptWhereItWas) {
  script().keys({kDown, kF9});
  EXPECT_FALSE(run_the_menu());
  EXPECT_EQ(ran(), (std::vector<std::string>{"key"}));
  EXPECT_TRUE(bar_on(2));
}

TEST_F(MenuLoop, AKeyOfItsOwnEndsTheAcceptAndTheMenuGoesOn) {
  script().keys({kF9, kF9, kEnter, kCtrlEsc});
  EXPECT_TRUE(run_the_menu());
  EXPECT_EQ(ran(), (std::vector<std::string>{"key", "key", "1"}));
}

TEST_F(MenuLoop, RefreshesBeforeTheFirstAcceptAndAfterEveryItem) {
  script().keys({kEnter, kEnter, kCtrlEsc});
  EXPECT_TRUE(run_the_menu());
  ASSERT_FALSE(g_log.empty());
  EXPECT_EQ(g_log.front(), "refresh 0");
  // Each item is followed by a refresh that sees it.
  for (std::size_t i = 0; i < g_log.size(); ++i) {
    if (g_log[i] != "1") continue;
    ASSERT_LT(i + 1, g_log.size());
    EXPECT_EQ(g_log[i + 1].rfind("refresh", 0), 0u) << "after run at " << i;
  }
  EXPECT_EQ(g_log.back(), "refresh 2");
}

TEST_F(MenuLoop, AChosenEntryBeyondTheItemsDoesNothing) {
  // A menu of two items over a screen of three: the third runs nothing and stays.
  static constexpr std::array<MenuProcedure, 2> kTwo = {item_1, item_2};
  static constexpr Menu kShort{.first_marker = 1,
                               .second_marker = 2,
                               .menu_field = 3,
                               .items = kTwo,
                               .refresh = nullptr,
                               .keys = {}};
  script().keys({kUp, kEnter, kCtrlEsc});
  EXPECT_TRUE(run_the_menu(kShort));
  EXPECT_TRUE(g_log.empty());
}

}  // namespace
}  // namespace zentory::screen_engine
