#include "player/save_screen.h"

#include <string>

#include "base/game_numbers.h"
#include "player/layer_look.h"
#include "player/layer_text.h"

namespace {

constexpr int kCellWidth = 213;
constexpr int kCellHeight = 140;
constexpr int kGridTop = 28;
constexpr size_t kDescriptionBytes = 28;
constexpr LayerText kSaveHeading{"저장", "Save"};
constexpr LayerText kLoadHeading{"불러오기", "Load"};
constexpr LayerText kEmpty{"비어 있음", "empty"};
constexpr LayerText kDamagedFile{"손상된 파일", "damaged file"};
constexpr LayerText kSaveHelp{"1-9 또는 클릭: 그 칸에 저장   Esc, 오른쪽 클릭 또는 F2: 돌아가기",
                              "1-9 or click: save in that slot   Esc, right click or F2: back"};
constexpr LayerText kLoadHelp{"1-9 또는 클릭: 그 칸을 불러오기   Esc, 오른쪽 클릭 또는 F3: 돌아가기",
                              "1-9 or click: load that slot   Esc, right click or F3: back"};

RECT CellRect(int slot) {
  const int left = 4 + (slot % 3) * kCellWidth, top = kGridTop + (slot / 3) * kCellHeight;
  return RECT{left, top, left + kCellWidth - 8, top + kCellHeight - 6};
}

// The slot under a click or a digit key 1 to 9, or -1.
int PickedSlot(StoryKeys& keys) {
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    if (keys.Take('1' + slot)) return slot;
  }
  if (!keys.Take(VK_LBUTTON)) return -1;
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    const RECT cell = CellRect(slot);
    if (PtInRect(&cell, keys.Mouse())) return slot;
  }
  return -1;
}

}  // namespace

void SaveScreen::Open(Kind kind, const PlayerSaves& saves) {
  kind_ = kind;
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    SlotView& view = slots_[slot];
    view = SlotView{};
    std::string problem;
    view.found = saves.Read(SlotFileName(slot), &view.record, &problem);
  }
}

SaveScreen::Step SaveScreen::Run(StoryKeys& keys) const {
  const int closeKey = kind_ == Kind::Save ? VK_F2 : VK_F3;
  if (TakeBackPress(keys) || keys.Take(closeKey)) return Step{true, -1};
  return Step{false, PickedSlot(keys)};
}

void SaveScreen::Draw(LayerCanvas& canvas) const {
  canvas.Shade(RECT{0, 0, kScreenWidth, kScreenHeight}, 64);
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    const RECT cell = CellRect(slot);
    canvas.Shade(cell, 128);
    const SlotView& view = slots_[slot];
    if (view.found == PlayerSaves::Found::Record) {
      canvas.Picture(cell.left + 4, cell.top + 4, view.record.thumbnailWidth, view.record.thumbnailHeight,
                     view.record.thumbnail);
    }
  }
  canvas.Text(8, 6, Said(kind_ == Kind::Save ? kSaveHeading : kLoadHeading), kLayerYellow);
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    const RECT cell = CellRect(slot);
    const SlotView& view = slots_[slot];
    const std::string number = std::to_string(slot + 1);
    const int textTop = cell.top + 4 + kThumbnailHeight + 2;
    if (view.found == PlayerSaves::Found::Nothing) {
      canvas.Text(cell.left + 4, textTop, number + "  " + Said(kEmpty), kLayerGrey);
    } else if (view.found == PlayerSaves::Found::Damaged) {
      canvas.Text(cell.left + 4, textTop, number + "  " + Said(kDamagedFile), kLayerYellow);
    } else {
      canvas.Text(cell.left + 4, textTop, number + "  " + view.record.savedText, kLayerWhite);
      canvas.Text(cell.left + 4, textTop + 16, CutText(view.record.description, kDescriptionBytes), kLayerGrey);
    }
  }
  canvas.Text(8, kHelpLineY, Said(kind_ == Kind::Save ? kSaveHelp : kLoadHelp), kLayerGrey);
}
