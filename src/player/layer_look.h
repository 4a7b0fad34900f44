// What the layer's screens share: colours, the help line's place, the keys
// that close a screen, cutting text to whole characters, filling a
// rectangle and the local time in words.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "base/cp949_rule.h"
#include "story/story_layer.h"

inline constexpr COLORREF kLayerWhite = 0x00FFFFFF;
inline constexpr COLORREF kLayerYellow = 0x0080FFFF;
inline constexpr COLORREF kLayerGrey = 0x00B0B0B0;
inline constexpr int kHelpLineY = 456;

// Escape or a right click: back out of a screen.
inline bool TakeBackPress(StoryKeys& keys) { return keys.Take(VK_ESCAPE) || keys.Take(VK_RBUTTON); }

// The whole CP949 characters of text that fit in limit bytes.
inline std::string CutText(const std::string& text, size_t limit) {
  return text.substr(0, Cp949CutLength(text, limit));
}

// The rectangle painted over in one colour (0x00BBGGRR).
inline void Fill(LayerCanvas& canvas, RECT area, COLORREF colour) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = static_cast<uint8_t>(colour & 0xFF);
    rgb[i + 1] = static_cast<uint8_t>(colour >> 8 & 0xFF);
    rgb[i + 2] = static_cast<uint8_t>(colour >> 16 & 0xFF);
  }
  canvas.Picture(area.left, area.top, width, height, rgb);
}

// The local time of when, as strftime's format writes it.
inline std::string LocalTimeText(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  return std::strftime(text, sizeof text, format, &local) == 0 ? std::string() : std::string(text);
}
