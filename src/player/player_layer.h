// The player's layer over the game: save slots and quick saves, the
// autosave, skipping read lines, auto mode, the backlog and the settings
// screen. It reads only keys the game never reads (F1 F2 F3 F5 F9, Ctrl,
// Tab, A, Page Up/Down, the arrows and the wheel), draws over the finished
// frame only while one of its screens or notices is up, and keeps its
// files under the player's data directory, never in the game's.
#pragma once

#include <deque>
#include <set>
#include <string>

#include "app/overlay.h"
#include "platform/ddraw.h"
#include "player/player_settings.h"
#include "player/player_store.h"
#include "player/save_file.h"

class GameApp;
class FramePixels;

class PlayerLayer : public Overlay {
 public:
  PlayerLayer(GameApp& app, PlayerPaths paths);

  bool BeforeStep() override;
  void AfterDraw(RenderDevice& device) override;
  void OnWindowMessage(UINT message, WPARAM wParam) override;

  enum class Mode { None, Save, Load, Backlog, Settings };

 private:
  struct BacklogLine {
    std::string speaker;
    std::string text;
  };
  struct SlotView {
    bool present = false;
    bool damaged = false;
    SaveRecord record;
  };

  bool GameRunning() const;
  bool HandleTitleKeys();
  bool HandleGameKeys(int wheel);
  void DriveStory();
  void RunScreen(int wheel);
  void RunSlots(int wheel);
  void RunBacklog(int wheel);
  void RunSettings(int wheel);
  void Open(Mode mode);
  void Close();

  void ObserveRest(RenderDevice& device);
  bool CaptureRecord(RenderDevice& device, SaveRecord* record);
  void Save(const std::string& name, const SaveRecord& record, const std::string& done);
  bool ReadRecord(const std::string& name, SaveRecord* record, bool quiet);
  void LoadRecord(const SaveRecord& record);
  void ContinueNewest();
  void WriteAutosave();
  void WriteSeen();
  void ReadSeen();
  void ApplySettings();
  void Notice(const std::string& text);
  void Stamp(IDirectDrawSurface7* frameSurface, SaveRecord* record);
  std::string Description(const std::string& sceneName);
  static std::string ReadDescription(const std::string& sceneName);

  void DrawScreen(RenderDevice& device);
  void DrawSlots(RenderDevice& device);
  void DrawBacklog(RenderDevice& device);
  void DrawSettings(RenderDevice& device);
  void DrawMarks(RenderDevice& device);
  std::vector<std::string> BacklogRows() const;

  GameApp& app_;
  PlayerStore store_;
  PlayerSettings settings_;
  Mode mode_ = Mode::None;
  bool waitRelease_ = false;
  int wheel_ = 0;

  // The place the story rests on now, kept for the autosave.
  bool restValid_ = false;
  std::string restKey_;
  bool restSeenBefore_ = false;
  SaveRecord rest_;
  std::string autosavedScene_;

  bool quickSavePending_ = false;
  bool capturePending_ = false;
  SaveRecord captured_;
  bool capturedValid_ = false;
  SlotView slots_[9];

  std::deque<BacklogLine> backlog_;
  int backlogTop_ = 0;
  int settingsRow_ = 0;

  std::set<std::string> seen_;
  bool seenChanged_ = false;
  bool skipToggled_ = false;
  bool autoMode_ = false;
  int autoWait_ = 0;
  int stillSteps_ = 0;
  int typingCredit_ = 0;

  std::string describedScene_;
  std::string description_;

  std::string notice_;
  int noticeSteps_ = 0;
};
