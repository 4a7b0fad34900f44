// Elements drawn with blits and GDI text: a bitmap picture on an off-screen
// surface, and a rising, colour-changing line of centred text.
#pragma once

#include "visual/sprite.h"

class Picture : public Sprite {
 public:
  ~Picture() override;
  int Load(RenderDevice& device, const char* fileName);
  int UseColourKey();
  int Draw(RenderDevice& device) override;
  void Update() override;
  void Release() override;
  int Restore(RenderDevice& device) override;
  virtual int DrawAt(RenderDevice& device, int x, int y);

  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  IDirectDrawSurface7* surface = nullptr;
};

class TextLabel : public Picture {
 public:
  void SetText(const char* text);
  int Advance(int frame);
  int Draw(RenderDevice& device) override;

  int startFrame = 0;
  int endFrame = 0;
  int activeFrames = 0;
  int visible = 0;
  COLORREF textColour = 0x00D6FFFF;
};
