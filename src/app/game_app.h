// The game controller: owns the render device and the music player, holds
// the three screens and runs one frame per idle pass of the message loop.
#pragma once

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
};

extern GameApp g_gameApp;
