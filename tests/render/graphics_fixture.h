// A render device on a scratch game directory for the graphics tests:
// fixture bitmaps written by the test (bitmap_file.h), a host with chosen
// keys that records message boxes, and the back buffer read back as
// 0x00RRGGBB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ddraw/driver_profile.h"
#include "platform/host.h"
#include "platform/pixels/pixel_buffer.h"
#include "render/render_device.h"
#include "support/bitmap_file.h"
#include "support/game_path_fixture.h"
#include "support/null_host.h"
#include "support/surface_pixels.h"

namespace graphics_test {

inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kBlue = 0x0000FF;
inline constexpr uint32_t kYellow = 0xFFFF00;
inline constexpr uint32_t kCyan = 0x00FFFF;
inline constexpr uint32_t kMagenta = 0xFF00FF;

using ::WriteBitmap;
using ::WriteSolidBitmap;

// A surface's pixels as 0x00RRGGBB, whatever its format.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
  int Count(uint32_t colour) const {
    int count = 0;
    for (uint32_t pixel : pixels) count += pixel == colour;
    return count;
  }
};

inline Image ReadSurface(IDirectDrawSurface7* surface) {
  Image image;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    ADD_FAILURE() << "surface cannot be locked";
    return image;
  }
  const PixelBuffer buffer = LockedBuffer(desc);
  image.width = buffer.width;
  image.height = buffer.height;
  for (int y = 0; y < buffer.height; ++y) {
    for (int x = 0; x < buffer.width; ++x) {
      uint8_t r = 0, g = 0, b = 0;
      UnpackRgb(buffer.format, ReadPixel(buffer, x, y), &r, &g, &b);
      image.pixels.push_back((uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
    }
  }
  surface->Unlock(nullptr);
  return image;
}

// Keys held as the test says; message boxes recorded as "CAPTION: TEXT"
// in CP949 and answered OK.
class TestHost : public NullHost {
 public:
  int ShowMessageBox(HWND, const char* text, const char* caption, UINT type) override {
    boxes.push_back(std::string(caption) + ": " + text);
    boxTypes.push_back(type);
    return IDOK;
  }
  SHORT AsyncKeyState(int virtualKey) override {
    return heldKeys.count(virtualKey) ? static_cast<SHORT>(0x8000) : SHORT{0};
  }

  std::set<int> heldKeys;
  std::vector<std::string> boxes;
  std::vector<UINT> boxTypes;
};

inline LRESULT GraphicsTestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

inline HWND MakeGraphicsTestWindow() {
  static const ATOM registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GraphicsTestWindowProc;
    windowClass.lpszClassName = "GraphicsTest";
    return RegisterClassExA(&windowClass);
  }();
  (void)registered;
  // No caption, so that the client area is the whole 640x480.
  return CreateWindowExA(0, "GraphicsTest", "graphics", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

// A window whose client area is the game's 640x480, as the program makes it.
inline HWND MakeGameWindow() {
  HWND window = MakeGraphicsTestWindow();
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  SetWindowPos(window, nullptr, 0, 0, 640 + (outer.right - outer.left) - client.right,
               480 + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  return window;
}

// Each test runs in a fresh scratch directory with the test host and the
// default driver profile; the window and device are created on first use,
// after the test had its chance to change the profile.
class GraphicsTest : public GameDirTest {
 protected:
  void SetUp() override {
    g_driverProfile = DriverProfile{};
    GameDirTest::SetUp();
    SetCurrentHost(&host_);
  }

  void TearDown() override {
    device_.reset();
    if (window_) DestroyWindow(window_);
    SetCurrentHost(nullptr);
    g_driverProfile = DriverProfile{};
    GameDirTest::TearDown();
  }

  // The window the device is made on; fixtures whose screens need the
  // game's client size make it with MakeGameWindow.
  virtual HWND MakeWindow() { return MakeGraphicsTestWindow(); }

  HWND Window() {
    if (!window_) window_ = MakeWindow();
    return window_;
  }

  RenderDevice& Device() {
    if (!device_) {
      device_ = std::make_unique<RenderDevice>();
      EXPECT_GE(device_->Create(Window()), 0);
    }
    return *device_;
  }

  // Clears the frame to an opaque 0x00RRGGBB colour.
  void Clear(uint32_t rgb) { ASSERT_EQ(Device().ClearFrame(0xFF000000u | rgb), 0); }
  Image Frame() { return ReadSurface(Device().backBuffer); }

  TestHost host_;

 private:
  HWND window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
};

}  // namespace graphics_test
