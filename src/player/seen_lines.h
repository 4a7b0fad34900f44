// The lines and choices read on this machine, one "SCENE INDEX" a line of
// seen.txt, so that skipping may pass what was read before.
#pragma once

#include <set>
#include <string>

#include "player/player_store.h"

class SeenLines {
 public:
  explicit SeenLines(PlayerStore& store);
  // True when the place was not seen before (it is from now on).
  bool Note(const std::string& scene, int commandIndex);
  // Writes the file when something new was seen since it was last written,
  // with the lines the file holds by then.
  void Write();

 private:
  void TakeFile();

  PlayerStore& store_;
  std::set<std::string> seen_;
  bool changed_ = false;
};
