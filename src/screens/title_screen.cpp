#include "screens/title_screen.h"

#include <utility>

#include "render/render_device.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace {

constexpr int kStripWidth = 261;
constexpr int kStripHeight = 38;

struct MenuItem {
  POINT highlightPos;
  RECT hitRect;
};

// The hit areas are narrower than the strips and step to the left.
constexpr MenuItem kMenuItems[kTitleItemCount] = {
    {{352, 285}, {491, 287, 612, 313}},
    {{352, 323}, {453, 326, 544, 352}},
    {{352, 361}, {416, 364, 511, 390}},
    {{352, 399}, {380, 402, 477, 428}},
};
// The two items that do something: a new game and quitting.
constexpr int kStartItem = 0;
constexpr int kQuitItem = 3;

// Copies part of an unkeyed picture. A picture smaller than the rectangle
// fails the copy and leaves the ground, as the game's background does.
void BlitPart(RenderDevice& device, const Picture& picture, POINT at, RECT source) {
  if (picture.surface == nullptr) return;
  device.Blit(at.x, at.y, picture.surface, &source, DDBLTFAST_NOCOLORKEY);
}

}  // namespace

int TitleScreen::Init(RenderDevice& device) {
  titlePicture.Load(device, "data\\title.bmp");
  menuPicture.Load(device, "data\\menuitem.bmp");
  for (int i = 0; i < kTitleItemCount; ++i) {
    itemPos[i] = kMenuItems[i].highlightPos;
    itemRect[i] = kMenuItems[i].hitRect;
  }
  // White added onto the picture, one alpha step per update.
  fader.SetColour(device, 0xFFFFFFFF);
  fader.SetMode(2);
  fader.stepPeriod = 1;
  fader.srcBlend = D3DBLEND_SRCALPHA;
  fader.destBlend = D3DBLEND_ONE;
  hovered = -1;
  keyItem = -1;
  keyChosen = false;
  waiting = 0;
  return 0;
}

int TitleScreen::HighlightedItem() const {
  const POINT mouse{g_mouseX, g_mouseY};
  const bool mouseStill = mouse.x == keyMouse.x && mouse.y == keyMouse.y && g_keyState.pressed[VK_LBUTTON] == 0;
  if (keyItem >= 0 && mouseStill) return keyItem;
  int item = -1;
  for (int i = 0; i < kTitleItemCount; ++i) {
    if (PtInRect(&itemRect[i], mouse)) item = i;
  }
  return item;
}

void TitleScreen::HighlightItem(int item) {
  if (item < 0 || item >= kTitleItemCount) return;
  keyItem = item;
  keyMouse = POINT{g_mouseX, g_mouseY};
}

ScreenStep TitleScreen::Update() {
  if (fader.mode != 0) {
    fader.Update();
    if (fader.fadeAlpha == 0) fader.SetMode(0);
  }
  hovered = HighlightedItem();
  // The mouse moved or clicked: the highlight is the mouse's again.
  if (hovered != keyItem) keyItem = -1;
  const bool keyChose = std::exchange(keyChosen, false) && keyItem >= 0;
  if (!keyChose) {
    if (g_keyState.pressed[VK_LBUTTON] == 0) return ScreenStep::Stay;
    g_keyState.pressed[VK_LBUTTON] = 0;
  }
  if (hovered == kStartItem) return ScreenStep::Leave;
  if (hovered == kQuitItem) return ScreenStep::Quit;
  return ScreenStep::Stay;
}

void TitleScreen::Release() {
  titlePicture.Release();
  menuPicture.Release();
  fader.Release();
}

int TitleScreen::Restore(RenderDevice& device) {
  titlePicture.Restore(device);
  menuPicture.Restore(device);
  fader.Restore(device);
  return 0;
}

int TitleScreen::Draw(RenderDevice& device) {
  if (FAILED(device.ClearFrame(0xFFFFFFFF))) return 0;
  // The title's last column is left out, as with every full-screen picture.
  BlitPart(device, titlePicture, POINT{0, 0}, RECT{0, 0, g_screenWidth - 1, g_screenHeight});
  if (hovered >= 0) {
    const LONG top = kStripHeight * hovered;
    BlitPart(device, menuPicture, itemPos[hovered], RECT{0, top, kStripWidth, top + kStripHeight});
  }
  if (device.Begin3D() == nullptr) return 0;
  if (fader.mode != 0) fader.Draw(device);
  device.End3D();
  return 0;
}
