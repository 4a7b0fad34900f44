// The settings screen: text speed, music volume, auto mode's pause and
// skipping unread lines; a row is chosen with Up/Down and stepped to its
// next value with Return, Space, a click or the wheel.
#pragma once

#include "player/player_settings.h"
#include "story/story_layer.h"

class SettingsScreen {
 public:
  enum class Step { Open, Changed, Closed };
  // One step while open, changing settings in place.
  Step Run(StoryKeys& keys, PlayerSettings* settings);
  void Draw(LayerCanvas& canvas, const PlayerSettings& settings) const;

 private:
  int row_ = 0;
};
