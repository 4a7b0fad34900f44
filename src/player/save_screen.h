// The save and load screens: the slots in a 3x3 grid, each with its small
// picture, the time it was saved and the scene's description; a digit key
// or a click picks a slot.
#pragma once

#include "base/game_numbers.h"
#include "player/player_saves.h"
#include "story/story_layer.h"

class SaveScreen {
 public:
  enum class Kind { Save, Load };
  struct Step {
    bool closed = false;
    int slot = -1;  // the slot picked this step, -1 for none
  };

  // Opens (or shows afresh) with the slots as they are on disk.
  void Open(Kind kind, const PlayerSaves& saves);
  Kind Shown() const { return kind_; }
  Step Run(StoryKeys& keys) const;
  void Draw(LayerCanvas& canvas) const;

 private:
  struct SlotView {
    PlayerSaves::Found found = PlayerSaves::Found::Nothing;
    SaveRecord record;
  };

  Kind kind_ = Kind::Save;
  SlotView slots_[kSaveSlotCount];
};
