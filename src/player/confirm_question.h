// A yes-or-no question of the layer's own, drawn over its screen: 예 on the
// left, 아니요 on the right and highlighted first. Left/Right move the
// highlight, Return or Space answers it, Y and N answer at once, Escape or
// a right click says no, a click answers the button under it.
#pragma once

#include <string>
#include <vector>

#include "story/story_layer.h"

class ConfirmQuestion {
 public:
  enum class Answer { Open, Yes, No };

  // rowsCp949: the question, a row each (two at most show).
  void Ask(std::vector<std::string> rowsCp949);
  bool Asking() const { return asking_; }
  Answer Run(StoryKeys& keys);
  void Draw(LayerCanvas& canvas) const;

 private:
  Answer Answered(Answer answer);

  bool asking_ = false;
  bool yesHighlighted_ = false;
  std::vector<std::string> rows_;
};
