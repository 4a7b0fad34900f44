// Bitmap files to off-screen surfaces.
#pragma once

#include "platform/ddraw.h"

IDirectDrawSurface7* LoadBitmapSurface(IDirectDraw7* ddraw, const char* fileName);
HRESULT ReloadBitmapSurface(IDirectDrawSurface7* surface, const char* fileName);
HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap);

// The bitmap of that name from the executable's resources, else from the
// file; null when neither has it. The caller deletes it.
HBITMAP LoadBitmapHandle(const char* fileName);
// Makes full green, RGB (0, 255, 0), the surface's source colour key: the
// format's green mask as both key values. E_FAIL on palette formats.
int SetGreenSourceKey(IDirectDrawSurface7* surface);
// A lost surface gets its memory back and its bitmap copied in again;
// E_FAIL when the bitmap cannot be copied. 0 for a surface that is absent
// or not lost.
int RestoreBitmapSurface(IDirectDrawSurface7* surface, const char* fileName);

// HBITMAP and HFONT are GDI objects; the game sees their types only as
// handles, so they travel as HGDIOBJ through this cast.
template <class Handle>
HGDIOBJ AsGdiObject(Handle handle) {
  return reinterpret_cast<HGDIOBJ>(handle);
}
