// What the engine offers the layers over the story (the player's layer, an
// author's live reload): where the story stands, what may be asked of it,
// and the layers it tells of each step. Nothing else of the engine is
// theirs to touch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "story/game_snapshot.h"
#include "story/story_layer.h"
#include "story/story_look.h"
#include "story/story_start.h"

// What reloading the running scene did.
struct SceneReload {
  bool loaded = false;
  bool variablesRestored = false;  // at its top: the variables the scene began with
  std::string background;          // the picture on screen read again; empty: none
  int portraits = 0;               // characters whose pictures were read again
  std::vector<int> songs;          // songs read again: the playing one and those the scene plays
};

inline constexpr int kInstantTypingPace = 0;

class StoryFace {
 public:
  virtual ~StoryFace() = default;

  // The layers called at every step and told of the story's events, in
  // the order attached.
  virtual void Attach(StoryLayer& layer) = 0;
  virtual void Detach(StoryLayer& layer) = 0;

  // ---- Where the story stands
  virtual bool InStory() const = 0;  // the game screen runs
  virtual bool AtTitle() const = 0;  // the title menu waits for a choice
  virtual StoryPlace Place() const = 0;
  // True at a line or an open choice, the places a snapshot keeps.
  virtual bool CanSave() const = 0;
  virtual int Song() const = 0;  // the song playing, -1 for none
  // The line on the message window (empty texts when none), and whether
  // the window shows (the player may have hidden it).
  virtual StoryLine Line() const = 0;
  virtual bool MessageShown() const = 0;
  virtual bool Fading() const = 0;  // a screen of the game fades in or out
  // The running scene's description line (its header's text), "" for none.
  virtual std::string SceneDescription() const = 0;
  // The story as it stands, for an author; false outside the story.
  virtual bool Look(StoryLook* out) const = 0;

  // ---- What a layer may ask of it
  // The line being typed shows whole at once (the story still waits).
  virtual void FinishLine() = 0;
  // A finished line is passed, as the player's advance would.
  virtual void AdvanceLine() = 0;
  // Lines type at percent of the game's own pace (100: unchanged;
  // kInstantTypingPace: each line shows whole as it starts).
  virtual void SetTypingPace(int percent) = 0;
  virtual void SetMusicVolume(int percent) = 0;  // 0 to 100
  virtual bool TakeSnapshot(GameSnapshot* out) const = 0;
  // The last finished frame of the game, without any layer's marks, made
  // width x height; RGB bytes, rows top down. Empty when there is none.
  virtual std::vector<uint8_t> FramePicture(int width, int height) const = 0;
  // Carried out once the layers' BeforeStep is over, before the game's
  // step: the story rebuilt at the snapshot (from the title too), or a new
  // story from the title. The layer that asked hears OnRestored.
  virtual void RestoreSnapshot(const GameSnapshot& snapshot) = 0;
  virtual void StartStory() = 0;
  // Loads the running scene's file again, going on at command resumeAt:
  // 0 at its top with the variables the scene began with, above 0 with
  // the variables and the characters kept. The background shown, the
  // characters' pictures and the songs playing or played by the scene are
  // read again from disk. Not loaded, with the scene gone, when it fails.
  virtual SceneReload ReloadScene(int resumeAt) = 0;
  // game.ini read again, for the title and the opening from now on; its
  // problems as lines for the author ("game.ini:3: ...").
  virtual std::vector<std::string> ReloadGameSettings() = 0;
  // Before the run: the story begins at start, past the opening and the
  // title, with what playing there from the first scene would have left.
  virtual WarpArrival WarpTo(const StartPoint& start) = 0;

  // ---- The title's items and a choice's boxes by the keyboard
  // The title item (0 to kTitleItemCount - 1) or the open choice's box
  // highlighted now, by the mouse or by a layer; -1 for none or elsewhere.
  virtual int TitleItem() const = 0;
  virtual int ChoiceBox() const = 0;
  virtual int ChoiceCount() const = 0;  // the open choice's boxes, 0 when none is open
  // Shown highlighted from this step's frame, as under the mouse, until
  // the mouse moves or clicks.
  virtual void HighlightTitleItem(int item) = 0;
  virtual void HighlightChoice(int box) = 0;
  // The highlighted item or box is chosen in this step's update, as a click
  // on it would; nothing when the mouse took the highlight back.
  virtual void ChooseTitleItem() = 0;
  virtual void Choose() = 0;

  // ---- Leaving, as the player's menu asks
  // Back to the title as Escape in the story goes (the layers hear
  // OnLeftForTitle), carried out once the layers' BeforeStep is over;
  // nothing outside the story.
  virtual void LeaveForTitle() = 0;
  // The game's quit question, asked once this step is over as the window's
  // close button asks it; the program ends on Yes.
  virtual void AskToQuit() = 0;

  // ---- What the player's layer tells of itself, for the trace
  // Its open screen ("none", "save", "load", "backlog", "settings",
  // "menu") and how many rests (lines and choices) back the story stands.
  virtual void ReportLayerState(const char* screen, int linesBack) = 0;

  // ---- What a gamepad's buttons do where the game reads keys of its own
  // The message window hides or shows again, as its hide button and the
  // right button would.
  virtual void ToggleMessageWindow() = 0;
  // The opening fades out to the title, as Escape makes it; false when no
  // opening runs (or it already fades).
  virtual bool CutOpening() = 0;
};
