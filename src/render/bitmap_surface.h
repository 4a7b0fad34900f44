// Bitmap files to off-screen surfaces.
#pragma once

#include "platform/ddraw.h"

IDirectDrawSurface7* LoadBitmapSurface(IDirectDraw7* ddraw, const char* fileName);
HRESULT ReloadBitmapSurface(IDirectDrawSurface7* surface, const char* fileName);
HRESULT CopyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap);
