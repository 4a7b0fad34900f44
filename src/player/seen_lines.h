// The lines and choices read on this machine, one "SCENE INDEX" a line of
// seen.txt, so that skipping may pass what was read before. The file is
// only ever appended to, a line when its place is first read, so no run
// loses what another wrote; it is read in pieces of any size on a thread of
// its own while the title shows, so the first frame never waits for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "player/player_store.h"

// The places as numbers: a bit a command index for each scene, as far as
// the scene's places fill its bits; indexes past that, kept one by one, so
// that the memory follows the number of places whatever their indexes.
class SeenPlaces {
 public:
  // True when the place was not in the set before (it is from now on).
  bool Insert(std::string_view scene, int commandIndex);
  // Takes the whole "SCENE INDEX" lines of text; a line that is not one,
  // or longer than any the engine writes, is passed over.
  void TakeLines(std::string_view text);
  // Takes every place of other.
  void Merge(SeenPlaces&& other);

 private:
  struct Scene {
    std::vector<uint64_t> bits;
    std::unordered_set<int> far;  // the indexes past the bits
    size_t count = 0;
    bool Insert(int commandIndex);
  };
  Scene& SceneNamed(std::string_view scene);

  std::unordered_map<std::string, Scene> scenes_;
  std::string lastName_;  // the file holds a scene's lines together: the last one found is asked first
  Scene* last_ = nullptr;
};

class SeenLines {
 public:
  explicit SeenLines(PlayerStore& store);
  ~SeenLines();
  SeenLines(const SeenLines&) = delete;
  SeenLines& operator=(const SeenLines&) = delete;

  // True when the place was not seen before (it is from now on, and
  // appended to the file). The first call waits for the file to be read.
  bool Note(const std::string& scene, int commandIndex);
  // Takes the lines other instances appended since the file was last read.
  void TakeOthers();

 private:
  void ReadFile();                           // on the reader's thread
  bool Refused(const std::string& refusal);  // true (and said) when the file cannot be read
  void WaitForFile();
  void Append(const std::string& line);

  PlayerStore& store_;
  const std::string path_;  // empty: the seen lines last for the run
  std::thread reader_;
  bool read_ = false;
  SeenPlaces places_;
  SeenPlaces fromFile_;     // the reader's, until it is done
  uint64_t readTo_ = 0;     // the file's bytes taken, up to its last whole line
  bool endsInLine_ = true;  // false: the file ends in a line cut short, ended before the next is appended
  bool offDisk_ = false;    // the file refused, or an append failed: the lines from then on last for the run
};
