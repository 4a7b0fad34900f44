// The story as it stands at any step, resting or not: what an author's
// view shows of it.
#pragma once

#include <string>

#include "base/game_numbers.h"
#include "story/game_snapshot.h"

struct StoryLook {
  // now.commandIndex is the command the last step ran or the story rests
  // on; before any has run in the scene, the one next to run.
  GameSnapshot now;
  int sourceLine = 0;                       // that command's line in the scene file; 0 for none
  std::string command;                      // that line as written, CP949, line end dropped
  int sceneVariables[kVariableCount] = {};  // the variables as the scene began
};
