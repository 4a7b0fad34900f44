// The settings screen: text speed, music volume, auto mode's pause,
// skipping unread lines, what the wheel turned up does and the layer's
// language. Up/Down (Home/End) choose a row; Left/Right, the wheel over a
// row or a click on its arrows lower and raise its value, stopping at the
// ends; Return, Space or a click on the row step it up, from the top back
// to the bottom.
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
  // The step asked for this step (-1 down, 1 up, 2 up or round to the
  // bottom), 0 for none; the row may move first.
  int AskedStep(StoryKeys& keys);

  int row_ = 0;
};
