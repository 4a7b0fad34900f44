// A layer over the story: what the engine calls at each step, the keys
// and the drawing surface it hands over, and the story's events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

struct GameSnapshot;

// The height of the canvas's larger text: 10 px a byte, as the game's own
// font is 14 px high and 7 px a byte.
inline constexpr int kLargeTextHeight = 20;

enum class StoryRest { Moving, Typing, Waiting, Choice };

struct StoryPlace {
  std::string sceneName;  // CP949, as "scene\scn001.txt"; empty outside the story
  // The command shown now (a line or a choice) or next to run.
  int commandIndex = 0;
  int sourceLine = 0;  // its line in the scene file; 0 past the scene's end
  StoryRest rest = StoryRest::Moving;

  bool AtLine() const { return rest == StoryRest::Typing || rest == StoryRest::Waiting; }
  bool AtChoice() const { return rest == StoryRest::Choice; }
  bool Resting() const { return rest != StoryRest::Moving; }
};

struct StoryLine {
  std::string speaker;  // CP949
  std::string text;     // CP949, the line as the scene wrote it
};

// The step's input: keys by their virtual-key codes, the buttons too.
class StoryKeys {
 public:
  virtual ~StoryKeys() = default;
  virtual bool Held(int key) const = 0;
  virtual bool Pressed(int key) const = 0;
  // A press the layer answers: taken, so nothing after it sees it.
  virtual bool Take(int key) = 0;
  // A press for the layers alone (a gamepad's button standing for a key):
  // Pressed and Take see it for the rest of this step's BeforeStep, and it
  // is gone before the game reads its keys, which never hold it.
  virtual void PressForLayers(int key) = 0;
  virtual POINT Mouse() const = 0;
  virtual int Wheel() const = 0;  // notches turned since the last step, up positive
};

// The layer's own surface: a copy of the finished frame that the layer
// draws on, shown in its place. The frame the game drew is never touched.
class LayerCanvas {
 public:
  virtual ~LayerCanvas() = default;
  // What lies under the rectangle keeps keep/256 of its brightness.
  virtual void Shade(RECT area, int keep) = 0;
  virtual void Picture(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) = 0;
  // In the game's own font.
  virtual void Text(int x, int y, const std::string& textCp949, COLORREF colour) = 0;
  // In the game's font made kLargeTextHeight high, for players who asked for
  // larger text.
  virtual void LargeText(int x, int y, const std::string& textCp949, COLORREF colour) = 0;
};

enum class RestoreResult { Restored, NotRebuilt, NotStarted };

class StoryLayer {
 public:
  virtual ~StoryLayer() = default;
  // Before the game's step. True holds the game still for this step (its
  // presses are dropped).
  virtual bool BeforeStep(StoryKeys&) { return false; }
  // The step's frame is finished; marks made on canvas show over it.
  virtual void AfterFrame(LayerCanvas&) {}
  // The step is over; step counts from 1.
  virtual void AfterStep(int) {}

  // ---- The story's events, as they happen
  virtual void OnLineRest(const StoryPlace&, const StoryLine&) {}
  virtual void OnChoiceOpened(const StoryPlace&) {}
  virtual void OnChoiceMade(int) {}
  virtual void OnSceneBegan(const std::string&) {}
  // The story left for the title: the player's Escape or the story's end.
  virtual void OnLeftForTitle() {}
  virtual void OnEnding() {}  // the program ends: the last word before the devices go
  virtual void OnRestored(const GameSnapshot&, RestoreResult) {}
  virtual void OnStarted(bool) {}  // a new story asked for began, or could not
};
