/*
 * Holds the one shared driver profile, tells callers whether a named call is set to fail, and
 * builds the pixel formats that profiles are filled with. DriverCallFails reads the global each
 * time, so a test's change to failingCalls counts from the next query. The format functions keep
 * no state.
 */
#include "platform/ddraw/driver_profile.h"

#include <algorithm>

DriverProfile g_driverProfile;

// Names match whole: an entry for "IDirectDraw7::CreateSurface" does not match a query for its
// "(primary)" form, so each has to be asked for.
bool DriverCallFails(const char* callName) {
  const auto& calls = g_driverProfile.failingCalls;
  return std::find(calls.begin(), calls.end(), callName) != calls.end();
}

static DDPIXELFORMAT RgbFormat(DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof(DDPIXELFORMAT);
  // A zero alpha mask means no alpha, so the flag stays off; 5-5-5 and 1-5-5-5 differ only here
  // and in that mask.
  format.dwFlags = DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0);
  format.dwRGBBitCount = bits;
  format.dwRBitMask = red;
  format.dwGBitMask = green;
  format.dwBBitMask = blue;
  format.dwRGBAlphaBitMask = alpha;
  return format;
}

DDPIXELFORMAT PixelFormatRgb565() { return RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0); }
DDPIXELFORMAT PixelFormatRgb555() { return RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0); }
DDPIXELFORMAT PixelFormatArgb1555() { return RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
DDPIXELFORMAT PixelFormatArgb4444() { return RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
DDPIXELFORMAT PixelFormatRgb888() { return RgbFormat(24, 0xFF0000, 0x00FF00, 0x0000FF, 0); }
DDPIXELFORMAT PixelFormatXrgb8888() { return RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0); }
DDPIXELFORMAT PixelFormatArgb8888() { return RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000u); }

DDPIXELFORMAT PixelFormatPalette8() {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof(DDPIXELFORMAT);
  format.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  format.dwRGBBitCount = 8;
  return format;
}

std::vector<DDPIXELFORMAT> DriverProfile::DefaultTextureFormats() {
  return {PixelFormatRgb565(), PixelFormatRgb555(), PixelFormatArgb1555(), PixelFormatArgb4444(),
          PixelFormatArgb8888()};
}

DDPIXELFORMAT PixelFormatZBuffer(int depth) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof(DDPIXELFORMAT);
  format.dwFlags = DDPF_ZBUFFER;
  format.dwZBufferBitDepth = static_cast<DWORD>(depth);
  // Shifting a 32-bit value by 32 is undefined, so full depth is written out; 24 gives 0xFFFFFF.
  format.dwZBitMask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  return format;
}
