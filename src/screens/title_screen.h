// The title menu: a full-screen picture with four items, faded in from
// white, the item under the mouse highlighted.
#pragma once

#include "platform/win32.h"
#include "shell/screen.h"
#include "visual/picture.h"
#include "visual/sprite.h"

class TitleScreen : public Screen {
 public:
  int Init(RenderDevice& device) override;
  ScreenStep Update() override;
  void Release() override;
  int Restore(RenderDevice& device) override;
  int Draw(RenderDevice& device) override;
  ~TitleScreen() override = default;

  ScreenFader fader;
  Picture titlePicture;
  Picture menuPicture;
  POINT itemPos[4] = {};
  RECT itemRect[4] = {};
  int hovered = -1;
};
