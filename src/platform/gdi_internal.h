// The bridge between DirectDraw surfaces and our GDI: a surface's GetDC
// makes a device context over its pixels, ReleaseDC gives it up.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win32.h"

HDC CreateSurfaceDC(const PixelBuffer& target);
void DestroySurfaceDC(HDC dc);
