// The author's warp: the story played ahead, quietly and without drawing,
// from the first scene to a scene's line, so that the warp arrives with
// what playing there would have left on screen.
#pragma once

#include <array>

#include "base/game_numbers.h"
#include "story/game_snapshot.h"
#include "story/story_start.h"

// Where the warp arrives, and the variables its scene began with.
struct WarpPlace {
  GameSnapshot place;
  std::array<int, kVariableCount> sceneVariables{};
};

// Lines are passed at once and each choice on the way to the scene is
// tried in turn, the first choices first, until one path reaches it; the
// background, the song and the set-up carried there are kept. In the
// scene itself the variables are start's (all others 0) and its commands
// run from the top to the line, a choice taking the one variable 2 names.
// place->place is where the game then rests: the command at or after the
// line, not yet run.
WarpArrival SearchWarp(const StartPoint& start, WarpPlace* place);
