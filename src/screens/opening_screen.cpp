/*
 * Runs a timed sequence from one frame counter and two tables of frame windows. Init copies the
 * tables' values into the sprites and labels, Update advances them by one frame, and Draw shows
 * them in their current state. The fader is started by the clock or by Escape, and its own counter
 * decides when Update asks to leave.
 */
#include "screens/opening_screen.h"

#include "platform/win32.h"
#include "render/render_device.h"
#include "settings/game_settings.h"

namespace {

constexpr DWORD kGroundColour = 0xFFFFFFD6;
constexpr int kAutoFadeFrame = 13700;
constexpr int kFaderStepPeriod = 2;
constexpr int kEndMargin = 100;
constexpr int kLastCaptionHold = 500;

// A background fades in by one alpha step every fadePeriod of its frames
// while it has been shown at most fadeInEnd frames, and out again while its
// frame count lies in (fadeOutStart, fadeOutEnd].
struct BackgroundPlan {
  const char* fileName;
  int startFrame;
  int endFrame;
  float x, y, z;
  float scale;
  float drift;
  int fadePeriod;
  int fadeInEnd;
  int fadeOutStart;
  int fadeOutEnd;
};

// The third background's fadeOutStart equals its fadeOutEnd, so its fade-out range is empty and it
// stays. Its end frame, like the last caption's, lies far beyond kAutoFadeFrame.
constexpr BackgroundPlan kBackgroundPlans[3] = {
    {"data\\op_bg00s.bmp", 1000, 4000, -3.2f, -0.6f, 0.0f, 1.5f, 0.0015f, 4, 1500, 1650, 3000},
    {"data\\op_bg01s.bmp", 5500, 8500, 3.2f, -0.25f, 0.0f, 1.5f, -0.0015f, 4, 1500, 1650, 3000},
    {"data\\op_bg02s.bmp", 9500, 30000, 0.0f, -0.5f, 0.0f, 1.7f, 0.0f, 7, 3000, 3000, 3000},
};

struct CaptionWindow {
  int startFrame;
  int endFrame;
};

// Windows may overlap: from 5200 to 5400 the third, fourth and fifth captions share the time.
constexpr CaptionWindow kCaptionWindows[10] = {
    {300, 1300},  {2200, 3200}, {4400, 5400},  {4800, 5800},   {5200, 6200},
    {7000, 8000}, {7400, 8400}, {9100, 10100}, {11100, 12100}, {12800, 30000},
};

void StepBackground(TimedQuadSprite& background, const BackgroundPlan& plan, int frame) {
  if (background.Advance(frame) == 0) return;
  background.x += plan.drift;
  const int shown = background.activeFrames;
  // One alpha step falls on the last count of each period: with a period of 4, at counts 3, 7, 11
  // and so on. Drift is applied before this test, so movement stays smooth between steps.
  if (shown % plan.fadePeriod != plan.fadePeriod - 1) return;
  if (shown > 0 && shown <= plan.fadeInEnd) {
    background.SetAlpha(background.alpha + 1);
  } else if (shown > plan.fadeOutStart && shown <= plan.fadeOutEnd) {
    background.SetAlpha(background.alpha - 1);
  }
}

}  // namespace

int OpeningScreen::Init(RenderDevice& device) {
  waiting = 0;
  frame = 0;
  for (int i = 0; i < 3; ++i) {
    const BackgroundPlan& plan = kBackgroundPlans[i];
    TimedQuadSprite& background = backgrounds[i];
    background.Load(device, plan.fileName);
    background.startFrame = plan.startFrame;
    background.endFrame = plan.endFrame;
    background.activeFrames = 0;
    background.visible = 1;
    background.x = plan.x;
    background.y = plan.y;
    background.z = plan.z;
    background.scale = plan.scale;
    background.SetBlendMode(101);
    background.SetAlpha(0);
  }
  // White added onto the picture; idle until the end or Escape.
  fader.SetColour(device, 0xFFFFFFFF);
  fader.SetMode(0);
  // Update measures the end by this counter, so a value left from an earlier run would cut the
  // opening short.
  fader.frameCounter = 0;
  fader.stepPeriod = kFaderStepPeriod;
  fader.srcBlend = D3DBLEND_SRCALPHA;
  fader.destBlend = D3DBLEND_ONE;
  for (int i = 0; i < 10; ++i) {
    TextLabel& caption = captions[i];
    caption.SetText(g_gameSettings.narration[i].c_str());
    caption.startFrame = kCaptionWindows[i].startFrame;
    caption.endFrame = kCaptionWindows[i].endFrame;
    caption.activeFrames = 0;
    caption.visible = 0;
  }
  return 0;
}

ScreenStep OpeningScreen::Update() {
  for (int i = 0; i < 3; ++i) StepBackground(backgrounds[i], kBackgroundPlans[i], frame);
  for (TextLabel& caption : captions) caption.Advance(frame);
  // The last line stops rising and stays dark until the end.
  if (captions[9].activeFrames > kLastCaptionHold) captions[9].activeFrames = kLastCaptionHold;
  // Escape is read live: while it is held the whitening starts over each
  // frame, but the fader's count, and so the end, keeps running.
  if (GetAsyncKeyState(VK_ESCAPE) != 0) fader.SetMode(1);
  // The mode test keeps the clock from restarting a fade that Escape already began.
  if (frame == kAutoFadeFrame && fader.mode == 0) fader.SetMode(1);
  if (fader.mode != 0) fader.Update();
  ++frame;
  // 2 * 255 + 100 is 610, so the screen leaves once the fader's count reaches 611: time for 255
  // alpha steps of two frames, then a hold.
  return fader.frameCounter > fader.stepPeriod * 255 + kEndMargin ? ScreenStep::Leave : ScreenStep::Stay;
}

void OpeningScreen::Release() {
  frame = 0;
  for (TimedQuadSprite& background : backgrounds) background.Release();
  fader.Release();
}

int OpeningScreen::Restore(RenderDevice& device) {
  for (TimedQuadSprite& background : backgrounds) background.Restore(device);
  fader.Restore(device);
  return 0;
}

// A failed clear or scene ends the drawing early but still returns 0.
int OpeningScreen::Draw(RenderDevice& device) {
  if (FAILED(device.ClearFrame(kGroundColour))) return 0;
  if (device.Begin3D() == nullptr) return 0;
  for (TimedQuadSprite& background : backgrounds) {
    if (background.visible) background.Draw(device);
  }
  device.End3D();
  for (TextLabel& caption : captions) {
    if (caption.visible) caption.Draw(device);
  }
  // The fader gets a second scene after the captions, so its white covers them as well as the
  // backgrounds.
  if (fader.mode == 0 || device.Begin3D() == nullptr) return 0;
  fader.Draw(device);
  device.End3D();
  return 0;
}
