// The backlog: the last lines of the story, the speaker's name over each,
// drawn over the darkened frame and scrolled by wheel, arrows and pages.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "story/story_layer.h"

class BacklogScreen {
 public:
  void Add(const StoryLine& line);
  // Opens at the newest lines.
  void Open();
  // One step while open; false when the player closed it.
  bool Run(StoryKeys& keys);
  void Draw(LayerCanvas& canvas) const;

 private:
  // The rows drawn: a speaker's row starts with '\x01'.
  std::vector<std::string> Rows() const;
  int LastTop() const;

  std::deque<StoryLine> lines_;
  int top_ = 0;
};
