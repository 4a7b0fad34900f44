/*
 * Keeps the latest story lines and lets the player scroll them and choose one to go back to. Open,
 * Run and Draw each lay the entries out afresh as text rows, so the layout follows the current
 * text size; top_ counts in those rows, while chosen_ counts in entries. Run turns keys, wheel and
 * clicks into a Step that closes, names a place or does neither. Add, DropAfter and Clear leave
 * top_ and chosen_ alone, so Open has to come after them.
 */
#include "player/backlog_screen.h"

#include <algorithm>

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr int kWheelRows = 3;
constexpr LayerText kHelp{"화살표, 휠, Page, Home/End: 넘겨 보기 / Enter, 클릭: 그 대사로 / Esc: 닫기",
                          "Arrows, wheel, Page, Home/End: scroll / Return or click: back to it / Esc: close"};
// A line that needs more rows than this ends in an ellipsis on its eighth.
constexpr size_t kRowsPerLine = 8;
constexpr int kFirstRowY = 30;
constexpr int kRowsBottom = 429;  // the rows end above the help line
constexpr int kTextWidth = 532;   // 76 bytes of the game's font

// The rows follow the layer's text size: 21 rows of 76 bytes in the game's
// font, fewer and shorter in the larger text.
int RowHeight() { return LayerTextHeight() + 5; }
// In the game's font a row is 14 + 5 = 19 pixels high, and 399 / 19 gives 21.
int RowsShown() { return (kRowsBottom - kFirstRowY) / RowHeight(); }
int PageRows() { return RowsShown() - 1; }  // a page on keeps one row in sight
size_t RowBytes() { return static_cast<size_t>(kTextWidth / LayerByteWidth()); }

// The furthest top_ that still fills the panel: with 21 rows shown, 30 rows give 9, and 21 or
// fewer give 0.
int LastTop(size_t rowCount) { return std::max(0, static_cast<int>(rowCount) - RowsShown()); }

void DrawHelp(LayerCanvas& canvas) { WriteHelp(canvas, Said(kHelp), 1); }

}  // namespace

void BacklogScreen::Add(const StoryLine& line, int place) {
  entries_.push_back(Entry{line, place});
  if (entries_.size() > kKeptLines) entries_.pop_front();
}

// Works from the newest end, so it relies on places not falling from front to back. The line at
// the place itself stays: 3, 5, 8 cut after 5 leaves 3, 5.
void BacklogScreen::DropAfter(int place) {
  while (!entries_.empty() && entries_.back().place > place) entries_.pop_back();
}

void BacklogScreen::Clear() { entries_.clear(); }

void BacklogScreen::Open() {
  chosen_ = std::max(0, static_cast<int>(entries_.size()) - 1);
  top_ = LastTop(Rows().size());
}

// The speaker's row and the text rows carry their entry's index, so a click on any of them finds
// the line. The blank row after each entry carries -1.
std::vector<BacklogScreen::Row> BacklogScreen::Rows() const {
  std::vector<Row> rows;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int entry = static_cast<int>(i);
    const StoryLine& line = entries_[i].line;
    if (!line.speaker.empty()) rows.push_back(Row{FitRow(line.speaker, RowBytes()), entry, true});
    for (std::string& text : FitRows(line.text, RowBytes(), kRowsPerLine))
      rows.push_back(Row{std::move(text), entry, false});
    rows.push_back(Row{"", -1, false});
  }
  return rows;
}

