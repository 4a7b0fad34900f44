/*
 * Turns the state of the app after a step into one JSON line and appends it to a file. Line builds
 * the text without touching any file, so it can be used without an open trace; Write adds the line
 * end and flushes. The first failed write closes the file and keeps its reason, and later calls
 * then return false at once.
 */
#include "main/trace.h"

#include <cerrno>
#include <cstring>

#include "app/game_app.h"
#include "base/game_numbers.h"
#include "base/shown_text.h"
#include "platform/hosts/headless_host.h"
#include "platform/services.h"

namespace {

// The comma comes first, so the line must already hold a field. The value goes in as it stands:
// text has to pass through JsonString before.
void AddField(std::string& line, const char* name, const std::string& value) {
  line += ",\"";
  line += name;
  line += "\":";
  line += value;
}

void AddField(std::string& line, const char* name, int value) { AddField(line, name, std::to_string(value)); }

void AddGameFields(std::string& line, const GameScreen& game) {
  AddField(line, "scene", JsonString(game.sceneName));
  AddField(line, "programCounter", game.programCounter);
  AddField(line, "commandCount", game.commandCount);
  AddField(line, "waiting", game.waiting);
  AddField(line, "initEnded", game.initEnded);
  AddField(line, "messageState", game.messageWindow.state);
  AddField(line, "selectionOpen", game.selectionWindow.closed ? 0 : 1);
  std::string variables = "[";
  for (size_t i = 0; i < sizeof game.variables / sizeof game.variables[0]; ++i) {
    if (i > 0) variables += ',';
    variables += std::to_string(game.variables[i]);
  }
  AddField(line, "variables", variables + "]");
}

}  // namespace

std::string JsonString(const char* textCp949) {
  // At most kFileNameBytes are read, so a name filling its array with no ending zero is not
  // overrun; longer text is cut there.
  const size_t length = strnlen(textCp949, kFileNameBytes);
  const std::string utf8 = Cp949ToUtf8(std::string_view(textCp949, length));
  std::string out = "\"";
  for (size_t at = 0; at < utf8.size(); ++at) {
    const char c = utf8[at];
    const size_t control = ControlBytesAt(utf8, at);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (control > 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ControlCodePoint(utf8, at));
      out += escaped;
      // The loop itself adds one more, so a control character of two bytes is passed over whole.
      at += control - 1;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::Open(const std::string& path, std::string* error) {
  path_ = path;
  // An existing file is emptied.
  file_ = std::fopen(path.c_str(), "w");
  if (file_) return true;
  *error = CannotWrite(path, std::strerror(errno));
  return false;
}

std::string Trace::Line(int step, const GameApp& app, bool sourceLine) {
  std::string line = "{\"step\":" + std::to_string(step);
  AddField(line, "state", app.state);
  if (app.state == GameApp::OpeningRun) AddField(line, "frame", app.opening.frame);
  if (app.state == GameApp::TitleRun) AddField(line, "hovered", app.title.hovered);
  if (app.state == GameApp::GameRun) AddGameFields(line, app.game);
  StoryLook look;
  // Left out when the story has no look to give, so readers must not expect it in each game step.
  if (sourceLine && app.state == GameApp::GameRun && app.story.Look(&look)) AddField(line, "line", look.sourceLine);
  AddField(line, "layer", JsonString(app.story.LayerScreen().c_str()));
  AddField(line, "rollback", app.story.LinesBack());
  return line + "}";
}

// Flushed at once, so the trace survives a run that is cut short.
bool Trace::Write(int step, const GameApp& app) {
  if (!file_) return false;
  errno = 0;
  // fputs may only fill the buffer; a full disk can show first at the flush, so both are tested.
  if (std::fputs((Line(step, app, sourceLines_) + "\n").c_str(), file_) >= 0 && std::fflush(file_) == 0) return true;
  // Worded before fclose, which may change errno.
  error_ = CannotWrite(path_, errno != 0 ? std::strerror(errno) : "write failed");
  std::fclose(file_);
  file_ = nullptr;
  return false;
}
