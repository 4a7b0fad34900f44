// Scripted input for the headless host: one event a line, "STEP EVENT
// [ARGS]", applied before step STEP's keyboard poll (steps count from 1).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Wait: the run stops before the step until a line (or the end) comes on
// standard input, so that a tool driving the run can change files at a
// known step.
enum class InputEventKind { Move, Down, Up, Close, Minimize, Restore, Deactivate, Activate, Wheel, Wait };

struct InputEvent {
  int step = 0;
  InputEventKind kind = InputEventKind::Move;
  int x = 0;           // Move
  int y = 0;           // Move
  int virtualKey = 0;  // Down, Up
  int wheel = 0;       // Wheel: +WHEEL_DELTA a notch up, -WHEEL_DELTA down
};

// A script holds at most a million events or so, each line a few words
// and a comment: anything larger is no script (a device such as
// /dev/zero, say), refused before it fills the memory.
inline constexpr size_t kMaxInputScriptBytes = 16u << 20;
inline constexpr size_t kMaxInputLineBytes = 4096;

// Parses a whole script. "click X Y" becomes a move and a left-button down
// at STEP and the release at STEP+1; "key KEY" a down at STEP and the up at
// STEP+1. Events come out ordered by step, in file order within a step. On
// a malformed line returns false with "line N: reason" in error.
bool ParseInputScript(std::string_view text, std::vector<InputEvent>* events, std::string* error);
// Reads and parses a script file (a regular file or a stream such as a
// pipe, not a directory); the error names the file.
bool LoadInputScript(const std::string& path, std::vector<InputEvent>* events, std::string* error);
