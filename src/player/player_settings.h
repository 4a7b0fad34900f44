// The player's settings and their file, one "key = value" line each:
//
//   text_speed = 100        typing pace in percent of the game's own (25 to 800; 0: each line whole at once)
//   music_volume = 100      percent (0 to 100)
//   auto_delay_ms = 1000    auto mode's pause after a line, before its length is added (0 to 10000)
//   skip_unseen = 0         1: skipping also passes lines never read
//   wheel_rollback = 0      1: the wheel turned up rolls back a line instead of opening the backlog
//   language = 0            the layer's words: 0 as LANG says, 1 Korean, 2 English
//   large_text = 0          1: the layer's screens and notices in larger text
//
// Read as base/key_value_file.h says (keys in any letter case, a byte
// order mark taken); "#" also starts a comment after a value. Unknown keys
// are kept out, and a bad value leaves its default with a note.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kInstantTextSpeed = 0;  // text_speed: each line whole at once

struct PlayerSettings {
  int textSpeed = 100;
  int musicVolume = 100;
  int autoDelayMs = 1000;
  int skipUnseen = 0;
  int wheelRollback = 0;
  int language = 0;
  int largeText = 0;
};

// The notes say, line by line, what was not taken: the first few bad
// lines, then one note counts the rest.
PlayerSettings ParseSettings(std::string_view text, std::vector<std::string>* notes);
std::string FormatSettings(const PlayerSettings& settings);
