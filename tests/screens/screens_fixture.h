// Game directories for the title and opening tests: their bitmaps, tiny
// songs for the controller, and a host that answers the quit question.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/graphics_fixture.h"

namespace screens_test {

using graphics_test::Image;
using graphics_test::WriteBitmap;
using graphics_test::WriteSolidBitmap;

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One short note, then the end of the track.
inline void WriteTinyMidi(const std::filesystem::path& path) {
  WriteBytes(path, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                    'M', 'T', 'r', 'k', 0, 0, 0, 12,
                    0x00, 0x90, 60, 64, 0x60, 0x80, 60, 64, 0x00, 0xFF, 0x2F, 0x00});
}

// Colours (0x00RRGGBB) of the test pictures, exact in 5-6-5 textures too.
inline constexpr uint32_t kGround = 0xFFFFD6;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kTitleColour = 0x0000FF;
inline constexpr uint32_t kTitleLastColumn = 0x000000;
inline constexpr uint32_t kStripColours[4] = {0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF};
inline constexpr uint32_t kBackgroundColours[3] = {0xFF0000, 0x0000FF, 0xFF00FF};

// A 640x480 title whose last column must never show, and the four strips.
inline void WriteTitleBitmaps(const std::filesystem::path& root) {
  WriteBitmap(root / "data/title.bmp", 640, 480,
              [](int x, int) { return x == 639 ? kTitleLastColumn : kTitleColour; });
  WriteBitmap(root / "data/menuitem.bmp", 261, 152, [](int, int y) { return kStripColours[y / 38]; });
}

inline void WriteOpeningBitmaps(const std::filesystem::path& root) {
  const char* names[3] = {"data/op_bg00s.bmp", "data/op_bg01s.bmp", "data/op_bg02s.bmp"};
  for (int i = 0; i < 3; ++i) WriteSolidBitmap(root / names[i], 4, 4, kBackgroundColours[i]);
}

// The controller leaves its first state only once all six songs loaded.
inline void WriteSongs(const std::filesystem::path& root) {
  for (const char* name : {"m_op", "m_menu", "m_room", "m_normal", "m_ba", "m_ed"}) {
    WriteTinyMidi(root / "midi" / (std::string(name) + ".mid"));
  }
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

// A window whose client area is the game's 640x480, as the program makes it.
inline HWND MakeScreenWindow() {
  HWND window = graphics_test::MakeGraphicsTestWindow();
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  SetWindowPos(window, nullptr, 0, 0, 640 + (outer.right - outer.left) - client.right,
               480 + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  return window;
}

// Each test runs in a fresh scratch game directory, with the screens' host
// and a render device on a 640x480 window.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "lirae-screens-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::current_path(root_);
    SetCurrentHost(&screensHost_);
    window_ = MakeScreenWindow();
  }

  void TearDown() override {
    device_.reset();
    DestroyWindow(window_);
    SetCurrentHost(nullptr);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }

  RenderDevice& Device() {
    if (!device_) {
      device_ = std::make_unique<RenderDevice>();
      EXPECT_GE(device_->Create(window_), 0);
    }
    return *device_;
  }

  Image Frame() { return graphics_test::ReadSurface(Device().backBuffer); }
  const std::filesystem::path& Root() const { return root_; }

  static int CountUnlike(const Image& image, uint32_t colour, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width; ++x) count += image.At(x, y) != colour;
    }
    return count;
  }

  ScreensHost screensHost_;
  HWND window_ = nullptr;

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
  std::unique_ptr<RenderDevice> device_;
};

}  // namespace screens_test
