/*
 * Runs the save and load screen: a page of cells read from disk, one of them highlighted, and a
 * question that may open over them. Open must come first, as it sets the saves that Refresh reads.
 * Each Run takes the keys, moves the page or the highlight and returns a Step. The screen itself
 * writes, loads and deletes nothing: the caller does the action on the named file and calls
 * Refresh after a change. Pages are changed through TurnTo, which keeps page_, cell_ and views_ in
 * step. Draw shows that state without changing it.
 */
#include "player/save_screen.h"

#include <algorithm>

#include "player/layer_look.h"

namespace {

// Slot pages count from 1 up to this; page 0 holds the autosave and the quick save. The division
// must come out even, or the last slots would have no page.
constexpr int kPageCount = kSaveSlotCount / kSaveSlotsPerPage;
constexpr int kColumns = 3;
constexpr int kCellStep = 212;
constexpr int kCellWidth = 208;
constexpr int kCellHeight = 136;
constexpr int kRowStep = 140;
constexpr int kGridTop = 26;
constexpr int kTabWidth = 40;
constexpr int kTabCount = kPageCount + 3;  // "<", the pages from 0, ">"
constexpr RECT kTabRow{kScreenWidth - 8 - kTabCount * kTabWidth, 2, kScreenWidth - 8, 22};
constexpr COLORREF kTabColour = 0x00403030;
constexpr COLORREF kShownTabColour = 0x00207090;
constexpr COLORREF kHighlightColour = 0x0040C0E0;

constexpr LayerText kSaveTitle{"저장", "Save"};
constexpr LayerText kLoadTitle{"불러오기", "Load"};
constexpr LayerText kAutoQuickTab{"자동", "A/Q"};
constexpr LayerText kAutoSave{"자동 저장", "Autosave"};
constexpr LayerText kQuickSave{"빠른 저장", "Quick save"};
// Korean puts the words after the number and English before it, so one side is empty in each
// language.
constexpr LayerText kSlotBefore{"", "Slot "};
constexpr LayerText kSlotAfter{"번 칸", ""};
constexpr LayerText kEmpty{"비어 있음", "empty"};
constexpr LayerText kDamaged{"손상됨", "damaged"};
constexpr LayerText kOverwrite{"이 칸의 저장을 덮어쓸까요?", "Overwrite the save in this slot?"};
constexpr LayerText kDelete{"이 저장을 지울까요?", "Delete this save?"};
constexpr LayerText kSaveHelp{"방향키, PgUp/PgDn: 고르기 · Return, 클릭: 저장 · Delete: 지우기 · Esc, F2: 닫기",
                              "Arrows, PgUp/PgDn: choose · Return, click: save · Delete: delete · Esc, F2: back"};
constexpr LayerText kLoadHelp{"방향키, PgUp/PgDn: 고르기 · Return, 클릭: 불러오기 · Delete: 지우기 · Esc, F3: 닫기",
                              "Arrows, PgUp/PgDn: choose · Return, click: load · Delete: delete · Esc, F3: back"};

// Cell 4 is column 1, row 1: left 2 + 212 = 214, top 26 + 140 = 166. The steps are 4 more than the
// cell's size, and a point in that gap is in no cell.
RECT CellRect(int cell) {
  const int left = 2 + (cell % kColumns) * kCellStep, top = kGridTop + (cell / kColumns) * kRowStep;
  return RECT{left, top, left + kCellWidth, top + kCellHeight};
}

RECT TabRect(int index) {  // index 0 is "<", then the pages from 0, then ">"
  const int left = kTabRow.left + index * kTabWidth;
  return RECT{left + 1, kTabRow.top, left + kTabWidth - 1, kTabRow.bottom};
}

// The cell under the point, or -1.
int CellAt(POINT point, int count) {
  for (int cell = 0; cell < count; ++cell) {
    const RECT area = CellRect(cell);
    if (PtInRect(&area, point)) return cell;
  }
  return -1;
}

// Every other pixel of every other row: the picture at half its size.
std::vector<uint8_t> Halved(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> out;
  // Stopping at y + 1 and x + 1 drops an odd last row or column, so the result has exactly width /
  // 2 by height / 2 pixels, the size DrawCell passes along: 128 x 96 becomes 64 x 48.
  for (int y = 0; y + 1 < height; y += 2) {
    for (int x = 0; x + 1 < width; x += 2) {
      const auto at = rgb.begin() + (static_cast<ptrdiff_t>(y) * width + x) * 3;
      out.insert(out.end(), at, at + 3);
    }
  }
  return out;
}

void Outline(LayerCanvas& canvas, RECT area, COLORREF colour) {
  Fill(canvas, RECT{area.left, area.top, area.right, area.top + 2}, colour);
  Fill(canvas, RECT{area.left, area.bottom - 2, area.right, area.bottom}, colour);
  Fill(canvas, RECT{area.left, area.top, area.left + 2, area.bottom}, colour);
  Fill(canvas, RECT{area.right - 2, area.top, area.right, area.bottom}, colour);
}

}  // namespace

