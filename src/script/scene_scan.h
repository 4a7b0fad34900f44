// The file-level rules of a scene file, kept in one place: which line is
// the header, what the scene's description is, which lines the game makes
// commands of and how it numbers them. The loader, the checker, the live
// reload and the player's screens all read scene files through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/scene_file.h"

// The description is kept to this many bytes, on a whole CP949 character.
inline constexpr size_t kSceneDescriptionBytes = 255;

// One line as the game reads it (a piece of at most 511 bytes of a longer
// file line is a line of its own), and what the game makes of it.
struct ScannedLine {
  const char* text = "";     // line end kept; valid until the next read
  int number = 0;            // the file line it begins on, from 1
  bool commandLine = false;  // "##" at its first byte: the loader keeps room for a record
  bool command = false;      // a command line whose first word is a command: it makes a record
};

// Reads a scene file line by line, streaming, so a huge file costs no more
// memory than a small one; what it tells of the file covers the lines read
// so far.
class SceneScanner {
 public:
  // Opens a game file by its Windows name ("scene\scn001.txt"); false when
  // it is missing, refused, not a regular file or too large.
  bool Open(const char* windowsName);
  // Why the file found was not opened; empty when it was, or when no file
  // of that name is in the game directory.
  const std::string& Refusal() const { return reader_.Refusal(); }
  // Reads the next line; false at the end of the file.
  bool Next();
  void Rewind();
  const ScannedLine& Line() const { return line_; }

  // The header is a line whose first word is the header word, whole.
  bool HeaderFound() const { return headerLine_ > 0; }
  // The line of the first header; 0 before one was read.
  int HeaderLine() const { return headerLine_; }
  // Whether the lines read settle the description: the header line had
  // text, or the line after it was read.
  bool DescriptionSettled() const { return description_ == Description::Settled; }
  // The text after the first header word, or the next line's when the
  // header stands alone: trimmed of blanks and line ends, cut to
  // kSceneDescriptionBytes. Empty without a header.
  const std::string& DescriptionText() const { return descriptionText_; }

 private:
  enum class Description { BeforeHeader, OnNextLine, Settled };

  void TakeDescription(const char* text, std::string_view word);

  SceneLineReader reader_;
  ScannedLine line_;
  int headerLine_ = 0;
  Description description_ = Description::BeforeHeader;
  std::string descriptionText_;
};

struct SceneCommandLine {
  int sourceLine = 0;
  std::string text;  // line end dropped
};

// A whole scene file as the game reads it.
struct SceneScan {
  bool opened = false;
  std::string refusal;  // as SceneScanner::Refusal()
  bool headerFound = false;
  int headerLine = 0;  // the first; 0 without one
  std::string description;
  // The lines the game makes commands of, in order: the game numbers the
  // record of commands[i] as i.
  std::vector<SceneCommandLine> commands;
};

// Reads the whole file; opened is false when it cannot be.
SceneScan ScanScene(const char* windowsName);
// The scene's description, reading the file only as far as it; empty when
// the file cannot be read or has no header.
std::string SceneDescription(const char* windowsName);
