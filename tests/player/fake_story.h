// A small stand-in for the engine behind the story face: the test sets
// where the story stands, and reads back what the layer asked of it. The
// keys and the canvas are fakes too.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "story/story_face.h"

// Questions are answered from the public fields, which a test sets directly. Most requests are
// only counted or recorded and do not move the story on; a test that needs the result must change
// the fields itself.
class FakeStory : public StoryFace {
 public:
  void Attach(StoryLayer&) override {}
  void Detach(StoryLayer&) override {}

  bool InStory() const override { return inStory; }
  bool AtTitle() const override { return atTitle; }
  StoryPlace Place() const override { return place; }
  // Being in the story is not enough: the place must also be at rest. TakeSnapshot refuses on the
  // same condition.
  bool CanSave() const override { return inStory && place.Resting(); }
  int Song() const override { return 2; }
  StoryLine Line() const override { return line; }
  bool MessageShown() const override { return messageShown; }
  bool Fading() const override { return false; }
  std::string SceneDescription() const override { return "description"; }

  void FinishLine() override { ++finishes; }
  void AdvanceLine() override { ++advances; }
  void SetTypingPace(int percent) override { pace = percent; }
  void SetMusicVolume(int percent) override { volume = percent; }
  bool TakeSnapshot(GameSnapshot* out) const override {
    // A refusal leaves the caller's snapshot untouched. On success only the fields below are
    // written, and the rest keep what the caller had.
    if (!CanSave()) return false;
    out->sceneName = place.sceneName;
    out->commandIndex = place.commandIndex;
    out->song = Song();
    out->variables[0] = firstVariable;
    out->backgroundName = background;
    return true;
  }
  std::vector<uint8_t> FramePicture(int width, int height) const override {
    // Three bytes a pixel, all 7: a 2 by 2 picture is 12 bytes. The cast comes first so that the
    // product is computed as size_t and not as int.
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 7);
  }
  // Keeps a copy for the test to inspect; place, inStory and the variables stay as they were.
  void RestoreSnapshot(const GameSnapshot& snapshot) override { restored.push_back(snapshot); }
  void StartStory() override { ++starts; }
  SceneReload ReloadScene(int) override { return {}; }
  bool Look(StoryLook*) const override { return false; }
  std::vector<std::string> ReloadGameSettings() override { return {}; }
  WarpArrival WarpTo(const StartPoint&) override { return {}; }
  // The highlight moves as the engine's would; a choice asked for is counted.
  int TitleItem() const override { return atTitle ? titleItem : -1; }
  // Goes by choiceCount alone, whereas ChoiceCount also needs the story to be at a choice.
  int ChoiceBox() const override { return choiceCount > 0 ? choiceBox : -1; }
  int ChoiceCount() const override { return inStory && place.AtChoice() ? choiceCount : 0; }
  // The item is stored as given, with no range check, so a test sees exactly what the layer asked
  // for.
  void HighlightTitleItem(int item) override { titleItem = item; }
  void HighlightChoice(int box) override { choiceBox = box; }
  void ChooseTitleItem() override { titleChosen.push_back(titleItem); }
  void Choose() override { boxesChosen.push_back(choiceBox); }
  void LeaveForTitle() override { ++leavesForTitle; }
  void AskToQuit() override { ++quitQuestions; }
  void ReportLayerState(const char* screen, int back) override {
    // Copies the text, so the caller's string need not outlive the call; it must not be null.
    layerScreen = screen;
    linesBack = back;
  }
  void ToggleMessageWindow() override { messageShown = !messageShown; }
  bool CutOpening() override {
    // Succeeds once for each time a test sets inOpening; a second call finds the opening already
    // cut.
    if (!inOpening) return false;
    inOpening = false;
    return true;
  }

  // Puts the story at a line (typing or waiting) or a choice of scene 1.
  void RestAt(int index, StoryRest rest) {
    inStory = true;
    atTitle = false;
    place.sceneName = "scene\\scn001.txt";
    place.commandIndex = index;
    place.rest = rest;
  }

  bool inStory = false;
  bool atTitle = false;
  bool messageShown = true;
  bool inOpening = false;
  StoryPlace place;
  StoryLine line{"", "\xB3\xBB"};  // one character
  int firstVariable = 0;           // the story's state a snapshot keeps
  std::string background;

  int finishes = 0;
  int advances = 0;
  int starts = 0;
  int pace = 100;
  int volume = 100;
  std::vector<GameSnapshot> restored;

  int titleItem = -1;
  int choiceBox = -1;
  int choiceCount = 3;
  std::vector<int> titleChosen;  // the item highlighted at each ChooseTitleItem
  std::vector<int> boxesChosen;  // the box highlighted at each Choose
  int leavesForTitle = 0;
  int quitQuestions = 0;

  std::string layerScreen = "none";
  int linesBack = 0;
};

// Presses stay until Take removes them or the test clears the sets; no step of time passes here.
class FakeKeys : public StoryKeys {
 public:
  bool Held(int key) const override { return held.count(key) != 0; }
  bool Pressed(int key) const override { return pressed.count(key) != 0 || layerPressed.count(key) != 0; }
  // The layers' press goes first and the short circuit leaves the game's press alone. A key in
  // both sets can therefore be taken twice before Take returns false.
  bool Take(int key) override { return layerPressed.erase(key) != 0 || pressed.erase(key) != 0; }
  void PressForLayers(int key) override { layerPressed.insert(key); }
  POINT Mouse() const override { return mouse; }
  int Wheel() const override { return wheel; }

  std::set<int> held;
  std::set<int> pressed;
  std::set<int> layerPressed;  // the layers' own presses, never the game's
  POINT mouse{0, 0};
  int wheel = 0;
};

// Draws nothing: it counts the shades and pictures and keeps the texts, so a test can ask whether
// anything was drawn and which words were shown.
class FakeCanvas : public LayerCanvas {
 public:
  void Shade(RECT, int) override { ++shades; }
  void Picture(int, int, int, int, const std::vector<uint8_t>&) override { ++pictures; }
  void Text(int, int, const std::string& text, COLORREF) override { texts.push_back(text); }
  void LargeText(int x, int y, const std::string& text, COLORREF colour) override {
    ++largeTexts;
    // Passing through Text puts large texts among the others, so Shows finds them and Marked need
    // not add largeTexts.
    Text(x, y, text, colour);
  }

  bool Marked() const { return shades + pictures + static_cast<int>(texts.size()) > 0; }
  bool Shows(const std::string& part) const {
    for (const std::string& text : texts) {
      // Matches bytes within a single text: the part must be in the encoding the layer draws with,
      // and words split over two calls are not found.
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }

  int shades = 0;
  int pictures = 0;
  int largeTexts = 0;  // of the texts
  std::vector<std::string> texts;
};
