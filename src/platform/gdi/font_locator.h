// Finds font files for a requested face. The game asks for a Korean
// fixed-pitch face this machine may not have, so the search falls back
// step by step and stops at anything that can draw at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FontFile {
  std::string path;
  int index = 0;  // face within a collection
};

// Candidates, best first: the file named by LIRAE_FONT; the face itself;
// a bold fixed-pitch Korean face; any Korean face; any face at all.
std::vector<FontFile> FindFontFiles(const std::string& faceName, bool bold);

// A font that has codePoint, for a character the chosen font lacks: the
// Korean faces that carry Hanja and the symbols first (NanumGothic, then
// NanumMyeongjo), then any Korean face, then any face at all.
std::optional<FontFile> FindFallbackFontFile(char32_t codePoint, bool bold);
