/*
 * Runs one session from the parsed options to the exit status. RunLirae picks the game directory,
 * then either runs the story check and returns, or opens the trace, starts one of the two hosts,
 * moves into the game directory and calls WinMain through RunGame. The order matters: output paths
 * and the input script are dealt with while the starting directory is still current, and the host
 * is set before the game runs and taken away after it.
 */
#include "main/launcher.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/game_app.h"
#include "app/win_main.h"
#include "base/ascii.h"
#include "check/story_check.h"
#include "main/command_line.h"
#include "main/trace.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/input_script.h"
#include "platform/hosts/real_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
// Returned from main as an exit status it becomes 255, the low eight bits of -1.
constexpr int kNoWindow = -1;  // as when the window cannot be created

// A folder named "scene" in any letter case.
bool HoldsSceneFolder(const fs::path& dir) {
  // With an error code an unreadable directory gives an empty loop, so the answer is false rather
  // than an exception.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (EqualsIgnoringAsciiCase(entry.path().filename().string(), "scene") && entry.is_directory(error)) return true;
  }
  return false;
}

// --game wins, then a current directory that holds a scene folder, then the bundled game. That
// last one may be empty, which the directory test in RunLirae refuses.
std::string GameDirectory(const CommandLine& options, const char* bundledGameDir) {
  if (!options.gameDir.empty()) return options.gameDir;
  return HoldsSceneFolder(fs::current_path()) ? fs::current_path().string() : bundledGameDir;
}

// Output paths are given relative to where the player started the engine,
// not to the game directory the run moves into.
void MakeOutputPathsAbsolute(CommandLine* options) {
  auto absolute = [](std::string& path) {
    if (!path.empty()) path = fs::absolute(path).string();
  };
  absolute(options->tracePath);
  absolute(options->audioOutPath);
  for (Screenshot& shot : options->screenshots) absolute(shot.path);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "lirae: %s\n", message.c_str());
  return kUsageError;
}

std::unique_ptr<HeadlessHost> MakeHeadlessHost(const CommandLine& options, std::string* error) {
  HeadlessOptions headless;
  // The script is read now, while its path still counts from the starting directory; that is why
  // MakeOutputPathsAbsolute can leave it alone.
  if (!options.inputPath.empty() && !LoadInputScript(options.inputPath, &headless.events, error)) return nullptr;
  headless.screenshots = options.screenshots;
  headless.yesNoAnswer = options.answer;
  headless.audioOutPath = options.audioOutPath;
  auto host = std::make_unique<HeadlessHost>(std::move(headless));
  if (!host->Start(error)) return nullptr;
  return host;
}

int RunGame(const CommandLine& options, Trace* trace) {
  g_runControls.stepLimit = options.frames;
  // The callback keeps the bare pointer, so the trace must outlive the run; it is a local of
  // RunLirae.
  if (trace) g_runControls.afterStep = [trace](int step) { trace->Write(step, g_gameApp); };
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  // A failed start leaves the devices made so far: give them up while the
  // host is still there.
  g_gameApp.ReleaseDevices();
  return result;
}

}  // namespace

int RunLirae(int argc, char** argv, const char* bundledGameDir) {
  CommandLine options;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) return Fail(error);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string gameDir = GameDirectory(options, bundledGameDir);
  std::error_code fsError;
  if (!fs::is_directory(gameDir, fsError)) return Fail("game directory '" + gameDir + "' not found");
  if (options.check) {
    // The checker reads the game's files by their Windows names, as the game does.
    fs::current_path(gameDir, fsError);
    if (fsError) return Fail("cannot enter game directory '" + gameDir + "': " + fsError.message());
    return RunStoryCheck(StoryCheckOptions{options.graph}, std::cout);
  }
  MakeOutputPathsAbsolute(&options);

  Trace trace;
  if (!options.tracePath.empty() && !trace.Open(options.tracePath, &error)) return Fail(error);
  std::unique_ptr<HeadlessHost> headless;
  std::unique_ptr<RealHost> real;
  if (options.headless) {
    headless = MakeHeadlessHost(options, &error);
    if (!headless) return Fail(error);
  } else {
    real = std::make_unique<RealHost>(RealHostOptions{options.fps, options.scale, options.filter});
    if (!real->Start(&error)) {
      std::fprintf(stderr, "lirae: %s\n", error.c_str());
      return kNoWindow;
    }
  }

  fs::current_path(gameDir, fsError);
  if (fsError) return Fail("cannot enter game directory '" + gameDir + "': " + fsError.message());
  // The cast gives both branches the type Host*; the two pointer types have no common one by
  // themselves.
  SetCurrentHost(headless ? static_cast<Host*>(headless.get()) : real.get());
  const int result = RunGame(options, options.tracePath.empty() ? nullptr : &trace);
  if (headless) headless->Finish();
  // The hosts are destroyed on return, so the current host must not be left naming one.
  SetCurrentHost(nullptr);
  return result;
}
