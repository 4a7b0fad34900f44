// What the layer's screens share: colours, the help line's place, the keys
// that close a screen, and cutting text to whole characters.
#pragma once

#include <string>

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
