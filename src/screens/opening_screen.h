// The opening: three drifting, fading backgrounds and ten rising narration
// lines over a light yellow ground, ending in a fade to white.
#pragma once

#include "shell/screen.h"
#include "visual/picture.h"
#include "visual/sprite.h"

class OpeningScreen : public Screen {
 public:
  int Init(RenderDevice& device) override;
  ScreenStep Update() override;
  void Release() override;
  int Restore(RenderDevice& device) override;
  int Draw(RenderDevice& device) override;
  ~OpeningScreen() override = default;

  int frame = 0;
  TextLabel captions[10];
  TimedQuadSprite backgrounds[3];
  ScreenFader fader;
};
