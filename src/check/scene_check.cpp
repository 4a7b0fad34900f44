#include "check/scene_check.h"

#include <utility>

SceneCheck CheckOneScene(const std::string& file, BitmapShelf& bitmaps, CheckReport& report) {
  SceneCheck check;
  check.scene = CheckSceneFile(file, bitmaps, report);
  if (!check.scene.opened) return check;
  CheckBlocks(check.scene, report);
  check.loadable = check.scene.headerFound;
  if (check.loadable) check.flow = FollowScene(check.scene, report);
  return check;
}
