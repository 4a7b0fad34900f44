// The engine's command line:
//   lirae [--game DIR] [--fps N] [--scale N] [--filter nearest|sharp|linear]
//         [--headless] [--frames N] [--input FILE]
//         [--screenshot STEP:FILE.png]... [--answer yes|no]
//         [--trace FILE] [--audio-out FILE.wav]
//   lirae --check [--graph] [--game DIR]
#pragma once

#include <string>
#include <vector>

#include "platform/hosts/headless_host.h"

struct CommandLine {
  std::string gameDir;  // empty: not given
  int fps = 60;         // 0: unpaced
  int scale = 1;        // 0: the largest that fits the desktop
  std::string filter;   // nearest, sharp or linear; empty: not given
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
};

// false with a one-line reason in error for an unknown option or a bad value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

extern const char* const kUsage;
