// Game directories for the title and opening tests: their bitmaps (the
// controller's songs come from WriteTinySongs), and a host that answers the
// quit question.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/graphics_fixture.h"
#include "support/midi_builder.h"

namespace screens_test {

using graphics_test::Image;
using graphics_test::WriteBitmap;
using graphics_test::WriteSolidBitmap;

// Colours (0x00RRGGBB) of the test pictures, exact in 5-6-5 textures too.
inline constexpr uint32_t kGround = 0xFFFFD6;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kTitleColour = 0x0000FF;
inline constexpr uint32_t kTitleLastColumn = 0x000000;
inline constexpr uint32_t kStripColours[4] = {0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF};
inline constexpr uint32_t kBackgroundColours[3] = {0xFF0000, 0x0000FF, 0xFF00FF};

// A 640x480 title whose last column must never show, and the four strips.
inline void WriteTitleBitmaps(const std::filesystem::path& root) {
  WriteBitmap(root / "data/title.bmp", 640, 480, [](int x, int) { return x == 639 ? kTitleLastColumn : kTitleColour; });
  WriteBitmap(root / "data/menuitem.bmp", 261, 152, [](int, int y) { return kStripColours[y / 38]; });
}

inline void WriteOpeningBitmaps(const std::filesystem::path& root) {
  const char* names[3] = {"data/op_bg00s.bmp", "data/op_bg01s.bmp", "data/op_bg02s.bmp"};
  for (int i = 0; i < 3; ++i) WriteSolidBitmap(root / names[i], 4, 4, kBackgroundColours[i]);
}

// Answers Yes/No boxes as told, opens a silent audio device, and keeps
// the last presented frame.
class ScreensHost : public graphics_test::TestHost {
 public:
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
    TestHost::ShowMessageBox(owner, text, caption, type);
    return (type & MB_YESNO) ? answer : IDOK;
  }
  bool OpenAudio(AudioSource*, std::string*) override { return true; }
  void PresentFrame(const FrameView& frame, const RECT&) override {
    lastFrame.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.pitch) * frame.height);
    ++presentCount;
  }

  int answer = IDNO;
  std::vector<uint32_t> lastFrame;
  int presentCount = 0;
};

// Each test runs in a fresh scratch game directory, with the screens' host
// and a render device on a 640x480 window.
class ScreenTest : public graphics_test::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    SetCurrentHost(&screensHost_);
    Window();
  }

  HWND MakeWindow() override { return graphics_test::MakeGameWindow(); }

  static int CountUnlike(const Image& image, uint32_t colour, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width; ++x) count += image.At(x, y) != colour;
    }
    return count;
  }

  ScreensHost screensHost_;
};

}  // namespace screens_test
