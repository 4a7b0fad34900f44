// Arbitrary bytes as a game's settings file: every value kept is CP949
// within its limit, every problem names the file and a line, and a few
// problems at most are said.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/key_value_file.h"
#include "settings/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<SettingsProblem> problems;
  const GameSettings settings =
      ParseGameSettings(std::string_view(reinterpret_cast<const char*>(data), size), "game.ini", &problems);
  if (settings.windowTitle.empty() || settings.windowTitle.size() > kTitleBytes) __builtin_trap();
  for (const std::string& line : settings.narration) {
    if (line.size() > kNarrationBytes) __builtin_trap();
  }
  if (problems.size() > kNamedBadLines + 1) __builtin_trap();
  for (size_t i = 0; i < problems.size(); ++i) {
    // Past the bad lines named, one problem of the whole file counts the rest.
    const bool counting = i == kNamedBadLines;
    if (problems[i].file != "game.ini" || (problems[i].line < 1) != counting || problems[i].text.empty()) {
      __builtin_trap();
    }
  }
  return 0;
}
