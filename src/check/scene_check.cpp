#include "check/scene_check.h"

#include <utility>

// Lines run together are reported as such, not by what follows from them.
bool IsFollowable(const CheckedScene& scene) { return scene.headerFound && !scene.bareReturns; }

SceneCheck CheckOneScene(const std::string& file, BitmapShelf& bitmaps, CheckReport& report) {
  SceneCheck check;
  check.scene = CheckSceneFile(file, bitmaps, report);
  if (!check.scene.opened) return check;
  CheckBlocks(check.scene, report);
  check.loadable = check.scene.headerFound;
  if (check.scene.bareReturns) check.flow.complete = false;
  if (IsFollowable(check.scene)) check.flow = FollowScene(check.scene, report);
  return check;
}
