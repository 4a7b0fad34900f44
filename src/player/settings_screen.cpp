/*
 * Turns keys, wheel and clicks into changes of the player's settings, and draws those settings as
 * rows. One table ties each row's label to a PlayerSettings field, the ladder of its values and
 * the function that words them, so running and drawing need no case for a single setting. Run gets
 * a step from AskedStep and a new value from Stepped; Draw asks the same Stepped whether an arrow
 * still leads anywhere. Hit testing and drawing share the layout constants.
 */
#include "player/settings_screen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr int kFirstRowY = 80;
constexpr int kRowHeight = 30;
constexpr int kLabelX = 60;
constexpr int kLowerX = 300;  // "<" before the value, ">" after it
constexpr int kValueX = 324;
constexpr int kArrowHalfWidth = 12;
// Both the room Draw fits a value into and the distance to ">" come from this, so a longer wording
// needs it raised.
constexpr int kValueBytes = 18;

constexpr LayerText kTitle{"설정", "Settings"};
constexpr LayerText kTextSpeed{"글자 속도", "Text speed"};
constexpr LayerText kMusicVolume{"음악 음량", "Music volume"};
constexpr LayerText kAutoPause{"자동 진행 간격", "Auto mode pause"};
constexpr LayerText kSkipUnseen{"읽지 않은 대사도 넘기기", "Skip unread lines"};
constexpr LayerText kWheelUp{"휠 위로", "Wheel up"};
constexpr LayerText kLanguage{"언어", "Language"};
constexpr LayerText kLargeText{"큰 글씨", "Large text"};
constexpr LayerText kInstant{"즉시", "Instant"};
constexpr LayerText kGameOwn{"100% (기본)", "100% (the game's)"};
constexpr LayerText kOn{"켬", "On"};
constexpr LayerText kOff{"끔", "Off"};
constexpr LayerText kBacklog{"지난 대사", "Backlog"};
constexpr LayerText kRollback{"되감기", "Rollback"};
constexpr LayerText kLanguageAuto{"자동 (LANG)", "Automatic (LANG)"};
constexpr LayerText kKorean{"한국어", "한국어"};
constexpr LayerText kEnglish{"English", "English"};
constexpr LayerText kSeconds{"초", " s"};
constexpr LayerText kHelp{"위/아래: 고르기 · 왼쪽/오른쪽, 휠: 바꾸기 · Esc, 오른쪽 클릭, F1: 닫기",
                          "Up/Down: choose · Left/Right, wheel: change · Esc, right click, F1: back"};

std::string Percent(int value) {
  // The instant speed is a marker, not a percentage, so it is tested before the number would be
  // written out.
  if (value == kInstantTextSpeed) return Said(kInstant);
  return value == 100 ? Said(kGameOwn) : std::to_string(value) + "%";
}

std::string PlainPercent(int value) { return std::to_string(value) + "%"; }

std::string Seconds(int ms) {
  // Tenths are cut, not rounded: 1500 shows as 1.5, and a hand-written 1550 does too.
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + Said(kSeconds);
}

std::string OnOff(int value) { return Said(value != 0 ? kOn : kOff); }

std::string WheelUse(int value) { return Said(value != 0 ? kRollback : kBacklog); }

std::string LanguageName(int value) {
  const LayerText* names[] = {&kLanguageAuto, &kKorean, &kEnglish};
  // The clamp keeps a value from outside the ladder from reading past the three names.
  return Said(*names[std::clamp(value, 0, 2)]);
}

struct SettingRow {
  const LayerText* label;
  int PlayerSettings::*field;
  std::vector<int> ladder;  // the values in the order they are stepped through, low to high
  std::string (*shown)(int value);
};

const std::vector<SettingRow>& SettingRows() {
  // Row order here is the order on screen and the meaning of row_. Each ladder must rise as Rank
  // counts, since Stepped searches it from either end; that is why the instant speed comes last.
  static const std::vector<SettingRow> rows = {
      {&kTextSpeed, &PlayerSettings::textSpeed, {25, 50, 75, 100, 150, 200, 400, 800, kInstantTextSpeed}, Percent},
      {&kMusicVolume, &PlayerSettings::musicVolume, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, PlainPercent},
      {&kAutoPause,
       &PlayerSettings::autoDelayMs,
       {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000},
       Seconds},
      {&kSkipUnseen, &PlayerSettings::skipUnseen, {0, 1}, OnOff},
      {&kWheelUp, &PlayerSettings::wheelRollback, {0, 1}, WheelUse},
      {&kLanguage, &PlayerSettings::language, {0, 1, 2}, LanguageName},
      {&kLargeText, &PlayerSettings::largeText, {0, 1}, OnOff},
  };
  return rows;
}

int RowCount() { return static_cast<int>(SettingRows().size()); }

// Where a value stands among numbers: the instant text speed above all.
int Rank(const SettingRow& row, int value) {
  // INT_MAX makes the order independent of the marker's own number: a text speed of 900 steps up
  // to instant and down to 800.
  return row.field == &PlayerSettings::textSpeed && value == kInstantTextSpeed ? INT_MAX : value;
}

