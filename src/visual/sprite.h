// The drawable elements' base, and the elements drawn as a textured square
// through Direct3D: quads, timed quads and the screen fader.
#pragma once

#include "base/game_numbers.h"
#include "platform/d3d.h"

class RenderDevice;

class Sprite {
 public:
  Sprite();
  virtual ~Sprite() = default;
  virtual int Draw(RenderDevice& device) = 0;
  // Most elements change only when told; the fader steps its fade here.
  virtual void Update() {}
  virtual void Release() = 0;
  virtual int Restore(RenderDevice& device) = 0;

  char name[kFileNameBytes];

 protected:
  // Copies text into name, cut at a character boundary when it is longer
  // than the field.
  void SetName(const char* text);
};

class QuadSprite : public Sprite {
 public:
  QuadSprite();
  ~QuadSprite() override;
  int Load(RenderDevice& device, const char* fileName);
  void SetAlpha(int value);
  void SetBlendMode(int code);
  int Draw(RenderDevice& device) override;
  void Release() override;
  int Restore(RenderDevice& device) override;

  float x = 0, y = 0, z = 0;
  float angle = 0;
  float scale = 1.0f;
  int srcBlend = D3DBLEND_ONE;
  int destBlend = D3DBLEND_ZERO;
  D3DLVERTEX corners[4];
  IDirectDrawSurface7* texture = nullptr;
  int alpha = 255;

 protected:
  void SetCornerAlpha(int value);
  void DrawSquare(RenderDevice& device, DWORD alphaRef, bool setWorld);
  bool TextureLost();
  // Gives up the held texture and keeps fresh instead; 0, or E_FAIL when
  // fresh is null.
  int ReplaceTexture(IDirectDrawSurface7* fresh);
};

// The timed elements' one rule: active strictly between startFrame and
// endFrame, where each frame is counted and the element shown; hidden
// outside. Returns 1 while active, else 0.
int AdvanceFrameWindow(int frame, int startFrame, int endFrame, int& activeFrames, int& visible);

class TimedQuadSprite : public QuadSprite {
 public:
  int Advance(int frame);

  int startFrame = 0;
  int endFrame = 0;
  int activeFrames = 0;
  int visible = 1;
};

class ScreenFader : public QuadSprite {
 public:
  ScreenFader();
  void SetColour(RenderDevice& device, uint32_t argb);
  void SetMode(int newMode);
  void Update() override;
  int Draw(RenderDevice& device) override;
  int Restore(RenderDevice& device) override;

  int mode = 0;
  int stepPeriod = 4;
  int frameCounter = 0;
  uint32_t colour = 0xFFFFFFFF;
  int fadeAlpha = 0;
};
