// The engine's side of the story face: answers the layers' questions from
// the game screen, carries out what they ask at fixed points of the step,
// tells them the story's events, and composes their marks over the frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/layer_frame.h"
#include "story/story_face.h"

class GameApp;

class GameStory : public StoryFace {
 public:
  explicit GameStory(GameApp& app) : app_(app) {}

  void Attach(StoryLayer& layer) override;
  void Detach(StoryLayer& layer) override;

  bool InStory() const override;
  bool AtTitle() const override;
  StoryPlace Place() const override;
  bool CanSave() const override;
  int Song() const override;
  StoryLine Line() const override;
  bool MessageShown() const override;
  bool Fading() const override;
  std::string SceneDescription() const override;
  bool Look(StoryLook* out) const override;

  void FinishLine() override;
  void AdvanceLine() override;
  void SetTypingPace(int percent) override;
  void SetMusicVolume(int percent) override;
  bool TakeSnapshot(GameSnapshot* out) const override;
  std::vector<uint8_t> FramePicture(int width, int height) const override;
  void RestoreSnapshot(const GameSnapshot& snapshot) override;
  void StartStory() override;
  SceneReload ReloadScene(int resumeAt) override;
  std::vector<std::string> ReloadGameSettings() override;
  WarpArrival WarpTo(const StartPoint& start) override;
  int TitleItem() const override;
  int ChoiceBox() const override;
  int ChoiceCount() const override;
  void HighlightTitleItem(int item) override;
  void HighlightChoice(int box) override;
  void ChooseTitleItem() override;
  void Choose() override;
  void LeaveForTitle() override;
  void AskToQuit() override;
  void ReportLayerState(const char* screen, int linesBack) override;
  const std::string& LayerScreen() const { return layerScreen_; }
  int LinesBack() const { return linesBack_; }
  void ToggleMessageWindow() override;
  bool CutOpening() override;

  // ---- The controller's calls, in the order of a step
  // The layers look at the step's keys; what they asked is carried out.
  // True when one of them holds the game still for this step.
  bool BeforeStep();
  // A layer changed the game, or asked to, since the game last drew.
  bool ChangedSinceFrame() const { return touched_; }
  // The frame is finished: the events it shows, the layers' marks, then
  // the frame handed on. frameRepeats: the back buffer still holds the
  // frame of the step before.
  int HandOnFrame(bool frameRepeats);
  void AfterStep(int step);
  void LeftForTitle();
  // The story screen begins anew: its first rest is news again.
  void Entered();
  void Ending();
  void AddWheel(int notches) { wheel_ += notches; }
  // Before the device the layers' surface was made with goes.
  void ReleaseFrame() { frame_.Release(); }

 private:
  void CarryOutRequests();
  bool TitleShown() const;
  void DropChoosing();
  void Restore(const GameSnapshot& snapshot);
  void ApplyPace();
  void NoteEvents();
  void NoteRest();
  template <class Call>
  void Tell(Call call);

  GameApp& app_;
  std::vector<StoryLayer*> layers_;
  LayerFrame frame_;
  int wheel_ = 0;
  int pace_ = 100;
  int paceCredit_ = 0;
  bool finishedNow_ = false;
  bool touched_ = false;
  std::optional<GameSnapshot> restoreRequest_;
  bool startRequest_ = false;
  bool leaveRequest_ = false;
  std::string restKey_;
  int scenesNoted_ = 0;
  // The running scene's command lines, for Look, read once a scene load.
  mutable int linesOfLoad_ = -1;
  mutable std::vector<std::string> commandLines_;
  int choicesNoted_ = 0;
  std::string layerScreen_ = "none";
  int linesBack_ = 0;
};
