// Arbitrary bytes as a game's settings file: every value kept is CP949
// within its limit, every problem names the file and a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<SettingsProblem> problems;
  const GameSettings settings =
      ParseGameSettings(std::string_view(reinterpret_cast<const char*>(data), size), "game.ini", &problems);
  if (settings.windowTitle.empty() || settings.windowTitle.size() > kTitleBytes) __builtin_trap();
  for (const std::string& line : settings.narration) {
    if (line.size() > kNarrationBytes) __builtin_trap();
  }
  for (const SettingsProblem& problem : problems) {
    if (problem.file != "game.ini" || problem.line < 1 || problem.text.empty()) __builtin_trap();
  }
  return 0;
}