BacklogScreen::Step BacklogScreen::Run(StoryKeys& keys) {
  const std::vector<Row> rows = Rows();
  const int wheel = keys.Wheel();
  // Turning the wheel further down at the last page closes the backlog, also when all rows fit and
  // LastTop is 0.
  if (TakeBackPress(keys) || (wheel < 0 && top_ >= LastTop(rows.size()))) return Step{true, -1};
  if (keys.Take(VK_RETURN) && chosen_ < static_cast<int>(entries_.size())) return Step{false, entries_[chosen_].place};
  if (keys.Take(VK_LBUTTON)) {
    const int entry = EntryUnder(rows, keys.Mouse());
    return Step{false, entry >= 0 ? entries_[entry].place : -1};
  }
  const int last = std::max(0, static_cast<int>(entries_.size()) - 1);
  const bool up = keys.Take(VK_UP);
  const bool down = keys.Take(VK_DOWN);
  const bool home = keys.Take(VK_HOME);
  const bool end = keys.Take(VK_END);
  // Opposite keys cancel out, and Home or End outranks the arrows. All four were taken above, so
  // none is left pending for a later step.
  if (up != down || home != end) {
    chosen_ = home != end ? (home ? 0 : last) : std::clamp(chosen_ + (down ? 1 : -1), 0, last);
    Reveal(rows);
    return Step{};
  }
  // A positive wheel value moves up, three rows a notch, and the page keys add to it.
  int move = -wheel * kWheelRows;
  if (keys.Take(VK_PRIOR)) move -= PageRows();
  if (keys.Take(VK_NEXT)) move += PageRows();
  if (move != 0) Scroll(rows, move);
  return Step{};
}

// The rows move; a highlight they moved out of sight goes to the nearest
// line in sight.
void BacklogScreen::Scroll(const std::vector<Row>& rows, int move) {
  top_ = std::clamp(top_ + move, 0, LastTop(rows.size()));
  const int bottom = std::min(static_cast<int>(rows.size()), top_ + RowsShown());
  int firstInSight = -1;
  int lastInSight = -1;
  for (int i = top_; i < bottom; ++i) {
    if (rows[i].entry < 0) continue;
    if (firstInSight < 0) firstInSight = rows[i].entry;
    lastInSight = rows[i].entry;
  }
  // With no line in sight there is nothing to clamp to, so the highlight stays.
  if (firstInSight < 0) return;
  chosen_ = std::clamp(chosen_, firstInSight, lastInSight);
}

// The rows move just enough to show the highlighted line whole.
void BacklogScreen::Reveal(const std::vector<Row>& rows) {
  const auto isChosen = [&](const Row& row) { return row.entry == chosen_; };
  const auto first = std::find_if(rows.begin(), rows.end(), isChosen);
  if (first == rows.end()) return;
  const int firstRow = static_cast<int>(first - rows.begin());
  // An entry's rows lie next to each other, so the first row that differs ends it.
  const int lastRow = static_cast<int>(std::find_if_not(first, rows.end(), isChosen) - rows.begin()) - 1;
  // With 21 rows shown from 0, a last row of 25 moves top_ to 5. The test for the first row comes
  // second, so the line's start wins if both cannot be in sight.
  if (lastRow >= top_ + RowsShown()) top_ = lastRow - RowsShown() + 1;
  if (firstRow < top_) top_ = firstRow;
}

int BacklogScreen::EntryUnder(const std::vector<Row>& rows, POINT point) const {
  // Tested before dividing, because division rounds towards zero and a point just above the rows
  // would count as row 0.
  if (point.y < kFirstRowY) return -1;
  const int shown = (point.y - kFirstRowY) / RowHeight();
  const int row = top_ + shown;
  if (shown >= RowsShown() || row >= static_cast<int>(rows.size())) return -1;
  return rows[row].entry;
}

void BacklogScreen::Draw(LayerCanvas& canvas) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 0);
  const std::vector<Row> rows = Rows();
  for (int i = 0; i < RowsShown() && top_ + i < static_cast<int>(rows.size()); ++i) {
    const Row& row = rows[top_ + i];
    const int y = kFirstRowY + RowHeight() * i;
    // The mark goes on the entry's first row in sight, so it still shows when the entry's start
    // has scrolled off the top.
    const bool firstOfChosen = row.entry == chosen_ && (i == 0 || rows[top_ + i - 1].entry != chosen_);
    if (firstOfChosen) Write(canvas, 10, y, ">", kLayerYellow);
    Write(canvas, row.speaker ? 24 : 40, y, row.text, row.speaker ? kLayerYellow : kLayerWhite);
  }
  DrawHelp(canvas);
}
