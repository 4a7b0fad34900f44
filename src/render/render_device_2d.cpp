// The render device's 2-D drawing on the back buffer: clipped blits, the
// green colour key and GDI text.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "render/bitmap_surface.h"
#include "render/render_device.h"
#include "shell/globals.h"

namespace {

// Scene files place pictures anywhere, so edges are worked out in 64 bits
// and stored back clamped.
LONG ClampToLong(int64_t value) {
  return static_cast<LONG>(
      std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Runs draw on a device context of the surface with the device's font,
// the colour and a transparent background.
template <class DrawFunction>
int DrawOnSurface(IDirectDrawSurface7* surface, HFONT font, COLORREF colour, DrawFunction draw) {
  HDC dc = nullptr;
  if (!surface || FAILED(surface->GetDC(&dc))) return E_FAIL;
  HGDIOBJ previousFont = SelectObject(dc, AsGdiObject(font));
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  draw(dc);
  SelectObject(dc, previousFont);
  return FAILED(surface->ReleaseDC(dc)) ? E_FAIL : 0;
}

}  // namespace

int RenderDevice::PrintText(int x, int y, const char* text, COLORREF colour) {
  return PrintTextOn(backBuffer, x, y, text, colour);
}

int RenderDevice::PrintTextOn(IDirectDrawSurface7* target, int x, int y, const char* text, COLORREF colour,
                              bool large) {
  if (!text) return E_FAIL;
  return DrawOnSurface(target, large ? largeFont : font, colour,
                       [&](HDC dc) { TextOutA(dc, x, y, text, lstrlenA(text)); });
}

int RenderDevice::PrintTextCentred(int y, const char* text, COLORREF colour) {
  if (!text) return E_FAIL;
  return DrawOnSurface(backBuffer, font, colour, [&](HDC dc) {
    RECT band{0, y, g_screenWidth, ClampToLong(int64_t{y} + 100)};
    DrawTextA(dc, text, lstrlenA(text), &band, DT_CENTER);
  });
}

HRESULT RenderDevice::Blit(int x, int y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) {
  if (!backBuffer || !source || !sourceRect) return E_POINTER;
  RECT& rect = *sourceRect;
  const int64_t right0 = int64_t{x} + rect.right - rect.left;
  const int64_t bottom0 = int64_t{y} + rect.bottom - rect.top;
  if (x < 0) {
    rect.left = ClampToLong(int64_t{rect.left} - x);
    x = 0;
  }
  if (y < 0) {
    rect.top = ClampToLong(int64_t{rect.top} - y);
    y = 0;
  }
  if (right0 >= g_screenWidth) rect.right = ClampToLong(rect.right - (right0 - g_screenWidth));
  if (bottom0 >= g_screenHeight) rect.bottom = ClampToLong(rect.bottom - (bottom0 - g_screenHeight));
  if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  return backBuffer->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source, sourceRect, flags | DDBLTFAST_WAIT);
}

int RenderDevice::SetGreenColourKey(IDirectDrawSurface7* surface) { return SetGreenSourceKey(surface); }
