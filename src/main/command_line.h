// The engine's command line:
//   lirae [--game DIR] [--fps N] [--scale N] [--headless] [--frames N]
//         [--input FILE] [--screenshot STEP:FILE.png]... [--answer yes|no]
//         [--trace FILE] [--audio-out FILE.wav]
//         [--start SCENE [--set N=VALUE]...] [--watch]
//   lirae --check [--graph] [--game DIR]
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/hosts/headless_host.h"

struct CommandLine {
  std::string gameDir;  // empty: not given
  int fps = 60;         // 0: unpaced
  int scale = 1;
  bool headless = false;
  int frames = 0;  // 0: no limit
  std::string inputPath;
  std::vector<Screenshot> screenshots;
  int answer = 0;  // IDYES, IDNO, or 0 for each box's default
  std::string tracePath;
  std::string audioOutPath;
  bool help = false;
  bool check = false;  // check the story instead of playing it
  bool graph = false;  // with check: print the scene graph
  std::string startScene;  // a scene number or file name; empty: the opening
  std::vector<std::pair<int, int>> startValues;  // --set N=VALUE, in order
  bool watch = false;  // reload the running scene when its file changes
};

// false with a one-line reason in error for an unknown option or a bad value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

extern const char* const kUsage;
