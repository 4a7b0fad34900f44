// The files of a game folder that the engine itself reads: the songs, the
// pictures of its windows, title and opening, game.ini, and the first
// scene's set-up.
#pragma once

#include <string>
#include <vector>

#include "check/checked_scene.h"

class CheckReport;

// The finding on a first scene that shows a line before its set-up ends.
inline constexpr const char kNoSetUpEnd[] =
    "no ##initend runs before the game's first line, and until one does the game draws only black";

// A file without which the game cannot start, and why.
struct StartStop {
  std::string file;  // as a finding names it
  std::string why;
};

// Reports each file the game cannot use and what it shows instead; returns
// why the game cannot start, empty when it can. firstScene is null when
// the first scene is missing or unloadable.
std::vector<StartStop> CheckGameFolder(const CheckedScene* firstScene, bool bundledGame, BitmapShelf& bitmaps,
                                       CheckReport& report);