// ---- The pages ----------------------------------------------------------------

int SaveScreen::CellCount() const { return page_ == 0 ? 2 : kSaveSlotsPerPage; }

std::string SaveScreen::FileOf(int cell) const {
  if (page_ == 0) return cell == 0 ? kAutoSaveName : kQuickSaveName;
  // Slots count from 0 here and from 1 in NameOf: page 2, cell 3 is slot 12 for the file and 13
  // for the player.
  return SlotFileName((page_ - 1) * kSaveSlotsPerPage + cell);
}

std::string SaveScreen::NameOf(int cell) const {
  if (page_ == 0) return Said(cell == 0 ? kAutoSave : kQuickSave);
  return Said(kSlotBefore) + std::to_string((page_ - 1) * kSaveSlotsPerPage + cell + 1) + Said(kSlotAfter);
}

void SaveScreen::Open(Kind kind, const PlayerSaves& saves) {
  kind_ = kind;
  saves_ = &saves;
  question_ = ConfirmQuestion{};
  // No position is known yet, so a pointer already lying over a cell does not take the highlight
  // in the first step.
  mouse_ = POINT{-1, -1};
  // page_ outlives the last showing; after page 0 of the load screen, saving opens on page 1.
  TurnTo(std::max(page_, FirstPage()), 0);
}

void SaveScreen::Refresh() {
  for (int cell = 0; cell < kSaveSlotsPerPage; ++cell) {
    SlotView& view = views_[cell];
    // Cells past the page's count are emptied too, or page 0 would keep records of the page
    // before.
    view = SlotView{};
    if (cell >= CellCount()) continue;
    std::string problem;
    view.found = saves_->Read(FileOf(cell), &view.record, &problem);
  }
}

void SaveScreen::TurnTo(int page, int cell) {
  // The page goes first, since CellCount depends on it: cell 5 taken to page 0 becomes cell 1.
  // Each call reads the page's files again, even if the page stays the same.
  page_ = std::clamp(page, FirstPage(), kPageCount);
  cell_ = std::clamp(cell, 0, CellCount() - 1);
  Refresh();
}

// One cell left or right; past the grid's edge to the page beside.
void SaveScreen::MoveAcross(int step) {
  // Right from cell 5 gives column 3, past the edge, and leads to cell 3 of the next page; left
  // from cell 3 leads to cell 5 of the page before. On page 0 the cell count stops the step, so
  // right from cell 1 turns the page.
  const int column = cell_ % kColumns + step;
  if (column >= 0 && column < kColumns && cell_ + step < CellCount()) {
    cell_ += step;
    return;
  }
  const int page = page_ + step;
  if (page < FirstPage() || page > kPageCount) return;
  const int row = cell_ / kColumns;
  TurnTo(page, row * kColumns + (step > 0 ? 0 : kColumns - 1));
}

void SaveScreen::MoveDown(int step) {
  const int cell = cell_ + step * kColumns;
  if (cell >= 0 && cell < CellCount()) cell_ = cell;
}

// The highlight follows the pointer when it moves over a cell.
void SaveScreen::FollowMouse(StoryKeys& keys) {
  const POINT mouse = keys.Mouse();
  // Only a pointer that moved since the last step counts; one resting on a cell would otherwise
  // undo the arrow keys.
  const bool moved = mouse_.x >= 0 && (mouse.x != mouse_.x || mouse.y != mouse_.y);
  mouse_ = mouse;
  const int cell = CellAt(mouse, CellCount());
  if (moved && cell >= 0) cell_ = cell;
}

