// Checks of one command record of a scene, in the light of the commands
// before it in the same file.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "check/checked_scene.h"
#include "script/scene_parser.h"

// A picture the game draws, and the size the rectangles it draws from it
// need: a rectangle that reaches past the picture's edge is not drawn at
// all, which shows as what notDrawn says.
struct PictureNeed {
  const char* file;
  int width;
  int height;
  const char* notDrawn;
};

// What is wrong with a picture for the need, or "" when nothing is.
std::string PictureFault(const BitmapShelf::Look& look, const PictureNeed& need);

class CommandChecker {
 public:
  CommandChecker(const std::string& file, BitmapShelf& bitmaps, CheckReport& report)
      : file_(file), bitmaps_(bitmaps), report_(report) {}

  // text: the line as the game read it.
  void Check(const ScriptCommand& command, const char* text, const std::vector<LineNote>& notes);

 private:
  void Error(std::string text);
  void Warning(std::string text);
  bool ReportArguments(const ScriptCommand& command, const std::vector<LineNote>& notes);
  void ReportAssumptions(const ScriptCommand& command, const std::vector<LineNote>& notes);
  void CheckKind(const ScriptCommand& command, const std::vector<LineNote>& notes);
  void CheckLineRest(const ScriptCommand& command, const char* text);
  void CheckAppear(const AppearCommand& command);
  void CheckLoadChar(const LoadCharCommand& command);
  void CheckBitmap(const PictureNeed& need, const std::string& neededBy);
  bool CheckSlot(const ScriptCommand& command, unsigned slot);
  void CheckFilled(const ScriptCommand& command, unsigned slot);
  void CheckSay(const SayCommand& command, const std::vector<LineNote>& notes);
  void CheckSelection(const SelectionCommand& command, const std::vector<LineNote>& notes);
  void CheckVariable(const ScriptCommand& command, int64_t index, const char* role);
  void CheckIf(const IfCommand& command, const std::vector<LineNote>& notes);

  const std::string& file_;
  BitmapShelf& bitmaps_;
  CheckReport& report_;
  int line_ = 0;
  // Reset by Check for each command; above 0 it silences ReportAssumptions.
  int errorsOnLine_ = 0;
  // Set by CheckLoadChar and never cleared; a ##loadchar inside an ##if block counts as run.
  bool filled_[5] = {};
  std::set<int> notedKinds_;
  // Holds only names already reported as bad.
  std::set<std::string> reportedBitmaps_;
};
