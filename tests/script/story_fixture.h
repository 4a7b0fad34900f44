// The story tests' scratch game: the graphics fixture's directory, device
// and message-box host, plus scene files, the windows' bitmaps and input.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "render/graphics_fixture.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace story_test {

using graphics_test::Image;
using graphics_test::WriteBitmap;
using graphics_test::WriteSolidBitmap;

// Colours of the fixture bitmaps, exact in every back buffer format.
inline constexpr uint32_t kWindowColour = 0xFFFFFF;
inline constexpr uint32_t kHideHighlight = 0xFF0000;
inline constexpr uint32_t kSecondHighlight = 0x0000FF;
inline constexpr uint32_t kWaitColours[6] = {0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFFFF};
inline constexpr uint32_t kBoxColour = 0x00FFFF;
inline constexpr uint32_t kCheckColour = 0xFF00FF;
inline constexpr uint32_t kBackgroundColour = 0x0000FF;

class StoryTest : public graphics_test::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    g_keyState.Clear();
    g_mouseX = 0;
    g_mouseY = 0;
  }

  void TearDown() override {
    g_keyState.Clear();
    GraphicsTest::TearDown();
  }

  // The game draws on a 640x480 back buffer, so its window's client area
  // must have that size.
  HWND MakeWindow() override { return graphics_test::MakeGameWindow(); }

  // relative uses '/' between folders.
  static void Write(const std::string& relative, const std::string& bytes) {
    WriteFileText(std::filesystem::current_path() / relative, bytes);
  }

  static void WriteScene(int number, const std::string& text) {
    char name[32];
    std::snprintf(name, sizeof name, "scene/scn%03d.txt", number);
    Write(name, text);
  }

  // The bitmaps of the message and selection windows.
  static void WriteWindowBitmaps() {
    const std::filesystem::path root = std::filesystem::current_path();
    WriteSolidBitmap(root / "data/textwnd.bmp", 572, 110, kWindowColour);
    WriteBitmap(root / "data/textwnd_btn.bmp", 34, 14,
                [](int x, int) { return x < 17 ? kHideHighlight : kSecondHighlight; });
    WriteBitmap(root / "data/textwnd_wait.bmp", 174, 24, [](int x, int) { return kWaitColours[x / 29]; });
    WriteSolidBitmap(root / "data/selwnd.bmp", 520, 50, kBoxColour);
    WriteSolidBitmap(root / "data/selcheck.bmp", 20, 20, kCheckColour);
  }

  static void WriteCharacterBitmaps() {
    const std::filesystem::path root = std::filesystem::current_path();
    for (const char* name : {"yr", "hr"}) {
      WriteSolidBitmap(root / "data" / (std::string(name) + ".bmp"), 272, 420, 0xFFFF00);
      WriteSolidBitmap(root / "data" / (std::string(name) + "_e.bmp"), 243, 32, 0xFFFFFF);
      WriteSolidBitmap(root / "data" / (std::string(name) + "_m.bmp"), 78, 21, 0xFF0000);
    }
    WriteSolidBitmap(root / "data/em.bmp", 198, 366, 0xFF00FF);
  }

  // A key that goes down now: held, with a press pending.
  static void Press(int key) {
    g_keyState.held[key] = 0x80;
    g_keyState.pressed[key] = 1;
  }
  static void Lift(int key) { g_keyState.held[key] = 0; }
  static void Click(int key) {
    Press(key);
    Lift(key);
  }
  static void MoveMouse(int x, int y) {
    g_mouseX = x;
    g_mouseY = y;
  }
};

}  // namespace story_test
