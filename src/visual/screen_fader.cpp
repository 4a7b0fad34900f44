#include "render/render_device.h"
#include "render/texture.h"
#include "visual/sprite.h"

namespace {

constexpr DWORD kFaderAlphaRef = 2;
constexpr float kFaderDepth = -0.5f;

// In front of the plane z = 0 and wider than the view there.
constexpr D3DLVERTEX FaderCorner(float x, float y, float u, float v) {
  return D3DLVERTEX{x, y, kFaderDepth, 0, 0xFFFFFFFF, 0, u, v};
}

}  // namespace

ScreenFader::ScreenFader() {
  corners[0] = FaderCorner(-4, -3, 0, 1);
  corners[1] = FaderCorner(-4, 3, 0, 0);
  corners[2] = FaderCorner(4, -3, 1, 1);
  corners[3] = FaderCorner(4, 3, 1, 0);
}

void ScreenFader::SetColour(RenderDevice& device, uint32_t argb) {
  colour = argb;
  ReplaceTexture(CreateSolidTexture(device.device, argb));
  srcBlend = D3DBLEND_SRCALPHA;
  destBlend = D3DBLEND_INVSRCALPHA;
}

void ScreenFader::SetMode(int newMode) {
  if (newMode != 1 && newMode != 2) {
    mode = 0;
    return;
  }
  mode = newMode;
  fadeAlpha = newMode == 1 ? 0 : 255;
  SetCornerAlpha(fadeAlpha);
}

void ScreenFader::Update() {
  // A period below 1 would divide by zero: it steps every call instead.
  const unsigned period = stepPeriod > 1 ? static_cast<unsigned>(stepPeriod) : 1u;
  const unsigned count = static_cast<unsigned>(frameCounter);
  if (count % period == period - 1 && (mode == 1 || mode == 2)) {
    if (mode == 1 && fadeAlpha != 255) ++fadeAlpha;
    if (mode == 2 && fadeAlpha != 0) --fadeAlpha;
    SetCornerAlpha(fadeAlpha);
  }
  // Wraps instead of overflowing on a very long run.
  frameCounter = static_cast<int>(count + 1u);
}

int ScreenFader::Draw(RenderDevice& device) {
  DrawSquare(device, kFaderAlphaRef, false);
  return 0;
}

int ScreenFader::Restore(RenderDevice& device) {
  if (!TextureLost()) return 0;
  ReplaceTexture(nullptr);
  return ReplaceTexture(CreateSolidTexture(device.device, colour));
}
