// The screen in which the story is played: background, five portraits, the
// message and selection windows, the fade-in, the loaded scene and the
// fifty game variables.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/game_numbers.h"
#include "message/message_window.h"
#include "script/script_command.h"
#include "script/selection_window.h"
#include "script/warp_search.h"
#include "shell/screen.h"
#include "visual/character.h"
#include "visual/picture.h"
#include "visual/sprite.h"

class MusicPlayer;
class RenderDevice;

class GameScreen : public Screen {
 public:
  GameScreen();
  int Init(RenderDevice& newDevice) override;
  ScreenStep Update() override;
  void Release() override;
  int Restore(RenderDevice& newDevice) override;
  int Draw(RenderDevice& target) override;
  // Unknown while the fader works: its frames are drawn every step.
  bool Look(FrameLook* look) const override;
  ~GameScreen() override;

  bool LoadScene(const char* path);
  // Loads the running scene's file again, keeping the variables, and goes
  // on at command resumeAt (0: the scene's top; above 0 the characters stay,
  // as the commands before it made them). The line being shown and an open
  // choice are dropped. False, with the scene gone, when the load fails.
  bool ReloadScene(int resumeAt);
  // The background shown and the characters' pictures read again from
  // disk; the number of characters.
  int ReloadPictures();
  void FreeScene();
  // sourceLine is the file line the command came from, for authors' notes.
  int ParseCommand(const char* line, int sourceLine = 0);
  int ExecuteCommand();
  bool EvaluateCondition(const IfCommand& command);
  void SkipToElseOrEndIf();

  RenderDevice* device = nullptr;
  MusicPlayer* musicPlayer = nullptr;  // the controller's, which ##midplay plays on
  Picture background;
  ScreenFader fader;
  Character* characters[kCharacterSlots] = {};
  ScriptCommand** commands = nullptr;
  int commandCount = 0;
  int commandCapacity = 0;  // slots allocated in commands
  int programCounter = 0;
  // The command the last update ran (or rests on); -1 since the scene loaded.
  int commandRun = -1;
  int initEnded = 0;
  MessageWindow messageWindow;
  SelectionWindow selectionWindow;
  int variables[kVariableCount] = {};
  int conditionFlag = 0;
  // The variables as the running scene began: a reload from its top
  // starts from them again.
  int sceneVariables[kVariableCount] = {};

  // An author's warp: the place the next Init arrives at, used once.
  std::optional<WarpPlace> arrival;
  // No notes on standard error and no boxes: a run ahead of the game's
  // own (the warp's search) plays quietly.
  bool quiet = false;

  // Counted for the layers over the story, which hear of each.
  int scenesLoaded = 0;
  int choicesMade = 0;

  // The file name last loaded, as the game wrote it (for the trace).
  char sceneName[kFileNameBytes] = {};
  // The background's file name as the scene wrote it, for the player's saves.
  char backgroundName[kFileNameBytes] = {};

 private:
  void UpdateFadeIn();
  std::optional<ScreenStep> FinishScene();
  bool PollSelection();
  void UpdateMessageWindow();
  void DrawBackground(RenderDevice& target);
  void DestroyCharacters();
  void RunLoadChar(const LoadCharCommand& command);
  void RunAppear(const AppearCommand& command);
  void RunSay(const SayCommand& command);
  void RunSelection(const SelectionCommand& command);
  void RunVariableOrCondition(const ScriptCommand& command);
  void RunIf(const IfCommand& command);
  // The variable at index, or null (with a note) when there is none.
  int* Variable(const ScriptCommand& command, unsigned index);
  // One line on stderr for the story's author: scene file, line, reason.
  void NoteForAuthor(const ScriptCommand& command, const char* format, ...) const __attribute__((format(printf, 3, 4)));
};