// The page under a click on the tabs ("<" and ">" turn by one), or -1.
int SaveScreen::ClickedTab(POINT point) const {
  if (!PtInRect(&kTabRow, point)) return -1;
  // Index 1 is page 0, so the page is index - 1. While saving, that tab is not drawn, and a click
  // there gives page 1.
  const int index = (point.x - kTabRow.left) / kTabWidth;
  if (index == 0) return std::max(page_ - 1, FirstPage());
  if (index == kTabCount - 1) return std::min(page_ + 1, kPageCount);
  return std::max(index - 1, FirstPage());
}

// ---- Each step ------------------------------------------------------------------

SaveScreen::Step SaveScreen::Run(StoryKeys& keys) {
  // An open question gets the keys first, so page_ and cell_ stay put until Answer uses them.
  if (question_.Asking()) return Answer(question_.Run(keys));
  const int closeKey = kind_ == Kind::Save ? VK_F2 : VK_F3;
  if (TakeBackPress(keys) || keys.Take(closeKey)) return Step{Action::Close, "", ""};
  if (keys.Take(VK_PRIOR)) TurnTo(page_ - 1, cell_);
  if (keys.Take(VK_NEXT)) TurnTo(page_ + 1, cell_);
  if (keys.Wheel() != 0) TurnTo(page_ + (keys.Wheel() > 0 ? -1 : 1), cell_);
  if (keys.Take(VK_LEFT)) MoveAcross(-1);
  if (keys.Take(VK_RIGHT)) MoveAcross(1);
  if (keys.Take(VK_UP)) MoveDown(-1);
  if (keys.Take(VK_DOWN)) MoveDown(1);
  if (keys.Take(VK_HOME)) cell_ = 0;
  if (keys.Take(VK_END)) cell_ = CellCount() - 1;
  FollowMouse(keys);
  int chosen = -1;
  for (int digit = 0; digit < CellCount(); ++digit) {
    // The codes of the digit keys are their ASCII characters: '1' is cell 0, and page 0 takes only
    // '1' and '2'.
    if (keys.Take('1' + digit)) chosen = digit;
  }
  if (keys.Take(VK_RETURN) || keys.Take(VK_SPACE)) chosen = cell_;
  if (keys.Take(VK_LBUTTON)) {
    const int tab = ClickedTab(keys.Mouse());
    if (tab >= 0) TurnTo(tab, cell_);
    const int cell = tab >= 0 ? -1 : CellAt(keys.Mouse(), CellCount());
    if (cell >= 0) chosen = cell;
  }
  if (chosen >= 0) return Choose(chosen);
  // A damaged save can be deleted too; only an empty slot cannot.
  if (keys.Take(VK_DELETE) && views_[cell_].found != PlayerSaves::Found::Nothing) AskAbout(Action::Delete, kDelete);
  return Step{};
}

SaveScreen::Step SaveScreen::Choose(int cell) {
  cell_ = cell;
  // Returned for an empty or damaged slot too, so the caller must expect that there is nothing to
  // load.
  if (kind_ == Kind::Load) return Step{Action::Load, FileOf(cell), NameOf(cell)};
  if (page_ == 0) return Step{};
  if (views_[cell].found == PlayerSaves::Found::Nothing) return Step{Action::Save, FileOf(cell), NameOf(cell)};
  AskAbout(Action::Save, kOverwrite);
  return Step{};
}

void SaveScreen::AskAbout(Action action, const LayerText& question) {
  asked_ = action;
  const SlotView& view = views_[cell_];
  std::string about = NameOf(cell_);
  if (view.found == PlayerSaves::Found::Record) about += " \xA1\xA4 " + view.record.savedText;  // " · "
  question_.Ask({Said(question), about});
}

SaveScreen::Step SaveScreen::Answer(ConfirmQuestion::Answer answer) {
  if (answer == ConfirmQuestion::Answer::Open) return Step{};
  const Action asked = asked_;
  asked_ = Action::None;
  if (answer == ConfirmQuestion::Answer::No) return Step{};
  return Step{asked, FileOf(cell_), NameOf(cell_)};
}

// ---- Drawing --------------------------------------------------------------------

