// The game controller: owns the render device and the music player, holds
// the three screens and runs one frame per idle pass of the message loop.
#pragma once

#include <vector>

#include "app/game_story.h"
#include "platform/win32.h"
#include "screens/opening_screen.h"
#include "screens/title_screen.h"
#include "script/game_screen.h"
#include "shell/screen.h"

class RenderDevice;
class MusicPlayer;

class GameApp {
 public:
  // The controller's states, numbered as the trace writes them.
  enum GameState : int {
    NotStarted = 0,
    OpeningInit = 10,
    OpeningRun = 11,
    TitleInit = 20,
    TitleRun = 21,
    GameInit = 30,
    GameRun = 31,
    Quit = 99,
  };

  GameApp() = default;
  virtual ~GameApp();

  int Init(HWND window);
  int Step();
  int Draw();
  int RestoreDevice(HWND window);
  void ReleaseDevices();
  // Leaves the title for a new game at once, as its first item does; true
  // when the game screen runs. Only the story face asks it, between steps.
  bool StartGameFromTitle();
  // Leaves the story for the title, as Escape in it does; the layers hear of it.
  void LeaveStory();
  // The songs' files read again (the numbers of no song are passed over);
  // those that could be read.
  std::vector<int> ReloadSongs(std::vector<int> songs);

  HWND window = nullptr;
  int state = NotStarted;  // a GameState, kept as the number the trace writes
  RenderDevice* renderDevice = nullptr;
  MusicPlayer* musicPlayer = nullptr;
  OpeningScreen opening;
  TitleScreen title;
  GameScreen game;

  // The screens the controller runs: the embedded ones, unless a test
  // points them at screens of its own.
  Screen* openingScreen = &opening;
  Screen* titleScreen = &title;
  Screen* gameScreen = &game;

  // What the layers over the story see of it.
  GameStory story{*this};

 private:
  int RunState();
  int EnterScreen(Screen& screen, int song, GameState nextState);
  int EnterGame();
  int RunTitle();
  void LeaveScreen(Screen& screen, GameState nextState);
  Screen* CurrentScreen() const;

  bool LookUnchanged();
  bool FrameStands() const;

  // The back buffer holds the frame the current state draws: no update
  // that changed its look, no request and no new device came since it was
  // drawn.
  bool frameDrawn_ = false;
  POINT drawnMouse_{0, 0};  // the message window's buttons light up under it
  bool lookKnown_ = false;
  FrameLook drawnLook_;
  FrameLook look_;  // the step's, kept for its memory
};

extern GameApp g_gameApp;
