/*
 * Loads a bitmap onto a surface and blits it at a stored position. UseColourKey has to follow a
 * successful Load, because Draw asks for a keyed blit; Restore relies on the name Load saved.
 */
#include "visual/picture.h"

#include "base/reference.h"
#include "render/bitmap_surface.h"
#include "render/render_device.h"

Picture::~Picture() { Picture::Release(); }

int Picture::Load(RenderDevice& device, const char* fileName) {
  SetName(fileName);
  Release();
  surface = LoadBitmapSurface(device.ddraw, fileName);
  if (!surface) return E_FAIL;
  DDSURFACEDESC2 desc{};
  // DirectDraw rejects a description whose size field is not set.
  desc.dwSize = sizeof desc;
  surface->GetSurfaceDesc(&desc);
  width = static_cast<int>(desc.dwWidth);
  height = static_cast<int>(desc.dwHeight);
  return 0;
}

int Picture::UseColourKey() { return SetGreenSourceKey(surface); }

int Picture::Draw(RenderDevice& device) {
  // The last column is left out, as the screens' layouts expect.
  RECT source{0, 0, width - 1, height};
  return device.Blit(x, y, surface, &source, DDBLTFAST_SRCCOLORKEY);
}

void Picture::Update() {}

void Picture::Release() {
  if (!surface) return;
  ReleaseReference(surface);
  width = 0;
  height = 0;
}

int Picture::Restore(RenderDevice&) { return RestoreBitmapSurface(surface, name); }

int Picture::DrawAt(RenderDevice& device, int newX, int newY) {
  // The position is kept, so a later plain Draw repeats it.
  x = newX;
  y = newY;
  return Draw(device);
}
