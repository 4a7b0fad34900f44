// Loading a scene file into the game screen's command list.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "base/shown_path.h"
#include "script/game_screen.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"
#include "script/scene_scan.h"
#include "script/script_texts.h"
#include "visual/text_field.h"

// Reads the file twice: once to count the command lines and size the array, once to fill it. The
// old scene is freed first, so a failure leaves no commands; the old characters, however, go only
// when the load succeeds.
bool GameScreen::LoadScene(const char* path) {
  FreeScene();
  CopyToTextField(sceneName, sizeof sceneName, path);
  SceneScanner scanner;
  if (!scanner.Open(path)) {
    if (!scanner.Refusal().empty())
      std::fprintf(stderr, "lirae: %s: %s\n", ShownPath(path).c_str(), scanner.Refusal().c_str());
    ShowError(kOpenFailedText, kLoadErrorCaption);
    return false;
  }
  size_t lineCount = 0;
  while (scanner.Next()) {
    if (scanner.Line().commandLine) ++lineCount;
  }
  if (!scanner.HeaderFound()) {
    ShowError(kNoHeaderText, kLoadErrorCaption);
    return false;
  }
  // Too many lines leave commands null and so share the error of a failed allocation. A count of 0
  // still gives a non-null array, so a scene with a header but no commands loads.
  if (lineCount <= kMaxSceneCommands) commands = new (std::nothrow) ScriptCommand*[lineCount]();
  if (commands == nullptr) {
    ShowError(kNoMemoryText, kLoadErrorCaption);
    return false;
  }
  commandCapacity = static_cast<int>(lineCount);
  scanner.Rewind();
  while (scanner.Next()) {
    // commandCount is also the index ParseCommand writes to. A skipped line adds 0, so the list
    // has no gaps.
    if (scanner.Line().command) commandCount += ParseCommand(scanner.Line().text, scanner.Line().number);
  }
  DestroyCharacters();
  ++scenesLoaded;
  return true;
}

void GameScreen::FreeScene() {
  for (int i = 0; i < commandCount; ++i) delete commands[i];
  delete[] commands;
  commands = nullptr;
  commandCount = 0;
  commandCapacity = 0;
  programCounter = 0;
  commandRun = -1;
}

int GameScreen::ParseCommand(const char* line, int sourceLine) {
  // The file may have grown between the counting and the reading pass.
  if (commandCount >= commandCapacity) return 0;
  // The index fits 16 bits: at most 65536 slots are allocated, so the highest is 65535.
  std::unique_ptr<ScriptCommand> record = ParseSceneLine(line, static_cast<uint16_t>(commandCount), sourceLine);
  if (!record) {
    // A null record means an unknown word or no memory; only a known word is worth the message.
    if (CommandKindOf(FirstWord(line)) != 0)
      std::fprintf(stderr, "lirae: %s:%d: out of memory; command skipped\n", ShownPath(sceneName).c_str(), sourceLine);
    return 0;
  }
  // The array owns the record from here on, and FreeScene deletes it.
  commands[commandCount] = record.release();
  return 1;
}

bool GameScreen::ReloadScene(int resumeAt) {
  // A copy, because LoadScene writes its argument into sceneName and would otherwise copy that
  // buffer onto itself.
  const std::string path = sceneName;
  Character* kept[5];
  std::copy(std::begin(characters), std::end(characters), std::begin(kept));
  // Taken out of the slots so that LoadScene does not delete them. They are put back below whether
  // or not the load succeeded.
  if (resumeAt > 0) std::fill(std::begin(characters), std::end(characters), nullptr);
  const bool loaded = LoadScene(path.c_str());
  if (resumeAt > 0) {
    DestroyCharacters();
    std::copy(std::begin(kept), std::end(kept), std::begin(characters));
  }
  messageWindow.state = Idle;
  selectionWindow.closed = 1;
  for (Character* character : characters) {
    if (character != nullptr) character->talking = 0;
  }
  waiting = 0;
  if (!loaded) return false;
  // The edited file may be shorter: resuming at 20 in a scene of 12 commands gives 12, and the
  // next update finishes the scene.
  programCounter = std::min(resumeAt, commandCount);
  if (programCounter > 0) return true;
  // Reached from the top only, which includes a file that now has no commands.
  conditionFlag = 0;
  std::copy(std::begin(sceneVariables), std::end(sceneVariables), variables);
  return true;
}

int GameScreen::ReloadPictures() {
  if (device == nullptr) return 0;
  if (backgroundName[0] != '\0') background.Load(*device, backgroundName);
  // Counts the characters asked to load, whatever came of each load.
  int reloaded = 0;
  for (Character* character : characters) {
    if (character == nullptr) continue;
    character->Load(*device);
    ++reloaded;
  }
  return reloaded;
}
