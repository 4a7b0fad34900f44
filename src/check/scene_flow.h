// How the game walks through one scene: its conditional blocks as the game
// really runs them, and the next scene each way through the scene leads to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/checked_scene.h"

class CheckReport;

// One way a scene can end: the next scene number left in variable 1, the
// line of the command that set it (0 for none), and what leads there when
// it can be told (a choice text or a condition, UTF-8; empty otherwise).
struct SceneEnding {
  int32_t next = 0;
  int setterLine = 0;
  int setterKind = 0;
  std::string label;
};

// Blocks that do not mean what they seem: nesting, strays, skips that run
// off the end of the file.
void CheckBlocks(const CheckedScene& scene, CheckReport& report);

struct SceneFlow {
  std::vector<SceneEnding> endings;  // distinct
  bool complete = true;              // false when there were too many ways to follow
};

// Follows every way through the scene with what it knows of the variables:
// the values the scene sets, each choice's index, and for a value set
// before the scene each outcome of its comparisons. A way on which the
// story would stand still is an error when it certainly occurs, else a
// warning that the check cannot tell.
SceneFlow FollowScene(const CheckedScene& scene, CheckReport& report);
