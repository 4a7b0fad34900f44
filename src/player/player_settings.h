// The player's settings and their file, one "key = value" line each:
//
//   text_speed = 100        typing pace in percent of the game's own (25 to 800)
//   music_volume = 100      percent (0 to 100)
//   auto_delay_ms = 1000    auto mode's pause after a line, before its length is added (0 to 10000)
//   skip_unseen = 0         1: skipping also passes lines never read
//   wheel_rollback = 0      1: the wheel turned up rolls back a line instead of opening the backlog
//
// "#" starts a comment; unknown keys are kept out, and a bad value leaves
// its default with a note.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PlayerSettings {
  int textSpeed = 100;
  int musicVolume = 100;
  int autoDelayMs = 1000;
  int skipUnseen = 0;
  int wheelRollback = 0;
};

// The notes say, line by line, what was not taken.
PlayerSettings ParseSettings(std::string_view text, std::vector<std::string>* notes);
std::string FormatSettings(const PlayerSettings& settings);
