// The screen in which the story is played: background, five portraits, the
// message and selection windows, the fade-in, the loaded scene and the
// fifty game variables.
#pragma once

#include "app/screen.h"
#include "message/message_window.h"
#include "script/script_command.h"
#include "script/selection_window.h"
#include "visual/character.h"
#include "visual/picture.h"
#include "visual/sprite.h"

class RenderDevice;

class GameScreen : public Screen {
 public:
  GameScreen();
  int Init(RenderDevice& newDevice) override;
  int Update() override;
  void Release() override;
  int Restore(RenderDevice& newDevice) override;
  int Draw(RenderDevice& newDevice) override;
  ~GameScreen() override;

  bool LoadScene(const char* path);
  void FreeScene();
  int ParseCommand(const char* line);
  int ExecuteCommand();
  bool EvaluateCondition(const IfCommand& command);
  void SkipToElseOrEndIf();

  RenderDevice* device = nullptr;
  Picture background;
  ScreenFader fader;
  Character* characters[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  ScriptCommand** commands = nullptr;
  int commandCount = 0;
  int programCounter = 0;
  int initEnded = 0;
  MessageWindow messageWindow;
  SelectionWindow selectionWindow;
  int variables[50] = {};
  int conditionFlag = 0;

  // The file name last loaded, as the game wrote it (for the trace).
  char sceneName[260] = {};
};
