// Shared set-up for the DirectDraw and Direct3D stand-in tests: a fresh
// driver profile, a DirectDraw object, and helpers to make and inspect
// small surfaces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/pixels/pixel_buffer.h"
#include "support/surface_pixels.h"

// Owns what a test creates: surfaces made through Make sit in owned_ until TearDown, so a test
// must not release them itself. The driver profile is a global, reset before and after each test
// so that one test's settings do not reach the next.
class DDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driverProfile = DriverProfile{};
    MakeDirectDraw();
  }
  void TearDown() override {
    // Surfaces go before the DirectDraw object that created them, with one Release for each entry
    // in owned_.
    for (IUnknown* object : owned_) object->Release();
    if (ddraw_) ddraw_->Release();
    g_driverProfile = DriverProfile{};
  }

  // Again, after a test changed the profile's desktop.
  void MakeDirectDraw() {
    if (ddraw_) ddraw_->Release();
    void* out = nullptr;
    // A fatal assertion returns only from this helper; the calling test goes on.
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
    ddraw_ = static_cast<IDirectDraw7*>(out);
  }

  static DDSURFACEDESC2 Describe(DWORD caps, int width, int height) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = caps;
    return desc;
  }

  static DDSURFACEDESC2 Describe(DWORD caps, int width, int height, const DDPIXELFORMAT& format) {
    DDSURFACEDESC2 desc = Describe(caps, width, height);
    desc.dwFlags |= DDSD_PIXELFORMAT;
    desc.ddpfPixelFormat = format;
    return desc;
  }

  // A surface released by the fixture.
  IDirectDrawSurface7* Make(DDSURFACEDESC2 desc) {
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    // A failed creation is recorded as a test failure and gives null, which is kept out of owned_
    // so that TearDown has nothing null to release.
    if (surface) owned_.push_back(surface);
    return surface;
  }

  IDirectDrawSurface7* MakeOffscreen(int width, int height, const DDPIXELFORMAT& format) {
    return Make(Describe(DDSCAPS_OFFSCREENPLAIN, width, height, format));
  }

  IDirectDrawSurface7* MakeTarget(int width, int height, const DDPIXELFORMAT& format) {
    return Make(Describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, width, height, format));
  }

  IDirectDrawSurface7* MakeZBuffer(int width, int height, int depth) {
    return Make(Describe(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, width, height, PixelFormatZBuffer(depth)));
  }

  // Keeps a reference the fixture gives up at the end.
  template <class T>
  T* Own(T* object) {
    // No AddRef here: the caller's own reference passes to the fixture.
    if (object) owned_.push_back(object);
    return object;
  }

  // Raw pixel values, row by row, through Lock.
  static std::vector<uint32_t> ReadAll(IDirectDrawSurface7* surface) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    std::vector<uint32_t> values;
    // A failed Lock gives an empty vector, which cannot equal a list of expected pixels.
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return values;
    const PixelBuffer buffer = LockedBuffer(desc);
    for (int y = 0; y < buffer.height; ++y) {
      // Pixel (x, y) lands at index y * width + x: in a surface 4 wide, (1, 2) is value 9.
      for (int x = 0; x < buffer.width; ++x) values.push_back(ReadPixel(buffer, x, y));
    }
    surface->Unlock(nullptr);
    return values;
  }

  static void WriteAll(IDirectDrawSurface7* surface, const std::vector<uint32_t>& values) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const PixelBuffer buffer = LockedBuffer(desc);
    // One value for each pixel is required; a wrong count ends the helper before a pixel is
    // written.
    ASSERT_EQ(values.size(), static_cast<size_t>(buffer.width) * buffer.height);
    for (int y = 0; y < buffer.height; ++y) {
      for (int x = 0; x < buffer.width; ++x) WritePixel(buffer, x, y, values[y * buffer.width + x]);
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  }

  static void Fill(IDirectDrawSurface7* surface, uint32_t value) {
    DDSURFACEDESC2 desc{};
    surface->GetSurfaceDesc(&desc);
    // The count comes from the surface's own description, so it meets WriteAll's size check. The
    // value is a raw pixel in the surface's format and is not converted from RGB.
    WriteAll(surface, std::vector<uint32_t>(static_cast<size_t>(desc.dwWidth) * desc.dwHeight, value));
  }

  IDirectDraw7* ddraw_ = nullptr;
  std::vector<IUnknown*> owned_;
};
