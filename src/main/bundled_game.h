// Where the bundled game is: beside the source tree for the build tree's
// program, under the data directory for an installed one.
#pragma once

#include <string>

struct BundledGamePlaces {
  std::string executable;   // the running program's path (/proc/self/exe)
  std::string buildDir;     // where the build tree's program lives
  std::string sourceGame;   // the source tree's game, for that program only
  std::string dataFromBin;  // the data directory relative to the program's folder ("../share")
  std::string xdgDataDirs;  // XDG_DATA_DIRS; empty: /usr/local/share:/usr/share
};

// The first folder that is there: the source tree's game when the program
// is the build tree's, DATA/lirae/demo beside the program, then in each
// absolute XDG data directory. Empty when none is.
std::string FindBundledGame(const BundledGamePlaces& places);

// The places for this process from its executable and environment.
BundledGamePlaces BundledGamePlacesOfThisProgram(const char* buildDir, const char* sourceGame, const char* dataFromBin);
