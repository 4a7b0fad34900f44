// The title's items and a choice's boxes by the keyboard, through the
// story face: Up/Down (and 1-3 at a choice) highlight as the mouse would,
// and Return/Space then choose. Until the keys have highlighted here,
// Return and Space stay the game's keys: a player who never presses Up,
// Down or a digit plays exactly as without the layer. A Return or Space
// still pending when the keys first highlight is dropped, not taken for a
// choice: the game would have dropped it unread when leaving the place.
#pragma once

#include "story/story_face.h"

class KeyNavigation {
 public:
  // One step at the title or at an open choice; Forget elsewhere.
  void AtTitle(StoryFace& story, StoryKeys& keys);
  void AtChoice(StoryFace& story, StoryKeys& keys);
  void Forget() { highlighted_ = -1; }
  // The keys highlighted here: Return and Space now choose.
  bool Highlighting() const { return highlighted_ >= 0; }

 private:
  // The highlight the keys left, still shown: else they have none here.
  void Check(int shown);
  void Highlighted(int item, StoryKeys& keys);

  int highlighted_ = -1;  // the item or box the keys highlighted, -1 for none
};
