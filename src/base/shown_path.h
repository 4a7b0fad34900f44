// How the engine's lines name a file of the game: as a compiler names it
// from where the run started, with '/', so that "FILE:LINE:" opens in an
// editor there and a suggested command works as pasted. The game itself
// goes on naming its files the Windows way inside the engine.
#pragma once

#include <string>
#include <string_view>

#include "base/shown_text.h"

// The game folder as seen from where the run started: "" when it started
// there, else a path ending in '/'. Set once, before the run enters it.
inline std::string g_shownGameFolder;

// A game file's Windows name ("scene\scn001.txt") with '/' between folders.
inline std::string SlashedName(std::string_view windowsName) {
  std::string name(windowsName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// A game file as the engine's lines name it: on one line, whatever bytes
// the names of its folders hold.
inline std::string ShownPath(std::string_view windowsName) {
  return ShownText(g_shownGameFolder + SlashedName(windowsName));
}
