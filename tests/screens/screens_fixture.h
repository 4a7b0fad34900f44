// Scratch game directories with tiny bitmaps and songs, a scriptable host,
// and a render device on a window, for the title and opening tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/pixel_buffer.h"
#include "platform/win32.h"
#include "render/render_device.h"

namespace screens_test {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up 24-bit BMP whose pixel (x, y) is colourAt(x, y), y from the top.
inline void WriteBmp(const std::filesystem::path& path, int width, int height,
                     const std::function<Rgb(int, int)>& colourAt) {
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out{'B', 'M'};
  PutLe(out, 54 + rowBytes * height, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, width, 4);
  PutLe(out, height, 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, rowBytes * height, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colourAt(x, y);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
    out.resize(out.size() + (rowBytes - width * 3), 0);
  }
  WriteBytes(path, out);
}

inline void WriteSolidBmp(const std::filesystem::path& path, int width, int height, Rgb colour) {
  WriteBmp(path, width, height, [colour](int, int) { return colour; });
}

// One short note, then the end of the track.
inline void WriteTinyMidi(const std::filesystem::path& path) {
  WriteBytes(path, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                    'M', 'T', 'r', 'k', 0, 0, 0, 12,
                    0x00, 0x90, 60, 64, 0x60, 0x80, 60, 64, 0x00, 0xFF, 0x2F, 0x00});
}

// Colours of the test pictures: exact in 5-6-5 textures as well.
inline constexpr Rgb kTitleColour{0, 0, 255};
inline constexpr Rgb kTitleLastColumn{255, 0, 0};
inline constexpr Rgb kStripColours[4] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
inline constexpr Rgb kBackgroundColours[3] = {{255, 0, 0}, {0, 0, 255}, {255, 0, 255}};

inline void WriteTitleBitmaps(const std::filesystem::path& root) {
  WriteBmp(root / "data/title.bmp", 640, 480,
           [](int x, int) { return x == 639 ? kTitleLastColumn : kTitleColour; });
  WriteBmp(root / "data/menuitem.bmp", 261, 152, [](int, int y) { return kStripColours[y / 38]; });
}

inline void WriteOpeningBitmaps(const std::filesystem::path& root) {
  const char* names[3] = {"data/op_bg00s.bmp", "data/op_bg01s.bmp", "data/op_bg02s.bmp"};
  for (int i = 0; i < 3; ++i) WriteSolidBmp(root / names[i], 4, 4, kBackgroundColours[i]);
}

inline void WriteSongs(const std::filesystem::path& root) {
  for (const char* name : {"m_op", "m_menu", "m_room", "m_normal", "m_ba", "m_ed"}) {
    WriteTinyMidi(root / "midi" / (std::string(name) + ".mid"));
  }
}

// Keys are held as the test says; message boxes get the chosen answer.
class ScriptedHost : public Host {
 public:
  void PresentFrame(const FrameView& frame, const RECT&) override {
    lastFrame.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.pitch) * frame.height);
    ++presentCount;
  }
  int ShowMessageBox(HWND, const char* text, const char* caption, UINT type) override {
    boxes.push_back(std::string(caption) + ": " + text);
    boxTypes.push_back(type);
    return (type & MB_YESNO) ? answer : IDOK;
  }
  SHORT AsyncKeyState(int virtualKey) override {
    return heldKeys.count(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
  }
  bool OpenAudio(AudioSource*, std::string*) override { return true; }
  void CloseAudio() override {}
  void PumpEvents(bool) override {}
  void WindowCreated(HWND, const char*, int, int) override {}
  void WindowShown(HWND) override {}
  void WindowDestroyed(HWND) override {}

  std::set<int> heldKeys;
  int answer = IDNO;
  std::vector<std::string> boxes;
  std::vector<UINT> boxTypes;
  std::vector<uint32_t> lastFrame;
  int presentCount = 0;
};

inline LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

inline HWND MakeTestWindow() {
  static const ATOM registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.lpszClassName = "ScreensTest";
    return RegisterClassExA(&windowClass);
  }();
  (void)registered;
  return CreateWindowExA(0, "ScreensTest", "screens", WS_CAPTION | WS_SYSMENU, 0, 0, 640, 480, nullptr,
                         nullptr, nullptr, nullptr);
}

// A scratch game directory made current, the scripted host installed, and
// a render device on a fresh window.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "lirae-screens-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::current_path(root_);
    SetCurrentHost(&host_);
    window_ = MakeTestWindow();
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    device_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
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

  // The back buffer's pixel, whatever its format.
  Rgb Pixel(int x, int y) {
    std::vector<Rgb> row = Row(y);
    return row.at(static_cast<size_t>(x));
  }

  std::vector<Rgb> Row(int y) {
    std::vector<Rgb> row;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    IDirectDrawSurface7* back = Device().backBuffer;
    if (back == nullptr || FAILED(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
      ADD_FAILURE() << "back buffer cannot be locked";
      return std::vector<Rgb>(640, Rgb{1, 2, 3});
    }
    PixelBuffer buffer{static_cast<uint8_t*>(desc.lpSurface), static_cast<int>(desc.dwWidth),
                       static_cast<int>(desc.dwHeight), desc.lPitch, desc.ddpfPixelFormat};
    for (int x = 0; x < buffer.width; ++x) {
      Rgb c{};
      UnpackRgb(buffer.format, ReadPixel(buffer, x, y), &c.r, &c.g, &c.b);
      row.push_back(c);
    }
    back->Unlock(nullptr);
    return row;
  }

  const std::filesystem::path& Root() const { return root_; }

  ScriptedHost host_;
  HWND window_ = nullptr;

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
  std::unique_ptr<RenderDevice> device_;
};

}  // namespace screens_test
