#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/reference.h"
#include "render/bitmap_surface.h"
#include "render/render_device.h"
#include "shell/globals.h"
#include "visual/character.h"

namespace {

constexpr int kEyeFrames = 3;
constexpr int kEyeStepPeriod = 5;

// A scene may place a character anywhere an int reaches (##appear 0
// 2147483647 ...); an overlay's offset is added in 64 bits and kept within
// int, where drawing clips it.
int Offset(int position, int offset) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{position} + offset, INT_MIN, INT_MAX));
}

constexpr FaceLayout kYrLayout{
    "data\\yr.bmp", 169, 420, "data\\yr_e.bmp", 76, 31, 42, 49, "data\\yr_m.bmp", 26, 20, 58, 89, 8};
constexpr FaceLayout kHrLayout{
    "data\\hr.bmp", 272, 400, "data\\hr_e.bmp", 81, 32, 101, 61, "data\\hr_m.bmp", 25, 21, 129, 103, 10};

// Frame k of a horizontal strip of equal frames.
RECT StripFrame(int k, int frameWidth, int frameHeight) {
  // The right edge is exclusive: frame 1 of a 76-wide strip covers columns 76 to 151.
  return RECT{k * frameWidth, 0, (k + 1) * frameWidth, frameHeight};
}

}  // namespace

YrCharacter::YrCharacter() : AnimatedCharacter(kYrLayout) {}

HrCharacter::HrCharacter() : AnimatedCharacter(kHrLayout) {}

int AnimatedCharacter::Load(RenderDevice& device) {
  if (LoadBody(device, layout_.bodyFile, layout_.bodyWidth, layout_.bodyHeight) != 0) return E_FAIL;
  // Missing overlays only leave the body's own eyes and mouth showing.
  ReplaceReference(eyeSurface, LoadBitmapSurface(device.ddraw, layout_.eyeFile));
  eyeWidth = layout_.eyeWidth;
  eyeHeight = layout_.eyeHeight;
  ReplaceReference(mouthSurface, LoadBitmapSurface(device.ddraw, layout_.mouthFile));
  mouthWidth = layout_.mouthWidth;
  mouthHeight = layout_.mouthHeight;
  return 0;
}

// Each value wraps to 0 from its last one, and from any above it, so no
// value given from outside steps past the int's end.
void AnimatedCharacter::Update() {
  frameCounter = frameCounter >= kLastFaceClock ? 0 : frameCounter + 1;
  if (talking != 0 && frameCounter % layout_.mouthPeriod == layout_.mouthPeriod - 1) {
    mouthFrame = mouthFrame >= kMouthFrames ? 0 : mouthFrame + 1;
  }
  if (frameCounter % kEyeStepPeriod == kEyeStepPeriod - 1) eyePhase = eyePhase >= kLastEyePhase ? 0 : eyePhase + 1;
}

int AnimatedCharacter::Restore(RenderDevice&) {
  const struct {
    IDirectDrawSurface7* surface;
    const char* fileName;
  } kSurfaces[] = {{bodySurface, layout_.bodyFile}, {eyeSurface, layout_.eyeFile}, {mouthSurface, layout_.mouthFile}};
  for (const auto& entry : kSurfaces) {
    // A restored DirectDraw surface has lost its pixels, hence the file name beside each surface.
    if (RestoreBitmapSurface(entry.surface, entry.fileName) != 0) return E_FAIL;
  }
  return 0;
}

// The eyes show only in their first phases, the mouth only while talking.
void AnimatedCharacter::AddLook(FrameLook* look) const {
  Character::AddLook(look);
  const int eye = eyePhase >= 0 && eyePhase < kEyeFrames ? eyePhase : -1;
  const int mouth = talking != 0 && mouthFrame > 0 && mouthFrame <= kMouthFrames ? mouthFrame : 0;
  look->Add(eyeSurface, eye, eyeWidth, eyeHeight, mouthSurface, mouth, mouthWidth, mouthHeight);
}

int AnimatedCharacter::Draw(RenderDevice& device) {
  // Recomputed on each draw, so a y set elsewhere does not last.
  y = g_screenHeight - bodyHeight;
  if (bodySurface) {
    RECT body{0, 0, bodyWidth, bodyHeight};
    device.Blit(x, y, bodySurface, &body, DDBLTFAST_SRCCOLORKEY);
  }
  if (eyeSurface && eyePhase >= 0 && eyePhase < kEyeFrames) {
    RECT eye = StripFrame(eyePhase, eyeWidth, eyeHeight);
    device.Blit(Offset(x, layout_.eyeX), Offset(y, layout_.eyeY), eyeSurface, &eye, DDBLTFAST_NOCOLORKEY);
  }
  if (mouthSurface && talking != 0 && mouthFrame > 0 && mouthFrame <= kMouthFrames) {
    // mouthFrame 0 means no overlay, so values 1 to 3 select strip frames 0 to 2.
    RECT mouth = StripFrame(mouthFrame - 1, mouthWidth, mouthHeight);
    device.Blit(Offset(x, layout_.mouthX), Offset(y, layout_.mouthY), mouthSurface, &mouth, DDBLTFAST_NOCOLORKEY);
  }
  return 0;
}
