/*
 * Draws the em portrait as a still body on the bottom edge of the screen, with no eyes or mouth to
 * animate.
 */
#include "render/bitmap_surface.h"
#include "render/render_device.h"
#include "shell/globals.h"
#include "visual/character.h"

namespace {

constexpr const char kBodyFile[] = "data\\em.bmp";
// The body's width is one column wider than what is drawn of it.
constexpr int kBodyWidth = 198;
constexpr int kBodyHeight = 366;

}  // namespace

int EmCharacter::Load(RenderDevice& device) { return LoadBody(device, kBodyFile, kBodyWidth, kBodyHeight); }

void EmCharacter::Update() {}

int EmCharacter::Restore(RenderDevice&) { return RestoreBitmapSurface(bodySurface, kBodyFile); }

int EmCharacter::Draw(RenderDevice& device) {
  if (!bodySurface) return 0;
  // The right edge is exclusive: 198 - 1 = 197 draws columns 0 to 196.
  RECT body{0, 0, bodyWidth - 1, bodyHeight};
  device.Blit(x, g_screenHeight - kBodyHeight, bodySurface, &body, DDBLTFAST_SRCCOLORKEY);
  return 0;
}
