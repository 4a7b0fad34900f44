// The game screen at a place where the story rests (a line or a choice),
// as plain values: what a layer of the player's own keeps to rebuild that
// place later. The game itself never takes or restores one.
#pragma once

#include <cstdint>
#include <string>

class GameScreen;

struct CharacterSnapshot {
  bool present = false;
  int kind = 0;  // 0 yr, 1 hr, 2 em
  std::string name;  // CP949, as the scene wrote it
  int x = 0;
  int y = 0;
  int visible = 0;
  int mouthFrame = 0;  // the face: mouth, eyes and their clock
  int eyePhase = 0;
  int frameCounter = 0;
};

struct GameSnapshot {
  std::string sceneName;  // CP949, as "scene\scn001.txt"
  int commandIndex = 0;   // the command the story rests on
  int initEnded = 0;
  int variables[50] = {};
  int conditionFlag = 0;
  std::string backgroundName;  // empty: none
  CharacterSnapshot characters[5];
  int song = -1;  // -1: none playing
  int messageHidden = 0;
};

// The command the story rests on: the index of the line being typed or
// waiting, or of the open choice; -1 when it is not resting.
int RestingCommand(const GameScreen& game);
// False when the story is not resting.
bool TakeGameSnapshot(const GameScreen& game, int song, GameSnapshot* out);
// Rebuilds the screen (it must have been started) so that its next update
// runs the resting command again. False, with the screen unchanged, when
// the scene file cannot be loaded or the index lies outside it.
bool RestoreGameSnapshot(GameScreen& game, const GameSnapshot& snapshot);
