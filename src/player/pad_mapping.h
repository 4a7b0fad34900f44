// A game controller's buttons as the layer's own presses of the keys they
// stand for, made through StoryKeys::PressForLayers so that the game never
// sees them: the D-pad is the arrows, B is Escape, Y Page Up (the backlog),
// Start F10 (the menu), Back V (self-voicing), the left shoulder Tab (skip)
// and the right one A (auto mode). Where the game would need a key of its
// own, the button asks the story face instead: X hides or shows the message
// window, and A is Return in the layer's screens and once the keys
// highlighted at the title or a choice, highlights the first item there
// before that, finishes or passes the line, and cuts the opening short.
#pragma once

#include "story/story_face.h"

struct PadPlace {
  bool screenOpen = false;       // one of the layer's screens shows
  bool keysHighlighted = false;  // the keys highlighted at the title or the choice
};

class PadMapping {
 public:
  // One step's pad presses, taken; a player without a pad changes nothing.
  // A direction held on the D-pad (or the stick) presses again after a
  // pause and then steadily, as a held key repeats on a desktop.
  void Map(StoryFace& story, StoryKeys& keys, PadPlace place);

 private:
  void Repeat(StoryKeys& keys, int direction, int button, int key);

  int heldSteps_[4] = {};  // per D-pad direction, the steps it has been held
};
