#include "check/scene_check.h"

#include <utility>

SceneCheck CheckOneScene(const std::string& file, BitmapShelf& bitmaps, CheckReport& report) {
  SceneCheck check;
  check.scene = CheckSceneFile(file, bitmaps, report);
  if (!check.scene.opened) return check;
  CheckBlocks(check.scene, report);
  check.loadable = check.scene.headerFound;
  // Lines run together are reported as such, not by what follows from it.
  if (check.scene.bareReturns) check.flow.complete = false;
  if (check.loadable && !check.scene.bareReturns) check.flow = FollowScene(check.scene, report);
  return check;
}
