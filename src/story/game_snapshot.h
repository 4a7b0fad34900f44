// The story at a place where it rests (a line or a choice), as plain
// values: what a layer keeps to rebuild that place later.
#pragma once

#include <string>

#include "base/game_numbers.h"

struct CharacterSnapshot {
  bool present = false;
  int kind = 0;      // 0 yr, 1 hr, 2 em
  std::string name;  // CP949, as the scene wrote it
  int x = 0;
  int y = 0;
  int visible = 0;
  int mouthFrame = 0;  // the face: mouth, eyes and their clock
  int eyePhase = 0;
  int frameCounter = 0;

  bool operator==(const CharacterSnapshot&) const = default;
};

struct GameSnapshot {
  std::string sceneName;  // CP949, as "scene\scn001.txt"
  int commandIndex = 0;   // the command the story rests on
  int initEnded = 0;
  int variables[kVariableCount] = {};
  int conditionFlag = 0;
  std::string backgroundName;  // empty: none
  CharacterSnapshot characters[kCharacterSlots];
  int song = -1;  // -1: none playing
  int messageHidden = 0;

  bool operator==(const GameSnapshot&) const = default;
};
