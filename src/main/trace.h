// The per-step trace (--trace FILE): one JSON object a line with the step,
// the controller state, while a screen runs, that screen's fields, and
// last what the player's layer reported: its open screen ("layer") and how
// many rests back the story stands ("rollback").
#pragma once

#include <cstdio>
#include <string>

class GameApp;

class Trace {
 public:
  Trace() = default;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  ~Trace();

  // false with "cannot write 'PATH': REASON" in error.
  bool Open(const std::string& path, std::string* error);
  // false when the line could not be written, with the same kind of line
  // in Error(); the trace then takes no further lines.
  bool Write(int step, const GameApp& app);
  // With --debug: each game step adds "line", the scene file's line of the
  // command the step ran or rests on.
  void AddSourceLines() { sourceLines_ = true; }
  const std::string& Error() const { return error_; }

  static std::string Line(int step, const GameApp& app, bool sourceLine = false);

 private:
  FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  bool sourceLines_ = false;
};

// text (CP949) as a JSON string literal in UTF-8, quotes included.
std::string JsonString(const char* textCp949);