void SaveScreen::Draw(LayerCanvas& canvas) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 64);
  Write(canvas, 8, 6, Said(kind_ == Kind::Save ? kSaveTitle : kLoadTitle), kLayerYellow);
  DrawTabs(canvas);
  for (int cell = 0; cell < CellCount(); ++cell) DrawCell(canvas, cell);
  WriteHelp(canvas, Said(kind_ == Kind::Save ? kSaveHelp : kLoadHelp), 1);  // the grid above
  question_.Draw(canvas);
}

void SaveScreen::DrawTabs(LayerCanvas& canvas) const {
  for (int index = 0; index < kTabCount; ++index) {
    const int page = index - 1;
    // The tab's place stays blank rather than closing up, so the indexes match those of
    // ClickedTab.
    if (page == 0 && FirstPage() > 0) continue;
    const RECT area = TabRect(index);
    const bool shown = page == page_;
    Fill(canvas, area, shown ? kShownTabColour : kTabColour);
    std::string label = index == 0 ? "<" : index == kTabCount - 1 ? ">" : std::to_string(page);
    if (page == 0) label = Said(kAutoQuickTab);
    const int x = (area.left + area.right - LayerByteWidth() * static_cast<int>(label.size())) / 2;
    Write(canvas, x, (area.top + area.bottom - LayerTextHeight()) / 2, label, shown ? kLayerYellow : kLayerWhite);
  }
}

// The picture, beside it the slot's name and the time it was written, under
// it two rows of the description. In larger text the picture shows at half
// its size, to leave the rows their room.
void SaveScreen::DrawCell(LayerCanvas& canvas, int cell) const {
  const RECT area = CellRect(cell);
  const bool highlighted = cell == cell_;
  canvas.Shade(area, highlighted ? 200 : 110);
  if (highlighted) Outline(canvas, area, kHighlightColour);
  const SlotView& view = views_[cell];
  const bool halved = LayerTextHeight() == kLargeTextHeight;
  const int pictureX = area.left + 4, pictureY = area.top + 4;
  // Taken from the constants and not from the record, so that the text keeps its place in a cell
  // without a picture.
  const int pictureWidth = halved ? kThumbnailWidth / 2 : kThumbnailWidth;
  const int pictureHeight = halved ? kThumbnailHeight / 2 : kThumbnailHeight;
  const int sideX = pictureX + pictureWidth + 4, sideRow = LayerTextHeight() + 4;
  // At full size 208 - 136 - 2 = 70 pixels are left beside the picture, at half size 134.
  const size_t sideBytes = static_cast<size_t>((area.right - sideX - 2) / LayerByteWidth());
  const COLORREF nameColour = highlighted ? kLayerYellow : kLayerWhite;
  Write(canvas, sideX, pictureY, FitRow(NameOf(cell), sideBytes), nameColour);
  if (view.found == PlayerSaves::Found::Nothing) {
    Write(canvas, sideX, pictureY + sideRow, FitRow(Said(kEmpty), sideBytes), kLayerGrey);
    return;
  }
  if (view.found == PlayerSaves::Found::Damaged) {
    Write(canvas, sideX, pictureY + sideRow, FitRow(Said(kDamaged), sideBytes), kLayerYellow);
    return;
  }
  const SaveRecord& record = view.record;
  if (halved) {
    canvas.Picture(pictureX, pictureY, record.thumbnailWidth / 2, record.thumbnailHeight / 2,
                   Halved(record.thumbnail, record.thumbnailWidth, record.thumbnailHeight));
  } else {
    canvas.Picture(pictureX, pictureY, record.thumbnailWidth, record.thumbnailHeight, record.thumbnail);
  }
  const std::string& when = record.savedText;  // "YYYY-MM-DD HH:MM"
  const size_t blank = when.find(' ');
  Write(canvas, sideX, pictureY + sideRow, FitRow(when.substr(0, blank), sideBytes), kLayerWhite);
  if (blank != std::string::npos) {
    Write(canvas, sideX, pictureY + 2 * sideRow, FitRow(when.substr(blank + 1), sideBytes), kLayerWhite);
  }
  const size_t rowBytes = static_cast<size_t>((kCellWidth - 8) / LayerByteWidth());
  // Starts below the picture or the three side rows (name, day, time), whichever reach lower.
  int y = pictureY + std::max(pictureHeight, 3 * sideRow) + 2;
  for (const std::string& row : FitRows(record.description, rowBytes, 2)) {
    Write(canvas, pictureX, y, row, kLayerGrey);
    y += LayerTextHeight() + 2;
  }
}
