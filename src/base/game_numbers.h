// The game's fixed numbers, each written once: how many variables and
// character slots a story has, which variables the engine itself reads and
// writes, where a new story begins, the screen, the songs, the title's
// items, the typing pace, the player's save slots and a portrait's face.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kVariableCount = 50;        // variables 0..49
inline constexpr int kMaxVariableValue = 65535;  // what a variable may be set to from outside
inline constexpr int kCharacterSlots = 5;        // portraits 0..4
inline constexpr int kNextSceneVariable = 1;     // the scene loaded when this one ends
inline constexpr int kChoiceVariable = 2;        // the choice last made, from 0
inline constexpr const char kFirstScene[] = "scene\\scn001.txt";
// A scene holds at most 65,536 commands of at most 511 bytes a line, some
// 32 MB; a file four times that is no scene, and is refused from its size
// before a byte of it is read (a sparse file of gigabytes would otherwise
// be read through at every load).
inline constexpr uint64_t kMaxSceneFileBytes = uint64_t{128} << 20;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

inline constexpr size_t kFileNameBytes = 260;  // a picture's, song's or scene's file name, NUL included
// A scene line, and so any name or text cut from it, NUL included.
inline constexpr size_t kSceneLineBytes = 512;

inline constexpr int kSongCount = 6;  // songs 0..5
inline constexpr int kOpeningSong = 0;
inline constexpr int kTitleSong = 1;
inline constexpr int kTitleItemCount = 4;  // the title menu's items, from the top

inline constexpr int kDefaultStepsPerSecond = 60;  // the pace without --fps
inline constexpr int kTypingBudget = 2;            // bytes typed a step
inline constexpr int kFastTypingBudget = 60;       // a step while the player hurries the line
inline constexpr int kTypingCharDelay = 20;

inline constexpr int kSaveSlotsPerPage = 9;  // a page of the save screens, 3 by 3
inline constexpr int kSaveSlotCount = 81;    // nine pages

// A portrait's face as the engine steps it: the mouth's frames (0 shut),
// the eyes' phases (the first few show them open) and the clock of both.
inline constexpr int kMouthFrames = 3;
inline constexpr int kLastEyePhase = 150;
inline constexpr int kLastFaceClock = 601;
