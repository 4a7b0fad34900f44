// Where the next new story begins instead of the first scene, and the
// variables it begins with: an author's warp past the opening and the title.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct StartPoint {
  std::string scene;                        // a Windows name, "scene\scn003.txt"
  int line = 0;                             // the file line to arrive at; 0: the scene's top
  std::vector<std::pair<int, int>> values;  // variable (below kVariableCount), value
};

// How a warp arrives: what the author is told before the run.
struct WarpArrival {
  bool arrived = false;
  std::string problem;  // why not: "the game cannot load it", ...
  int sourceLine = 0;   // the line of the command arrived at; 0 at the top of an empty scene
  // The earlier scenes played through, as "scene\scn001.txt (line 30: choice 2)";
  // empty when the scene is the first.
  std::vector<std::string> route;
  bool routeFound = true;     // false: no path from the first scene reaches the scene
  bool blockSkipped = false;  // the line lies in a block the scene's variables skip
  std::string background;     // what the arrival shows and plays; empty: none
  int song = -1;
  int characters = 0;  // slots filled
};
