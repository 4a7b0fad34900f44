// Live reload for authors (--watch): once a second the file of the running
// scene, the scenes it leads to and game.ini are looked at; a second of the
// wall clock on the window, of steps on the headless host, whose clock
// they are (so that a change made at a known step is taken up at a known
// step).
// When the running scene has changed on disk, the checker's findings for it
// go to standard error and the game loads it again: from its top with the
// variables the scene began with, or at the line shown when nothing before
// it changed; its pictures and songs are read again. A changed next scene
// is checked (the game reads it when the story gets there), a changed
// game.ini read again. Each reload says in one line what it did.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "story/story_face.h"

enum class WatchClock { Wall, Steps };

class SceneWatch : public StoryLayer {
 public:
  SceneWatch(StoryFace& story, WatchClock clock) : story_(story), clock_(clock) {}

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
  struct Watched {
    std::string name;  // the Windows name
    Stamp stamp;
  };

  bool TimeToLook(int step);
  static Stamp StampOf(const std::string& windowsName);
  // True, with the stamp taken, when the file has changed since.
  static bool Changed(Watched& file);
  void Follow(const std::string& scene);
  void Reload();
  void LookAtNextScenes();
  void LookAtSettings();
  int ResumePoint(const std::vector<std::string>& newLines) const;

  StoryFace& story_;
  WatchClock clock_;
  std::chrono::steady_clock::time_point lastLook_{};
  Watched scene_;                    // the running scene, as the game named it
  std::vector<std::string> lines_;   // its command lines as last loaded
  std::vector<Watched> nextScenes_;  // the scenes its ##nextscene lines name
  Watched settings_{"game.ini", {}};
  bool settingsStamped_ = false;
};

// The lines of a scene file the game makes commands of, line ends dropped;
// false when the file cannot be read.
bool ReadCommandLines(const std::string& windowsName, std::vector<std::string>* lines);
