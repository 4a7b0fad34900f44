#include "player/settings_screen.h"

#include <string>
#include <vector>

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr int kFirstRowY = 80;
constexpr int kRowHeight = 30;

struct SettingRow {
  LayerText label;
  int PlayerSettings::*field;
  std::vector<int> choices;
  const char* unit;
};

const std::vector<SettingRow>& SettingRows() {
  static const std::vector<SettingRow> rows = {
      {{"글자 속도", "Text speed"}, &PlayerSettings::textSpeed, {50, 100, 150, 200, 400, 800}, "%"},
      {{"음악 음량", "Music volume"}, &PlayerSettings::musicVolume, {0, 25, 50, 75, 100}, "%"},
      {{"자동 진행 간격", "Auto mode pause"}, &PlayerSettings::autoDelayMs, {500, 1000, 2000, 3000, 5000}, " ms"},
      {{"읽지 않은 대사도 넘기기", "Skip unseen lines"}, &PlayerSettings::skipUnseen, {0, 1}, ""},
  };
  return rows;
}

constexpr LayerText kHeading{"설정", "Settings"};
constexpr LayerText kYes{"예", "yes"};
constexpr LayerText kNo{"아니요", "no"};
constexpr LayerText kHelp{"위/아래: 고르기   Enter, Space, 클릭 또는 휠: 바꾸기   Esc, 오른쪽 클릭 또는 F1: 돌아가기",
                          "Up/Down: choose   Return, Space, click or wheel: change   Esc, right click or F1: back"};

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
  canvas.Text(8, 6, Said(kHeading), kLayerYellow);
  const std::vector<SettingRow>& rows = SettingRows();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const int value = settings.*rows[i].field;
    const std::string shown = rows[i].field == &PlayerSettings::skipUnseen ? Said(value != 0 ? kYes : kNo)
                                                                           : std::to_string(value) + rows[i].unit;
    const COLORREF colour = i == row_ ? kLayerYellow : kLayerWhite;
    canvas.Text(60, kFirstRowY + 6 + kRowHeight * i, Said(rows[i].label), colour);
    canvas.Text(300, kFirstRowY + 6 + kRowHeight * i, shown, colour);
  }
  canvas.Text(8, kHelpLineY, Said(kHelp), kLayerGrey);
}
