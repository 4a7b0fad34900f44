// Feeds arbitrary bytes to the scene line parser, line by line, and then
// as a whole scene file that the game screen loads and runs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "script/game_screen.h"
#include "script/scene_parser.h"
#include "shell/globals.h"
#include "shell/key_state.h"
#include "support/null_host.h"

namespace {

struct Checker : LineObserver {
  void Note(const LineNote& note) override {
    if (note.argument < 0 || note.argument > 6) __builtin_trap();
  }
};

void CheckRecord(const ScriptCommand& command) {
  if (command.kind < 1 || command.kind > 20) __builtin_trap();
  if (command.kind == Say) {
    const auto& say = static_cast<const SayCommand&>(command);
    if (say.length != say.text.size() || say.length > 511) __builtin_trap();
  }
}

// Every line, once as the loader cuts it (511 bytes) and once whole.
void ParseLines(const std::string& text) {
  Checker checker;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string whole = text.substr(start, end - start);
    for (const std::string& line : {whole, whole.substr(0, 511)}) {
      if (auto command = ParseSceneLine(line.c_str(), 0, 1, &checker)) CheckRecord(*command);
    }
    start = end;
  }
}

// The scene is written into a folder of its own, which is the current
// directory only while the game screen reads it.
void RunScene(const std::string& text) {
  // Answers every box at once and says nothing, so the run stays fast.
  static NullHost host;
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/lirae-fuzz-scene-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "scene");
    return std::filesystem::path(pattern);
  }();
  SetCurrentHost(&host);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  if (std::FILE* file = std::fopen("scene/scn001.txt", "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  {
    GameScreen game;
    g_mouseX = 100;  // over the first choice box
    g_mouseY = 120;
    if (game.LoadScene("scene\\scn001.txt")) {
      for (int frame = 0; frame < 2000; ++frame) {
        g_keyState.pressed[VK_RETURN] = 1;
        g_keyState.held[VK_LBUTTON] = static_cast<uint8_t>(frame & 1 ? 0x80 : 0);
        if (game.Update() == ScreenStep::Leave) break;
        if (game.programCounter < 0 || game.programCounter > game.commandCount) __builtin_trap();
      }
    }
  }
  g_keyState.Clear();
  std::filesystem::current_path(previous);
  SetCurrentHost(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParseLines(text);
  RunScene(text);
  return 0;
}
