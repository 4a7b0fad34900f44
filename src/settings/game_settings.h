// The game's own settings: an optional "game.ini" in the game folder gives
// the window title and the opening's ten narration lines. Without it, or
// for an entry it gets wrong, the built-in values hold.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct GameSettings {
  std::string windowTitle;                // CP949
  std::array<std::string, 10> narration;  // CP949, one a caption of the opening
};

inline constexpr size_t kTitleBytes = 255;
// A centred caption of the 14-pixel font fills the 640-pixel window at
// about 90 bytes.
inline constexpr size_t kNarrationBytes = 90;
inline constexpr size_t kSettingsFileBytes = 65536;

// A bad entry: the file, its line (0 for the whole file) and the reason,
// UTF-8.
struct SettingsProblem {
  std::string file;
  int line = 0;
  std::string text;
  // "FILE:LINE: TEXT", or "FILE: TEXT" for the whole file.
  std::string Printed() const;
};

GameSettings BuiltInSettings();

// The entries of a settings file (its bytes, CP949, or UTF-8 after a BOM,
// read as base/key_value_file.h says) over the built-in values. Each bad
// entry leaves the built-in value and adds a problem, up to a few; then
// one problem of the whole file (line 0) counts the rest.
GameSettings ParseGameSettings(std::string_view bytes, const std::string& fileName,
                               std::vector<SettingsProblem>* problems);

// game.ini (any letter case) from the game directory, the current one.
GameSettings LoadGameSettings(std::vector<SettingsProblem>* problems);

// The settings the window and the opening use.
extern GameSettings g_gameSettings;
