// Self-voicing, off until the player turns it on: each line read aloud as
// it comes to rest, speaker first. The layer decides what is said and
// when; the speaker only sends it. Without a speaker (speech-dispatcher
// missing or not answering) the first try says why, once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "story/story_layer.h"

class SelfVoicing {
 public:
  using Opener = std::function<std::unique_ptr<Speaker>(std::string* reason)>;
  explicit SelfVoicing(Opener open) : open_(std::move(open)) {}

  enum class Turned { On, Off, Unavailable };
  // The key: on or off. Unavailable when no speaker could be opened, tried
  // once only: the reason is Problem(), new when FirstRefusal().
  Turned Toggle();
  bool FirstRefusal() const { return firstRefusal_; }
  const std::string& Problem() const { return problem_; }

  // A line came to rest: read aloud while on.
  void OnLine(const StoryLine& line);

 private:
  Opener open_;
  std::unique_ptr<Speaker> speaker_;
  bool on_ = false;
  bool tried_ = false;
  bool firstRefusal_ = false;
  std::string problem_;
};

// What is said of a line: "speaker: text" in UTF-8, runs of blanks as one.
std::string SpokenLine(const StoryLine& line);
