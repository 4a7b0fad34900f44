// Feeds arbitrary bytes as a scene file to the scan, checks what it says of
// the file against its own rules, and against the records the game screen's
// loader makes of the same file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/cp949_rule.h"
#include "script/game_screen.h"
#include "script/scene_parser.h"
#include "script/scene_scan.h"
#include "support/null_host.h"

namespace {

constexpr const char* kScene = "scene\\scn001.txt";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trimmed, but a cut may leave a blank at the end.
bool IsTrimmed(std::string_view text) {
  if (text.empty()) return true;
  const bool cut = text.size() + 1 >= kSceneDescriptionBytes;
  return !IsBlank(text.front()) && (cut || !IsBlank(text.back()));
}

void CheckScan(const SceneScan& scan) {
  if (!scan.opened || scan.headerFound != (scan.headerLine > 0)) __builtin_trap();
  const std::string& description = scan.description;
  if (description.size() > kSceneDescriptionBytes || !IsTrimmed(description)) __builtin_trap();
  if (Cp949CutLength(description, kSceneDescriptionBytes) != description.size()) __builtin_trap();
  if (!scan.headerFound && !description.empty()) __builtin_trap();
  if (SceneDescription(kScene) != description) __builtin_trap();
  int previous = 1;
  for (const SceneCommandLine& line : scan.commands) {
    const std::string& text = line.text;
    if (line.sourceLine < previous || text.size() > 511 || text.find('\n') != std::string::npos) __builtin_trap();
    if (!text.empty() && text.back() == '\r') __builtin_trap();
    if (!IsCommandLine(text.c_str()) || CommandKindOf(FirstWord(text.c_str())) == 0) __builtin_trap();
    previous = line.sourceLine;
  }
}

// The loader makes one record of each command line the scan gives, from
// the same file line, unless it refuses the scene.
void CompareWithLoader(const SceneScan& scan) {
  // Answers every box at once and says nothing, so the run stays fast.
  static NullHost host;
  SetCurrentHost(&host);
  {
    GameScreen game;
    const bool loaded = game.LoadScene(kScene);
    if (loaded && !scan.headerFound) __builtin_trap();
    if (loaded && static_cast<size_t>(game.commandCount) != scan.commands.size()) __builtin_trap();
    for (int i = 0; loaded && i < game.commandCount; ++i) {
      if (game.commands[i]->sourceLine != scan.commands[i].sourceLine) __builtin_trap();
    }
  }
  SetCurrentHost(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file is written into a folder of its own, which is the current
  // directory only while it is read.
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/lirae-fuzz-scan-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "scene");
    return std::filesystem::path(pattern);
  }();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  if (std::FILE* file = std::fopen("scene/scn001.txt", "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const SceneScan scan = ScanScene(kScene);
  CheckScan(scan);
  CompareWithLoader(scan);
  std::filesystem::current_path(previous);
  return 0;
}
