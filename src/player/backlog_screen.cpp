#include "player/backlog_screen.h"

#include <algorithm>

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr size_t kKeptLines = 100;
constexpr int kRowsShown = 21;
constexpr size_t kRowBytes = 76;
constexpr LayerText kHelp{"휠, 화살표, Page Up/Down: 넘겨 보기   끝에서 휠 아래로, 오른쪽 클릭 또는 Esc: 돌아가기",
                          "Wheel, arrows, Page Up/Down: scroll   wheel down at the end, right click or Esc: back"};

// Rows of at most width bytes, never splitting a character.
void WrapInto(const std::string& text, size_t width, std::vector<std::string>* rows) {
  std::string rest = text;
  while (!rest.empty()) {
    std::string row = CutText(rest, width);
    if (row.empty()) break;
    rest.erase(0, row.size());
    rows->push_back(std::move(row));
  }
}

}  // namespace

void BacklogScreen::Add(const StoryLine& line) {
  lines_.push_back(line);
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

void BacklogScreen::Open() { top_ = LastTop(); }

std::vector<std::string> BacklogScreen::Rows() const {
  std::vector<std::string> rows;
  for (const StoryLine& line : lines_) {
    if (!line.speaker.empty()) rows.push_back("\x01" + line.speaker);
    WrapInto(line.text, kRowBytes, &rows);
    rows.push_back("");
  }
  return rows;
}

int BacklogScreen::LastTop() const { return std::max(0, static_cast<int>(Rows().size()) - kRowsShown); }

bool BacklogScreen::Run(StoryKeys& keys) {
  const int wheel = keys.Wheel();
  const int lastTop = LastTop();
  if (TakeBackPress(keys) || (wheel < 0 && top_ >= lastTop)) return false;
  int move = -wheel * 3;
  if (keys.Take(VK_UP)) move -= 1;
  if (keys.Take(VK_DOWN)) move += 1;
  if (keys.Take(VK_PRIOR)) move -= 20;
  if (keys.Take(VK_NEXT)) move += 20;
  top_ = std::clamp(top_ + move, 0, lastTop);
  return true;
}

void BacklogScreen::Draw(LayerCanvas& canvas) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 72);
  const std::vector<std::string> rows = Rows();
  for (int i = 0; i < kRowsShown && top_ + i < static_cast<int>(rows.size()); ++i) {
    const std::string& row = rows[top_ + i];
    const bool speaker = !row.empty() && row[0] == '\x01';
    canvas.Text(speaker ? 24 : 40, 30 + 19 * i, speaker ? row.substr(1) : row, speaker ? kLayerYellow : kLayerWhite);
  }
  canvas.Text(8, kHelpLineY, Said(kHelp), kLayerGrey);
}
