// Reads a scene file the way the game always has: one line at a time into
// a 512-byte buffer, so a line holds at most 511 bytes and a longer one
// comes back as several; CR LF ends a line just as LF does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/game_numbers.h"

// More command lines than this is treated like memory running out. Records
// are numbered in 16 bits, and a choice keeps up to 1.5 KB of text: a
// scene file of a million long choice lines would otherwise claim gigabytes.
inline constexpr size_t kMaxSceneCommands = size_t{1} << 16;
// The file of scene number N, as the game names it: "scene\scn003.txt".
std::string SceneFileName(int number);

class SceneLineReader {
 public:
  SceneLineReader() = default;
  SceneLineReader(const SceneLineReader&) = delete;
  SceneLineReader& operator=(const SceneLineReader&) = delete;
  ~SceneLineReader();

  // Opens a game file by its Windows name ("scene\scn001.txt"); false when
  // it is missing, refused, not a regular file or too large.
  bool Open(const char* windowsName);
  // Why the file found was not opened ("not a regular file"); empty when
  // it was, or when no file of that name is in the game directory.
  const std::string& Refusal() const { return refusal_; }
  void Close();
  // Reads the next line, newline kept; false at the end of the file.
  bool Next();
  void Rewind();

  // The current line, NUL-terminated (a NUL byte inside it ends it early).
  const char* Text() const { return line_; }
  // The file line on which the current line begins, from 1.
  int LineNumber() const { return lineNumber_; }

 private:
  int Get();
  int Peek();
  size_t PlainRun(size_t limit) const;

  std::FILE* file_ = nullptr;
  std::string refusal_;
  char line_[kSceneLineBytes] = {};
  int lineNumber_ = 0;
  int nextLineNumber_ = 1;
  unsigned char buffer_[1 << 16];
  size_t bufferPos_ = 0;
  size_t bufferEnd_ = 0;
};
