#include "script/selection_window.h"

#include <cstring>
#include <utility>

#include "message/keyed_picture.h"
#include "render/render_device.h"
#include "script/script_texts.h"
#include "shell/globals.h"
#include "shell/key_state.h"
#include "visual/text_field.h"

namespace {

constexpr const char kBoxFile[] = "data\\selwnd.bmp";
constexpr const char kCheckMarkFile[] = "data\\selcheck.bmp";

}  // namespace

SelectionWindow::SelectionWindow() {
  for (int i = 0; i < 3; ++i) {
    const LONG x = 30 + 30 * i;
    const LONG y = 100 + 65 * i;
    positions[i] = {x, y};
    hitRects[i] = {x + 5, y + 5, x + 515, y + 45};
  }
  std::memset(texts, 0, sizeof texts);
}

SelectionWindow::~SelectionWindow() { Release(); }

void SelectionWindow::Release() {
  closed = 1;
  count = 0;
  hovered = -1;
  ForgetKeys();
  std::memset(texts, 0, sizeof texts);
  box.Release();
  checkMark.Release();
}

int SelectionWindow::Init(RenderDevice& device) {
  count = 0;
  if (LoadKeyedPicture(box, device, kBoxFile) < 0) return E_FAIL;
  return LoadKeyedPicture(checkMark, device, kCheckMarkFile);
}

int SelectionWindow::Restore(RenderDevice& device) {
  if (box.Restore(device) < 0 || checkMark.Restore(device) < 0) return E_FAIL;
  return 0;
}

// Only two or three choices can be answered: a single box would be no
// choice, and no box at all could never be answered nor left.
void SelectionWindow::SetChoices(int newCount, const char* first, const char* second, const char* third) {
  if (newCount != 2 && newCount != 3) {
    ShowError(kChoiceErrorText, kScriptErrorCaption);
    return;
  }
  std::memset(texts, 0, sizeof texts);
  count = newCount;
  const char* choices[3] = {first, second, third};
  for (int i = 0; i < count; ++i) CopyToTextField(texts[i], sizeof texts[i], choices[i]);
  ForgetKeys();
  closed = 0;
}

int SelectionWindow::HighlightedBox() const {
  const POINT mouse{g_mouseX, g_mouseY};
  const bool mouseStill = mouse.x == keyMouse.x && mouse.y == keyMouse.y && g_keyState.held[VK_LBUTTON] == 0;
  if (keyBox >= 0 && keyBox < count && mouseStill) return keyBox;
  int box = -1;
  for (int i = 0; i < count; ++i) {
    if (PtInRect(&hitRects[i], mouse)) box = i;
  }
  return box;
}

void SelectionWindow::HighlightBox(int box) {
  if (closed == 1 || box < 0 || box >= count) return;
  keyBox = box;
  keyMouse = POINT{g_mouseX, g_mouseY};
}

void SelectionWindow::ForgetKeys() {
  keyBox = -1;
  keyChosen = false;
}

int SelectionWindow::PollChoice() {
  if (closed == 1) return -1;
  hovered = HighlightedBox();
  // The mouse moved or was held down: the mark is the mouse's again.
  if (hovered != keyBox) keyBox = -1;
  const bool keyChose = std::exchange(keyChosen, false) && keyBox >= 0;
  if (hovered == -1 || (!keyChose && g_keyState.held[VK_LBUTTON] == 0)) return -1;
  ForgetKeys();
  closed = 1;
  // The click that chose must act nowhere else; held keeps following the
  // button, so it is not taken for a new press on the next poll.
  g_keyState.DropPresses();
  return hovered;
}

void SelectionWindow::AddLook(FrameLook* look) const {
  look->Add(closed);
  if (closed == 1) return;
  look->Add(count, hovered, box.surface, checkMark.surface, positions, texts);
}

int SelectionWindow::Draw(RenderDevice& device) {
  if (closed == 1) return 0;
  for (int i = 0; i < count; ++i) {
    box.DrawAt(device, positions[i].x, positions[i].y);
    device.PrintText(positions[i].x + 16, positions[i].y + 16, texts[i], 0);
  }
  if (hovered >= 0 && hovered < count) checkMark.DrawAt(device, positions[hovered].x - 5, positions[hovered].y - 16);
  return 0;
}
