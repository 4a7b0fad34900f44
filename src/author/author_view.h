// The author's view (--debug): F8 shows or hides, over the finished
// frame, where the story stands: the scene file and line, the command, the
// condition flag, the song, the background, the characters and the fifty
// variables, those changed since the scene began marked.
#pragma once

#include "story/story_face.h"

inline constexpr int kAuthorViewKey = VK_F1 + 7;  // F8: neither the game nor the player's layer reads it

class AuthorView : public StoryLayer {
 public:
  explicit AuthorView(StoryFace& story) : story_(story) {}

  bool BeforeStep(StoryKeys& keys) override;
  void AfterFrame(LayerCanvas& canvas) override;

 private:
  StoryFace& story_;
  bool shown_ = false;
};
