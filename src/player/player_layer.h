// The player's layer over the story: save slots and quick saves, the
// autosave, skipping read lines, auto mode, the backlog, the settings
// screen and the menu, the title's items and the choices by the keyboard,
// and rollback (Left: one line back). It reads only keys the game never
// reads (F1 F2 F3 F5 F9 F10, Ctrl, Tab, A, Page Up/Down, the arrows, the
// digits and the wheel; in its screens Home, End, Delete, Y and N too), and
// Return and Space at the title or a choice once the arrows or digits
// highlighted there. It draws over the finished frame only while one of its screens or notices is up (the keys' highlight
// is the game's own), and keeps its files under the player's data
// directory, never in the game's. It knows the story only through the
// story face.
#pragma once

#include <string>

#include "player/backlog_screen.h"
#include "player/key_navigation.h"
#include "player/menu_screen.h"
#include "player/pad_mapping.h"
#include "player/player_saves.h"
#include "player/player_settings.h"
#include "player/player_store.h"
#include "player/rollback.h"
#include "player/save_screen.h"
#include "player/seen_lines.h"
#include "player/self_voicing.h"
#include "player/settings_screen.h"
#include "story/story_face.h"

class PlayerLayer : public StoryLayer {
 public:
  PlayerLayer(StoryFace& story, PlayerPaths paths);

  bool BeforeStep(StoryKeys& keys) override;
  void AfterFrame(LayerCanvas& canvas) override;
  void OnLineRest(const StoryPlace& place, const StoryLine& line) override;
  void OnChoiceOpened(const StoryPlace& place) override;
  void OnChoiceMade(int) override { played_ = true; }
  void OnSceneBegan(const std::string& scene) override;
  void OnLeftForTitle() override;
  void OnEnding() override;
  void OnRestored(const GameSnapshot& snapshot, RestoreResult result) override;

  enum class Mode { None, Slots, Backlog, Settings, Menu };

  // Names the screenshots' files.
  void SetGameName(std::string name) { gameName_ = std::move(name); }
  // Tests speak through a speaker of their own.
  void SetSpeakerOpener(SelfVoicing::Opener open) { voicing_ = SelfVoicing(std::move(open)); }

 private:
  void HandleDesktopKeys(StoryKeys& keys);
  void TakeScreenshot();
  void ToggleVoicing();
  bool HandleTitleKeys(StoryKeys& keys);
  void Navigate(StoryKeys& keys);
  bool HandleGameKeys(StoryKeys& keys);
  void DriveStory(StoryKeys& keys);
  void RunScreen(StoryKeys& keys);
  void RunSlots(StoryKeys& keys);
  void OpenSave();
  void QuickLoad();
  void OpenBacklog();
  void OpenSlots(SaveScreen::Kind kind);
  void Close();
  void OpenMenu(POINT mouse);
  void RunMenu(StoryKeys& keys);
  void CarryOut(MenuItem item);

  bool NoteRest(const StoryPlace& place);
  void StepBack();
  void GoBackTo(int place);
  bool CaptureRecord(SaveRecord* record);
  void StampTime(SaveRecord* record);
  void Stamp(SaveRecord* record);
  void Save(const std::string& name, const SaveRecord& record, const std::string& done);
  bool ReadRecord(const std::string& name, SaveRecord* record);
  void LoadRecord(const std::string& name, const SaveRecord& record);
  void StartAnew();
  void ContinueNewest();
  void WriteAutosave();
  void ApplySettings();
  void Notice(const std::string& textCp949);
  std::string Description(const std::string& sceneName);

  void DrawScreen(LayerCanvas& canvas) const;
  void DrawMarks(LayerCanvas& canvas) const;

  StoryFace& story_;
  PlayerStore store_;
  PlayerSaves saves_;
  SeenLines seen_;
  PlayerSettings settings_;
  Mode mode_ = Mode::None;
  SaveScreen slots_;
  BacklogScreen backlog_;
  Rollback rollback_;
  int stepBackTarget_ = -1;  // the place a step back asked for, until the story is rebuilt there
  SettingsScreen settingsScreen_;
  MenuScreen menu_;
  KeyNavigation navigation_;
  PadMapping pad_;
  bool waitRelease_ = false;
  bool controlHeld_ = false;

  // The place the story rests on now, kept for the autosave.
  bool restValid_ = false;
  bool restSeenBefore_ = false;
  SaveRecord rest_;
  bool autosavePending_ = false;  // a scene began: its first rest is saved
  // From a new start or a load the autosave waits until the player has
  // played: passed a line (the story rests at a second place) or made a
  // choice. A failed continue, or a load looked at and left, so keeps it.
  bool rested_ = false;
  bool played_ = false;

  bool quickSavePending_ = false;
  bool capturePending_ = false;
  SaveRecord captured_;
  bool capturedValid_ = false;
  std::string loadingText_;  // the time of the save asked for
  std::string loadingFile_;  // and its file, until the story is rebuilt or not

  bool skipToggled_ = false;
  bool autoMode_ = false;
  int autoWait_ = 0;
  int stillSteps_ = 0;

  std::string describedScene_;
  std::string description_;

  std::string notice_;
  int noticeSteps_ = 0;

  std::string gameName_;
  SelfVoicing voicing_{OpenSpeechDispatcher};
};
