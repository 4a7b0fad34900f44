// The game controller: owns the render device and the music player, holds
// the three screens and runs one frame per idle pass of the message loop.
#pragma once

#include "app/screen.h"
#include "platform/win32.h"
#include "screens/opening_screen.h"
#include "screens/title_screen.h"
#include "script/game_screen.h"

class RenderDevice;
class MusicPlayer;

class GameApp {
 public:
  GameApp() = default;
  virtual ~GameApp();

  int Init(HWND window);
  int Step();
  int Draw();
  int RestoreDevice(HWND window);
  void ReleaseDevices();

  HWND window = nullptr;
  int state = 0;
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

 private:
  int RunState();
  int EnterScreen(Screen& screen, int song, int nextState);
  int EnterGame();
  int RunTitle();
  void LeaveScreen(Screen& screen, int nextState);
  Screen* CurrentScreen() const;
};

extern GameApp g_gameApp;
