/*
 * Lists the items over the darkened frame and turns one step's keys and pointer into at most one
 * answer: closed, an item, or nothing yet. Open picks the list that Run and Draw then share, along
 * with the highlight. Panel and Row give the geometry for drawing and for the pointer alike, so a
 * change to either moves the picture and the place to click together.
 */
#include "player/menu_screen.h"

#include <algorithm>
#include <string>

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr int kPanelWidth = 240;
constexpr int kHeadHeight = 34;
constexpr int kRowHeight = 26;

// Each item's words and the key that does the same outside the menu.
struct ItemLook {
  MenuItem item;
  LayerText label;
  const char* key;
};

// LookOf uses what it finds without checking for the end, so a new MenuItem needs an entry here.
// F9 can stand twice because Continue and QuickLoad are never in the same list.
constexpr ItemLook kItemLooks[] = {
    {MenuItem::Continue, {"이어하기", "Continue"}, "F9"},
    {MenuItem::Save, {"저장", "Save"}, "F2"},
    {MenuItem::Load, {"불러오기", "Load"}, "F3"},
    {MenuItem::Settings, {"설정", "Settings"}, "F1"},
    {MenuItem::History, {"지난 대사", "History"}, "PgUp"},
    {MenuItem::QuickSave, {"빠른 저장", "Quick save"}, "F5"},
    {MenuItem::QuickLoad, {"빠른 불러오기", "Quick load"}, "F9"},
    {MenuItem::Title, {"타이틀로", "Title"}, "Esc"},
    {MenuItem::Quit, {"끝내기", "Quit"}, ""},
};

constexpr LayerText kHeading{"메뉴", "Menu"};
// The keys the items do not name.
constexpr LayerText kStoryKeys{"F10 메뉴 · Tab 넘기기 · A 자동 · ← 되감기 · F12 화면 저장 · V 읽어 주기",
                               "F10 menu · Tab skip · A auto · Left roll back · F12 screenshot · V self-voicing"};
constexpr LayerText kTitleKeys{"F10 메뉴 · ↑↓ 고르기 · Enter 선택 · Esc 닫기",
                               "F10 menu · Up/Down move · Enter choose · Esc close"};

const ItemLook& LookOf(MenuItem item) {
  return *std::find_if(std::begin(kItemLooks), std::end(kItemLooks),
                       [&](const ItemLook& look) { return look.item == item; });
}

}  // namespace

void MenuScreen::Open(bool atTitle, POINT mouse) {
  atTitle_ = atTitle;
  if (atTitle) {
    items_ = {MenuItem::Continue, MenuItem::Load, MenuItem::Settings, MenuItem::Quit};
  } else {
    items_ = {MenuItem::Save,      MenuItem::Load,      MenuItem::Settings, MenuItem::History,
              MenuItem::QuickSave, MenuItem::QuickLoad, MenuItem::Title,    MenuItem::Quit};
  }
  // The two lists differ in length, so an index kept from the story's eight items could lie past
  // the title's four.
  highlighted_ = 0;
  mouse_ = mouse;
}

MenuScreen::Step MenuScreen::Run(StoryKeys& keys) {
  if (TakeBackPress(keys) || keys.Take(kMenuKey)) return Step{true, std::nullopt};
  const int count = static_cast<int>(items_.size());
  // Adding count - 1 instead of subtracting 1 keeps the remainder from going negative: with 8
  // items, 0 becomes 7 % 8 = 7, the last.
  if (keys.Take(VK_UP)) highlighted_ = (highlighted_ + count - 1) % count;
  if (keys.Take(VK_DOWN)) highlighted_ = (highlighted_ + 1) % count;
  if (keys.Take(VK_HOME)) highlighted_ = 0;
  if (keys.Take(VK_END)) highlighted_ = count - 1;
  // The pointer highlights only when it moves, so that it does not fight the keys.
  const POINT mouse = keys.Mouse();
  const int pointed = RowAt(mouse);
  if ((mouse.x != mouse_.x || mouse.y != mouse_.y) && pointed >= 0) highlighted_ = pointed;
  mouse_ = mouse;
  // A click goes by the pointer, not the highlight; off the items it is taken but chooses nothing,
  // even with Return pressed in the same step.
  if (keys.Take(VK_LBUTTON)) {
    if (pointed < 0) return Step{};
    highlighted_ = pointed;
    return Step{false, items_[pointed]};
  }
  // Both are taken before either is tested; inside the || a Return would leave a Space of the same
  // step untaken.
  const bool enter = keys.Take(VK_RETURN);
  const bool space = keys.Take(VK_SPACE);
  if (enter || space) return Step{false, items_[highlighted_]};
  return Step{};
}

RECT MenuScreen::Panel() const {
  // For 4 items 34 + 26 * 4 + 8 = 146 px, for 8 items 250; the 8 is the margin below the last row.
  const int height = kHeadHeight + kRowHeight * static_cast<int>(items_.size()) + 8;
  const int left = (kScreenWidth - kPanelWidth) / 2, top = (kScreenHeight - height) / 2;
  return RECT{left, top, left + kPanelWidth, top + height};
}

RECT MenuScreen::Row(int index) const {
  const RECT panel = Panel();
  const int top = panel.top + kHeadHeight + kRowHeight * index;
  return RECT{panel.left, top, panel.right, top + kRowHeight};
}

int MenuScreen::RowAt(POINT point) const {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const RECT row = Row(i);
    if (PtInRect(&row, point)) return i;
  }
  return -1;
}

void MenuScreen::Draw(LayerCanvas& canvas) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 128);
  const RECT panel = Panel();
  canvas.Shade(panel, 0);
  Write(canvas, panel.left + 16, panel.top + 10, Said(kHeading), kLayerYellow);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const RECT row = Row(i);
    const ItemLook& look = LookOf(items_[i]);
    const COLORREF colour = i == highlighted_ ? kLayerYellow : kLayerWhite;
    const int y = row.top + (kRowHeight - LayerTextHeight()) / 2;
    if (i == highlighted_) Write(canvas, row.left + 12, y, ">", colour);
    Write(canvas, row.left + 28, y, Said(look.label), colour);
    // Set flush right by bytes: at 7 px a byte, the four of "PgUp" take 28 px and start 44 px left
    // of the panel's edge.
    const int keyWidth = LayerByteWidth() * static_cast<int>(std::string(look.key).size());
    if (keyWidth > 0) Write(canvas, row.right - 16 - keyWidth, y, look.key, kLayerGrey);
  }
  canvas.Shade(RECT{0, kHelpLineY - 6, kScreenWidth, kScreenHeight}, 0);
  WriteHelp(canvas, Said(atTitle_ ? kTitleKeys : kStoryKeys), 1);
}
