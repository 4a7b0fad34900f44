// Live reload for authors (--watch, the real host): once a second the file
// of the running scene is looked at; when it has changed on disk, the
// checker's findings for it go to standard error and the game screen loads
// it again, keeping the variables.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "story/story_face.h"

class SceneWatch : public StoryLayer {
 public:
  explicit SceneWatch(StoryFace& story) : story_(story) {}

  // Looks at the disk at most once a second.
  void AfterStep(int step) override;

 private:
  struct Stamp {
    bool found = false;
    uintmax_t size = 0;
    int64_t modified = 0;
    bool operator==(const Stamp& other) const {
      return found == other.found && size == other.size && modified == other.modified;
    }
  };

  static Stamp StampOf(const std::string& windowsName);
  void Follow(const std::string& scene);
  void Reload();
  int ResumePoint(const std::vector<std::string>& newLines) const;

  StoryFace& story_;
  std::chrono::steady_clock::time_point lastLook_{};
  std::string scene_;               // the file watched, as the game named it
  Stamp stamp_;                     // as last loaded or looked at
  std::vector<std::string> lines_;  // its command lines as last loaded
};

// The lines of a scene file the game makes commands of, line ends dropped;
// false when the file cannot be read.
bool ReadCommandLines(const std::string& windowsName, std::vector<std::string>* lines);
