// A scene file as the checker read it: the same records the game makes of
// it, and what the file-wide checks need to know.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/script_command.h"

class CheckReport;

struct CheckedScene {
  std::string file;  // relative to the game directory, for the report
  bool opened = false;
  bool headerFound = false;
  bool byteOrderMark = false;  // the first line begins with UTF-8's
  bool bareReturns = false;    // lines end in CR alone: the game reads them as one
  int headerLine = 1;
  int lastLine = 1;
  std::vector<std::unique_ptr<ScriptCommand>> commands;
};

// Whether each bitmap a scene names can really be loaded, and its size;
// asked once.
class BitmapShelf {
 public:
  enum Status { Readable, Missing, Unreadable, Outside };
  struct Look {
    Status status = Missing;
    int width = 0;
    int height = 0;
  };
  Look Find(const std::string& windowsName);

 private:
  Look Judge(const std::string& windowsName);

  std::map<std::string, Look> known_;       // by the name a scene wrote
  std::map<std::string, Look> knownFiles_;  // by the path it resolved to
};

// Reads a scene file line by line as the game does and checks every line.
CheckedScene CheckSceneFile(const std::string& file, BitmapShelf& bitmaps, CheckReport& report);
