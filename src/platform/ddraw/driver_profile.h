// What the software DirectDraw/Direct3D stand-in reports about the machine.
// Tests set it before the render device is made and put the defaults back
// with `g_driverProfile = DriverProfile{}`; the program runs with the
// defaults (a 32-bit desktop, the T&L HAL device, no texture size limits).
// The desktop format is read when DirectDrawCreateEx makes its object.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d.h"

enum class DeviceKind { TnLHal, Hal, Rgb };

struct DriverProfile {
  int desktopBits = 32;  // 8, 16 (5-6-5) or 32; 15 gives a 5-5-5 desktop
  bool tnlHalAvailable = true;
  bool halAvailable = true;
  bool rgbAvailable = true;
  bool zBufferlessHsr = false;                    // D3DPRASTERCAPS_ZBUFFERLESSHSR
  bool texturePow2 = false;                       // D3DPTEXTURECAPS_POW2
  bool textureSquareOnly = false;                 // D3DPTEXTURECAPS_SQUAREONLY
  std::vector<int> zBufferDepths = {16, 24, 32};  // offered in this order
  // Texture formats offered, in order: each a full pixel format.
  std::vector<DDPIXELFORMAT> textureFormats = DefaultTextureFormats();
  bool videoMemoryExhausted = false;  // z-buffer creation fails with DDERR_OUTOFVIDEOMEMORY
  // Names of stand-in calls that fail with E_FAIL, for set-up fault tests.
  // Accepted names:
  //   "DirectDrawCreateEx"
  //   "IDirectDraw7::QueryInterface", "IDirectDraw7::SetCooperativeLevel",
  //   "IDirectDraw7::CreateSurface" (every kind) or one kind of it:
  //     "IDirectDraw7::CreateSurface(primary)", "IDirectDraw7::CreateSurface(backbuffer)"
  //     (an off-screen 3-D target), "IDirectDraw7::CreateSurface(zbuffer)",
  //     "IDirectDraw7::CreateSurface(offscreen)", "IDirectDraw7::CreateSurface(texture)"
  //   "IDirectDraw7::CreateClipper", "IDirectDraw7::GetDisplayMode",
  //   "IDirectDraw7::TestCooperativeLevel"
  //   "IDirectDrawSurface7::AddAttachedSurface", "IDirectDrawSurface7::SetClipper"
  //   "IDirect3D7::CreateDevice", "IDirect3D7::EnumZBufferFormats"
  //   "IDirect3DDevice7::GetCaps", "IDirect3DDevice7::SetViewport",
  //   "IDirect3DDevice7::SetRenderState", "IDirect3DDevice7::SetTextureStageState",
  //   "IDirect3DDevice7::SetMaterial", "IDirect3DDevice7::SetTransform",
  //   "IDirect3DDevice7::SetRenderTarget", "IDirect3DDevice7::EnumTextureFormats",
  //   "IDirect3DDevice7::BeginScene", "IDirect3DDevice7::Clear"
  std::vector<std::string> failingCalls;

  static std::vector<DDPIXELFORMAT> DefaultTextureFormats();  // R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, A8R8G8B8
};

extern DriverProfile g_driverProfile;

// True when the profile says that the named call must fail.
bool DriverCallFails(const char* callName);

// Marks every live surface lost, as when another program takes the display.
void MarkAllSurfacesLost();

// Pixel formats by name, for profiles and tests.
DDPIXELFORMAT PixelFormatRgb565();
DDPIXELFORMAT PixelFormatRgb555();
DDPIXELFORMAT PixelFormatArgb1555();
DDPIXELFORMAT PixelFormatArgb4444();
DDPIXELFORMAT PixelFormatRgb888();    // 24-bit
DDPIXELFORMAT PixelFormatXrgb8888();  // 32-bit without alpha
DDPIXELFORMAT PixelFormatArgb8888();
DDPIXELFORMAT PixelFormatPalette8();
DDPIXELFORMAT PixelFormatZBuffer(int depth);  // 16, 24 or 32 bits
