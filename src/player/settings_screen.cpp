#include "player/settings_screen.h"

#include <string>
#include <vector>

#include "base/game_numbers.h"
#include "player/layer_look.h"

namespace {

constexpr int kFirstRowY = 80;
constexpr int kRowHeight = 30;

struct SettingRow {
  const char* label;
  int PlayerSettings::*field;
  std::vector<int> choices;
  const char* unit;
};

const std::vector<SettingRow>& SettingRows() {
  static const std::vector<SettingRow> rows = {
      {"Text speed", &PlayerSettings::textSpeed, {50, 100, 150, 200, 400, 800}, "%"},
      {"Music volume", &PlayerSettings::musicVolume, {0, 25, 50, 75, 100}, "%"},
      {"Auto mode pause", &PlayerSettings::autoDelayMs, {500, 1000, 2000, 3000, 5000}, " ms"},
      {"Skip unseen lines", &PlayerSettings::skipUnseen, {0, 1}, ""},
  };
  return rows;
}

// The next choice above value, wrapping to the first.
int NextChoice(const std::vector<int>& choices, int value) {
  for (int choice : choices) {
    if (choice > value) return choice;
  }
  return choices.front();
}

}  // namespace

SettingsScreen::Step SettingsScreen::Run(StoryKeys& keys, PlayerSettings* settings) {
  if (TakeBackPress(keys) || keys.Take(VK_F1)) return Step::Closed;
  const int count = static_cast<int>(SettingRows().size());
  if (keys.Take(VK_UP)) row_ = (row_ + count - 1) % count;
  if (keys.Take(VK_DOWN)) row_ = (row_ + 1) % count;
  bool change = keys.Take(VK_RETURN) || keys.Take(VK_SPACE) || keys.Wheel() != 0;
  if (keys.Take(VK_LBUTTON)) {
    const int y = keys.Mouse().y;
    const int row = (y - kFirstRowY) / kRowHeight;
    if (y >= kFirstRowY && row < count) {
      row_ = row;
      change = true;
    }
  }
  if (!change) return Step::Open;
  const SettingRow& row = SettingRows()[row_];
  settings->*row.field = NextChoice(row.choices, settings->*row.field);
  return Step::Changed;
}

void SettingsScreen::Draw(LayerCanvas& canvas, const PlayerSettings& settings) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 64);
  canvas.Text(8, 6, "Settings", kLayerYellow);
  const std::vector<SettingRow>& rows = SettingRows();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const int value = settings.*rows[i].field;
    const std::string shown = rows[i].field == &PlayerSettings::skipUnseen ? (value != 0 ? "yes" : "no")
                                                                           : std::to_string(value) + rows[i].unit;
    const COLORREF colour = i == row_ ? kLayerYellow : kLayerWhite;
    canvas.Text(60, kFirstRowY + 6 + kRowHeight * i, rows[i].label, colour);
    canvas.Text(300, kFirstRowY + 6 + kRowHeight * i, shown, colour);
  }
  canvas.Text(8, kHelpLineY, "Up/Down: choose   Return, Space, click or wheel: change   Esc, right click or F1: back",
              kLayerGrey);
}
