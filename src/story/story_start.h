// Where the next new story begins instead of the first scene, and the
// variables it begins with: an author's warp past the opening and the title.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct StartPoint {
  std::string scene;                        // a Windows name, "scene\scn003.txt"
  std::vector<std::pair<int, int>> values;  // variable (below kVariableCount), value
};