// The value one step down (-1) or up (1) the row's ladder, staying at its
// ends; a value off the ladder (written by hand) goes to the nearest step
// that way. Step 2 is up, from the top round to the bottom.
int Stepped(const SettingRow& row, int value, int step) {
  const std::vector<int>& ladder = row.ladder;
  const int last = static_cast<int>(ladder.size()) - 1;
  const auto at = std::find(ladder.begin(), ladder.end(), value);
  if (at != ladder.end()) {
    const int index = static_cast<int>(at - ladder.begin());
    // Only step 2 wraps: from a volume of 100 it gives 0, while step 1 is held at 100 by the clamp
    // below.
    if (step == 2) return ladder[index == last ? 0 : index + 1];
    return ladder[std::clamp(index + step, 0, last)];
  }
  // Off the ladder, the nearest step is found by rank: a text speed of 120 goes down to 100 or up
  // to 150.
  const int rank = Rank(row, value);
  if (step < 0) {
    for (int i = last; i >= 0; --i) {
      if (Rank(row, ladder[i]) < rank) return ladder[i];
    }
    // Nothing lies lower, so even a step down lands on the bottom: a text speed of 10 becomes 25.
    return ladder.front();
  }
  for (int above : ladder) {
    if (Rank(row, above) > rank) return above;
  }
  // Nothing lies higher: a volume of 130 goes to 100 on a step up, and round to 0 on step 2.
  return step == 2 ? ladder.front() : ladder.back();
}

int RowTop(int row) { return kFirstRowY + kRowHeight * row; }

int RaiseX() { return kValueX + kValueBytes * LayerByteWidth(); }  // ">" after the longest value

// The row under the point, or -1.
int RowAt(POINT point) {
  // Tested before dividing, because division rounds toward zero and would count the 29 pixels
  // above the first row as row 0.
  if (point.y < kFirstRowY) return -1;
  const int row = (point.y - kFirstRowY) / kRowHeight;
  return row < RowCount() ? row : -1;
}

}  // namespace

int SettingsScreen::AskedStep(StoryKeys& keys) {
  const int count = RowCount();
  // Adding count - 1 instead of taking 1 away keeps the remainder from going negative: with seven
  // rows, row 0 goes to 6.
  if (keys.Take(VK_UP)) row_ = (row_ + count - 1) % count;
  if (keys.Take(VK_DOWN)) row_ = (row_ + 1) % count;
  if (keys.Take(VK_HOME)) row_ = 0;
  if (keys.Take(VK_END)) row_ = count - 1;
  const int pointed = RowAt(keys.Mouse());
  if (keys.Wheel() != 0) {
    // Away from the rows the wheel still changes the chosen one. However far it turned, it counts
    // as one step.
    if (pointed >= 0) row_ = pointed;
    return keys.Wheel() > 0 ? 1 : -1;
  }
  if (keys.Take(VK_LEFT)) return -1;
  if (keys.Take(VK_RIGHT)) return 1;
  if (keys.Take(VK_RETURN) || keys.Take(VK_SPACE)) return 2;
  if (!keys.Take(VK_LBUTTON) || pointed < 0) return 0;
  row_ = pointed;
  const int x = keys.Mouse().x;
  // The arrow's middle is taken as 6 pixels right of where it is written, so "<" answers from x
  // 295 to 317, short of the value at 324. Elsewhere on the row a click counts as Return.
  if (std::abs(x - kLowerX - kArrowHalfWidth / 2) < kArrowHalfWidth) return -1;
  if (std::abs(x - RaiseX() - kArrowHalfWidth / 2) < kArrowHalfWidth) return 1;
  return 2;
}

SettingsScreen::Step SettingsScreen::Run(StoryKeys& keys, PlayerSettings* settings) {
  // Closing is looked at first, so a step that closes the screen changes no setting.
  if (TakeBackPress(keys) || keys.Take(VK_F1)) return Step::Closed;
  const int step = AskedStep(keys);
  if (step == 0) return Step::Open;
  const SettingRow& row = SettingRows()[row_];
  const int value = Stepped(row, settings->*row.field, step);
  // Changed is reported only for a real change; pressing Right at the top of a ladder leaves the
  // screen merely Open.
  if (value == settings->*row.field) return Step::Open;
  settings->*row.field = value;
  return Step::Changed;
}

void SettingsScreen::Draw(LayerCanvas& canvas, const PlayerSettings& settings) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 64);
  // Two pixels less than the row's height leave a gap below the bar.
  canvas.Shade(RECT{kLabelX - 12, RowTop(row_), RaiseX() + 24, RowTop(row_) + kRowHeight - 2}, 128);
  Write(canvas, 8, 6, Said(kTitle), kLayerYellow);
  const std::vector<SettingRow>& rows = SettingRows();
  for (int i = 0; i < RowCount(); ++i) {
    const int value = settings.*rows[i].field;
    const COLORREF colour = i == row_ ? kLayerYellow : kLayerWhite;
    const int y = RowTop(i) + (kRowHeight - LayerTextHeight()) / 2 - 1;
    Write(canvas, kLabelX, y, Said(*rows[i].label), colour);
    Write(canvas, kValueX, y, FitRow(rows[i].shown(value), kValueBytes), colour);
    if (i != row_) continue;
    // An arrow shows only while its step would change the value. The ">" test uses step 1, so it
    // goes at the top although Return still wraps round.
    if (Stepped(rows[i], value, -1) != value) Write(canvas, kLowerX, y, "<", colour);
    if (Stepped(rows[i], value, 1) != value) Write(canvas, RaiseX(), y, ">", colour);
  }
  WriteHelp(canvas, Said(kHelp), 2);
}
