// The engine's command line (kHelp lists every option): `--opt value` and
// `--opt=value`, `--` ends the options, and the engine takes no other words.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/game_numbers.h"
#include "platform/hosts/headless_host.h"

struct CommandLine {
  std::string gameDir;               // empty: not given
  std::string dataDir;               // empty: not given
  int fps = kDefaultStepsPerSecond;  // 0: unpaced
  int scale = 1;                     // 0: the largest that fits the desktop
  std::string filter;                // nearest, sharp or linear; empty: not given
  bool headless = false;
  int frames = 0;  // 0: no limit
  std::string inputPath;
  std::vector<Screenshot> screenshots;
  int answer = 0;  // IDYES, IDNO, or 0 for each box's default
  std::string tracePath;
  std::string audioOutPath;
  std::string startScene;                        // a scene number or file name; empty: the opening
  std::vector<std::pair<int, int>> startValues;  // --set N=VALUE, in order
  bool watch = false;                            // reload the running scene when its file changes
  bool debug = false;                            // the author's view on its key, scene lines in the trace
  bool help = false;
  bool version = false;
  bool check = false;  // check the story instead of playing it
  bool graph = false;  // with check: print the scene graph
};

// false with a one-line reason in error for an unknown option, a bad value
// or a word that is no option.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

extern const char* const kUsage;    // the synopsis
extern const char* const kHelp;     // the synopsis, every option and every player key
extern const char* const kVersion;  // "lirae VERSION\n"
