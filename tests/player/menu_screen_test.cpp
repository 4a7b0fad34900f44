/*
 * Drives MenuScreen one step at a time with fake keys and a pointer, and checks which item each
 * step chooses or whether it closes the menu. No item's position is written down here: clicking at
 * every height of the window maps the rows to items, and the pointer test takes its positions from
 * that map.
 */
#include "player/menu_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "player/fake_story.h"

namespace {

// One step of the menu with these presses, the pointer at mouse.
MenuScreen::Step RunWith(MenuScreen& menu, std::set<int> presses, POINT mouse) {
  // New keys for each call make a press last a single step; only the menu carries state from one
  // step to the next.
  FakeKeys keys;
  keys.pressed = std::move(presses);
  keys.mouse = mouse;
  return menu.Run(keys);
}

// The item a click at each height down the middle of the window chooses.
std::vector<std::optional<MenuItem>> ClicksDownTheMiddle(bool atTitle) {
  std::vector<std::optional<MenuItem>> chosen;
  for (int y = 0; y < 480; ++y) {
    // A new menu for each height keeps an earlier click or highlight from affecting the next. It
    // opens with the pointer already in place, so the click has to work without any movement.
    MenuScreen menu;
    menu.Open(atTitle, POINT{320, y});
    chosen.push_back(RunWith(menu, {VK_LBUTTON}, POINT{320, y}).chosen);
  }
  return chosen;
}

// Each item's band, top down, as the clicks met them.
std::vector<MenuItem> Bands(const std::vector<std::optional<MenuItem>>& chosen) {
  std::vector<MenuItem> bands;
  for (size_t y = 0; y < chosen.size(); ++y) {
    // A band starts where a row has an item and the row above has another or none. Rows of none,
    // Save, Save, none, Load give Save, Load; an item met in two separate places would be listed
    // twice.
    if (chosen[y] && (y == 0 || chosen[y - 1] != chosen[y])) bands.push_back(*chosen[y]);
  }
  return bands;
}

int MiddleOf(const std::vector<std::optional<MenuItem>>& chosen, MenuItem item) {
  int first = -1, last = -1;
  for (int y = 0; y < static_cast<int>(chosen.size()); ++y) {
    if (chosen[y] != item) continue;
    if (first < 0) first = y;
    last = y;
  }
  // Rows 100 to 119 give 109. An item that no click chose gives -1.
  return (first + last) / 2;
}

TEST(MenuScreen, AClickDownTheWindowMeetsEachItemOnceInOrder) {
  using I = MenuItem;
  EXPECT_EQ(Bands(ClicksDownTheMiddle(false)), (std::vector<MenuItem>{I::Save, I::Load, I::Settings, I::History,
                                                                      I::QuickSave, I::QuickLoad, I::Title, I::Quit}));
  const std::vector<std::optional<MenuItem>> title = ClicksDownTheMiddle(true);
  EXPECT_EQ(Bands(title), (std::vector<MenuItem>{I::Continue, I::Load, I::Settings, I::Quit}));
  EXPECT_FALSE(title.front()) << "a click off the items chooses nothing";
  EXPECT_FALSE(title.back());
}

TEST(MenuScreen, ThePointerHighlightsOnlyWhenItMoves) {
  const std::vector<std::optional<MenuItem>> rows = ClicksDownTheMiddle(false);
  const POINT overTitle{320, MiddleOf(rows, MenuItem::Title)};
  MenuScreen menu;
  // Opening over Title must not highlight it: the down key then moves from Save to Load, and
  // Return chooses Load.
  menu.Open(false, overTitle);
  EXPECT_EQ(RunWith(menu, {VK_DOWN}, overTitle).chosen, std::nullopt);
  EXPECT_EQ(RunWith(menu, {VK_RETURN}, overTitle).chosen, MenuItem::Load) << "the pointer standing still";
  EXPECT_EQ(RunWith(menu, {}, POINT{320, MiddleOf(rows, MenuItem::History)}).chosen, std::nullopt);
  EXPECT_EQ(RunWith(menu, {VK_SPACE}, POINT{320, MiddleOf(rows, MenuItem::History)}).chosen, MenuItem::History);
  // With both keys in one step the move counts first, so Return chooses the item below History.
  EXPECT_EQ(RunWith(menu, {VK_DOWN, VK_RETURN}, POINT{320, MiddleOf(rows, MenuItem::History)}).chosen,
            MenuItem::QuickSave);
}

TEST(MenuScreen, TheKeysMoveAndWrapAndTheBackKeysClose) {
  const struct {
    std::vector<int> moves;
    MenuItem chosen;
  } cases[] = {
      {{}, MenuItem::Save},
      {{VK_UP}, MenuItem::Quit},
      {{VK_END}, MenuItem::Quit},
      {{VK_END, VK_DOWN}, MenuItem::Save},
      {{VK_END, VK_HOME}, MenuItem::Save},
      {{VK_DOWN, VK_DOWN}, MenuItem::Settings},
  };
  for (const auto& c : cases) {
    MenuScreen menu;
    menu.Open(false, POINT{0, 0});
    // Each key gets its own step, and the pointer stays where the menu opened, so only the keys
    // move the highlight.
    for (const int key : c.moves) EXPECT_FALSE(RunWith(menu, {key}, POINT{0, 0}).closed);
    EXPECT_EQ(RunWith(menu, {VK_RETURN}, POINT{0, 0}).chosen, c.chosen);
  }
  for (const int key : {VK_ESCAPE, VK_RBUTTON, kMenuKey}) {
    MenuScreen menu;
    menu.Open(true, POINT{0, 0});
    // Return is pressed in the same step to show that closing wins and nothing is chosen.
    const MenuScreen::Step step = RunWith(menu, {key, VK_RETURN}, POINT{0, 0});
    EXPECT_TRUE(step.closed) << key;
    EXPECT_EQ(step.chosen, std::nullopt);
  }
}

}  // namespace
