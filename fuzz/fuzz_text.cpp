// Arbitrary bytes as a CP949 text, as scene files hand them to the screen:
// converted for the logs and drawn with the game's font at a position, in a
// pixel format and with a centring band that the first bytes choose, on a
// small surface whose guard rows must stay untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp949_rule.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/text/cp949.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr int kGuardRows = 2;  // above and below the surface's memory
constexpr uint8_t kGuard = 0xA5;

// 5-6-5, 24-bit and 32-bit surfaces: bits and the red, green, blue masks.
constexpr DWORD kFormats[3][4] = {
    {16, 0xF800, 0x07E0, 0x001F}, {24, 0xFF0000, 0x00FF00, 0x0000FF}, {32, 0xFF0000, 0x00FF00, 0x0000FF}};

DDPIXELFORMAT Format(uint8_t choice) {
  const DWORD* chosen = kFormats[choice % 3];
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = chosen[0];
  format.dwRBitMask = chosen[1];
  format.dwGBitMask = chosen[2];
  format.dwBBitMask = chosen[3];
  return format;
}

// A signed position from two bytes, mostly near the surface.
int Position(uint8_t a, uint8_t b) { return static_cast<int16_t>((a << 8) | b) / 256; }

void Draw(const uint8_t* controls, const std::string& text) {
  const DDPIXELFORMAT format = Format(controls[0]);
  const int pitch = kWidth * static_cast<int>(format.dwRGBBitCount / 8);
  std::vector<uint8_t> memory(static_cast<size_t>(pitch) * (kHeight + 2 * kGuardRows), kGuard);
  PixelBuffer buffer;
  buffer.width = kWidth;
  buffer.height = kHeight;
  buffer.pitch = pitch;
  buffer.format = format;
  buffer.pixels = memory.data() + static_cast<size_t>(pitch) * kGuardRows;
  HDC dc = CreateSurfaceDC(buffer);
  HFONT font = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, HANGUL_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "GULIMCHE");
  SelectObject(dc, font);
  SetTextColor(dc, RGB(controls[1], controls[2], 255));
  SetBkMode(dc, TRANSPARENT);
  const int x = Position(controls[3], controls[4]);
  const int y = Position(controls[5], controls[6]);
  if (controls[7] & 1) {
    RECT band{x, y, x + kWidth, y + 100};
    DrawTextA(dc, text.c_str(), -1, &band, DT_CENTER);
  } else {
    TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
  }
  DestroySurfaceDC(dc);
  DeleteObject(font);
  const size_t guardBytes = static_cast<size_t>(pitch) * kGuardRows;
  for (size_t i = 0; i < guardBytes; ++i) {
    if (memory[i] != kGuard || memory[memory.size() - 1 - i] != kGuard) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kControls = 8;
  if (size < kControls) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + kControls, size - kControls);
  const std::u32string codePoints = Cp949ToCodePoints(text);
  if (codePoints.size() > text.size()) __builtin_trap();
  const std::string utf8 = Cp949ToUtf8(text);
  // Valid text survives the round trip through UTF-8 unchanged.
  if (IsValidCp949(text) && text.find('\0') == std::string::npos && Utf8ToCp949(utf8) != text) __builtin_trap();
  for (size_t at = 0; at < text.size(); at += Cp949CharLength(text, at)) {
    if (Cp949CharLength(text, at) == 0) __builtin_trap();
  }
  Draw(data, text);
  return 0;
}
