// The per-step trace (--trace FILE): one JSON object a line with the step,
// the controller state and, while a screen runs, that screen's fields.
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

  bool Open(const std::string& path, std::string* error);
  void Write(int step, const GameApp& app);

  static std::string Line(int step, const GameApp& app);

 private:
  FILE* file_ = nullptr;
};

// text (CP949) as a JSON string literal in UTF-8, quotes included.
std::string JsonString(const char* textCp949);
