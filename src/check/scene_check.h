// Every check of one scene file on its own: the story checker makes them
// for each file it reaches, the live reload for the file that changed.
#pragma once

#include <string>

#include "check/checked_scene.h"
#include "check/scene_flow.h"

class CheckReport;

struct SceneCheck {
  CheckedScene scene;
  SceneFlow flow;         // followed only when the game can load the scene
  bool loadable = false;  // the file opens and has its header
};

// Whether the game runs the scene as its lines read: it has its header,
// and its lines are not run together.
bool IsFollowable(const CheckedScene& scene);

// Reads the file as the game does, checks every line and block, and
// follows the scene's flow when the game could load it.
SceneCheck CheckOneScene(const std::string& file, BitmapShelf& bitmaps, CheckReport& report);
