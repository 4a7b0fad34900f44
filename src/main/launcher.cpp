#include "main/launcher.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include "app/game_app.h"
#include "app/win_main.h"
#include "author/author_view.h"
#include "base/ascii.h"
#include "base/game_numbers.h"
#include "base/shown_path.h"
#include "check/story_check.h"
#include "main/command_line.h"
#include "main/output_files.h"
#include "main/scene_watch.h"
#include "main/trace.h"
#include "platform/hosts/headless_host.h"
#include "platform/hosts/input_script.h"
#include "platform/hosts/real_host.h"
#include "platform/hosts/stop_signals.h"
#include "platform/services.h"
#include "player/player_layer.h"
#include "script/scene_file.h"
#include "settings/game_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
constexpr int kLostOutput = 1;   // an output asked for was not written
constexpr int kNoWindow = -1;    // as when the window cannot be created
constexpr int kSignalled = 128;  // plus the signal, as the shell reports one

// The current directory is a game when it holds the first scene file, found
// as the game finds its files (any letter case); error set when it cannot
// be listed.
bool HoldsFirstScene(const fs::path& dir, std::error_code* error) {
  fs::directory_iterator listing(dir, *error);
  return !*error && ResolveGamePath(kFirstScene).has_value();
}

std::string CannotReadStartDirectory(const std::error_code& reason) {
  return "cannot read the current directory: " + reason.message();
}

// The directory the run started in, which may have been removed since.
bool StartDirectory(fs::path* dir, std::string* error) {
  std::error_code fsError;
  *dir = fs::current_path(fsError);
  if (!fsError) return true;
  *error = CannotReadStartDirectory(fsError);
  return false;
}

// *bundled tells that neither --game nor the current directory named the game.
bool GameDirectory(const CommandLine& options, const char* bundledGameDir, std::string* gameDir, bool* bundled,
                   std::string* error) {
  *bundled = false;
  if (!options.gameDir.empty()) {
    *gameDir = options.gameDir;
    return true;
  }
  fs::path start;
  if (!StartDirectory(&start, error)) return false;
  std::error_code listError;
  const bool isGame = HoldsFirstScene(start, &listError);
  if (listError) {
    *error = CannotReadStartDirectory(listError);
    return false;
  }
  *bundled = !isGame;
  *gameDir = isGame ? start.string() : bundledGameDir;
  return true;
}

// Output paths are given relative to where the player started the engine,
// not to the game directory the run moves into.
bool MakeOutputPathsAbsolute(CommandLine* options, std::string* error) {
  std::vector<std::string*> paths = {&options->tracePath, &options->audioOutPath, &options->dataDir};
  for (Screenshot& shot : options->screenshots) paths.push_back(&shot.path);
  for (std::string* path : paths) {
    if (path->empty() || fs::path(*path).is_absolute()) continue;
    fs::path start;
    if (!StartDirectory(&start, error)) return false;
    *path = (start / *path).string();
  }
  return true;
}

int LostOutput(const std::string& message) {
  std::fprintf(stderr, "lirae: %s\n", message.c_str());
  return kLostOutput;
}

// The game folder's own name, also when it was given as "." or with a
// trailing slash.
std::string GameFolderName(const std::string& gameDir) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(gameDir, error);
  return (error ? fs::path(gameDir) : canonical).filename().string();
}

// A stop signal ends the run with this status, also when it cut short a
// wait at start-up (the open of a FIFO nobody writes to) and so made it fail.
int SignalledStatus() { return kSignalled + StopSignal(); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "lirae: %s\n", message.c_str());
  return kUsageError;
}

// The input is read before any output is opened; the status of a failure
// is in status.
std::unique_ptr<HeadlessHost> MakeHeadlessHost(const CommandLine& options, std::string* error, int* status) {
  HeadlessOptions headless;
  *status = kUsageError;
  if (!options.inputPath.empty() && !LoadInputScript(options.inputPath, &headless.events, error)) return nullptr;
  headless.screenshots = options.screenshots;
  headless.yesNoAnswer = options.answer;
  headless.audioOutPath = options.audioOutPath;
  auto host = std::make_unique<HeadlessHost>(std::move(headless));
  *status = kLostOutput;
  if (!host->Start(error)) return nullptr;
  return host;
}

bool IsWholeNumber(const std::string& text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The Windows name of the scene --start names: a number is the game's own
// scene file, a name without a folder lies in the scene folder.
std::string StartSceneName(const std::string& written) {
  if (IsWholeNumber(written)) return SceneFileName(std::stoi(written));
  std::string name = written;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name.find('\\') == std::string::npos ? "scene\\" + name : name;
}

// "SCENE:LINE" splits at its last colon when a whole number follows.
StartPoint StartPointOf(const CommandLine& options) {
  std::string scene = options.startScene;
  int line = 0;
  const size_t colon = scene.rfind(':');
  if (colon != std::string::npos && IsWholeNumber(scene.substr(colon + 1))) {
    line = std::stoi(scene.substr(colon + 1));
    scene.erase(colon);
  }
  return StartPoint{StartSceneName(scene), line, options.startValues};
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + SlashedName(word);
  return text;
}

// One line: where the warp arrived, the way it took and what it shows.
std::string ArrivalLine(const StartPoint& start, const WarpArrival& arrival) {
  std::string line = "--start: " + ShownPath(start.scene) + ":" + std::to_string(arrival.sourceLine);
  if (!arrival.routeFound) {
    line += ", which no way from " + SlashedName(kFirstScene) + " reaches: nothing of the scenes before is shown";
  } else if (arrival.route.empty()) {
    line += ", the first scene";
  } else {
    line += " through " + Joined(arrival.route);
  }
  line += "; background " + (arrival.background.empty() ? std::string("none") : arrival.background);
  line += ", song " + (arrival.song < 0 ? std::string("none") : std::to_string(arrival.song));
  line += ", " + std::to_string(arrival.characters) + (arrival.characters == 1 ? " character" : " characters");
  if (arrival.blockSkipped) line += "; the line lies in a block these variables skip";
  return line;
}

// The warp asked for, checked against the game directory (the current one).
bool SetStartPoint(const CommandLine& options, const std::string& gameDir, std::string* error) {
  if (options.startScene.empty()) return true;
  const StartPoint start = StartPointOf(options);
  std::string refusal;
  if (!ResolveGamePath(start.scene, &refusal)) {
    *error = refusal.empty() ? "--start: scene file '" + start.scene + "' not found in game directory '" + gameDir + "'"
                             : "--start: " + SlashedName(start.scene) + ": " + refusal;
    return false;
  }
  const WarpArrival arrival = g_gameApp.story.WarpTo(start);
  if (!arrival.arrived) {
    *error = "--start: " + ShownPath(start.scene) + ": " + arrival.problem;
    return false;
  }
  std::fprintf(stderr, "lirae: %s\n", ArrivalLine(start, arrival).c_str());
  return true;
}

// After each step: the trace's line, then the run ends after this step when
// an output was lost or a stop signal came.
class StepWatch : public StoryLayer {
 public:
  StepWatch(Trace* trace, const HeadlessHost* headless) : trace_(trace), headless_(headless) {}

  void AfterStep(int step) override {
    if (trace_ && !traceLost && !trace_->Write(step, g_gameApp)) {
      std::fprintf(stderr, "lirae: %s\n", trace_->Error().c_str());
      traceLost = true;
    }
    if (traceLost || (headless_ && headless_->OutputLost()) || StopSignal() != 0) g_runControls.stepLimit = step;
  }

  bool traceLost = false;

 private:
  Trace* trace_;
  const HeadlessHost* headless_;
};

// The layers over the story, attached for the run: the player's, the
// step watch, and an author's live reload and view when asked for.
int RunGame(const CommandLine& options, PlayerLayer& player, StepWatch& watch) {
  g_runControls.stepLimit = options.frames;
  SceneWatch sceneWatch(g_gameApp.story, options.headless ? WatchClock::Steps : WatchClock::Wall);
  AuthorView authorView(g_gameApp.story);
  std::vector<StoryLayer*> layers = {&player, &watch};
  if (options.watch) layers.push_back(&sceneWatch);
  if (options.debug) layers.push_back(&authorView);
  for (StoryLayer* layer : layers) g_gameApp.story.Attach(*layer);
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  // A failed start leaves the devices made so far: give them up while the
  // host is still there.
  g_gameApp.ReleaseDevices();
  for (StoryLayer* layer : layers) g_gameApp.story.Detach(*layer);
  return result;
}

// The game to play or check, and how it was found.
struct GameFolder {
  std::string dir;
  bool bundled = false;  // neither --game nor the current directory named it
  std::string name;      // the folder's own name, read before the run moves into it
};

bool FindGame(const CommandLine& options, const char* bundledGameDir, GameFolder* game, std::string* error) {
  if (!GameDirectory(options, bundledGameDir, &game->dir, &game->bundled, error)) return false;
  if (game->dir.empty()) {
    *error = "no game: the current directory has no scene/scn001.txt and no bundled game is installed (try --game DIR)";
    return false;
  }
  std::error_code fsError;
  if (!fs::is_directory(game->dir, fsError)) {
    *error = "game directory '" + game->dir + "' not found";
    return false;
  }
  game->name = GameFolderName(game->dir);
  return true;
}

// The game reads its files by their Windows names, relative to its folder.
bool EnterGameFolder(const GameFolder& game, std::string* error) {
  std::error_code fsError;
  fs::current_path(game.dir, fsError);
  if (!fsError) return true;
  *error = "cannot enter game directory '" + game.dir + "': " + fsError.message();
  return false;
}

// The game folder as a compiler would name a file in it from where the run
// started: "" there, else the relative path.
std::string FolderPrefix(const std::string& gameDir) {
  std::error_code error;
  const fs::path start = fs::current_path(error);
  const fs::path folder = fs::weakly_canonical(fs::absolute(gameDir, error), error);
  if (error) return gameDir + "/";
  const fs::path relative = folder.lexically_relative(fs::weakly_canonical(start, error));
  if (relative.empty() || relative == ".") return "";
  return relative.string() + "/";
}

int CheckGame(const CommandLine& options, const GameFolder& game, const char* bundledGameDir) {
  std::string error;
  std::error_code sameError;
  const bool bundledGame =
      bundledGameDir != nullptr && *bundledGameDir != '\0' && fs::equivalent(game.dir, bundledGameDir, sameError);
  if (!EnterGameFolder(game, &error)) return Fail(error);
  if (game.bundled) {
    std::fprintf(stderr, "lirae: no --game given and no scene/scn001.txt here: checking the bundled game in %s\n",
                 game.dir.c_str());
  }
  return FinishStandardOutput(RunStoryCheck(StoryCheckOptions{options.graph, game.dir, bundledGame}, std::cout));
}

// The host the run plays on: one of the two is made.
struct RunHost {
  std::unique_ptr<HeadlessHost> headless;
  std::unique_ptr<RealHost> real;

  Host* Current() const { return headless ? static_cast<Host*>(headless.get()) : real.get(); }
};

// 0 when the host is up; else the run's status, its reason printed.
int StartHost(const CommandLine& options, RunHost* host) {
  std::string error;
  if (options.headless) {
    CatchStopSignals();
    int status = 0;
    host->headless = MakeHeadlessHost(options, &error, &status);
    if (host->headless) return 0;
    if (StopSignal() != 0) return SignalledStatus();
    std::fprintf(stderr, "lirae: %s\n", error.c_str());
    return status;
  }
  host->real = std::make_unique<RealHost>(RealHostOptions{options.fps, options.scale, options.filter});
  if (!host->real->Start(&error)) {
    std::fprintf(stderr, "lirae: %s (try --headless)\n", error.c_str());
    return kNoWindow;
  }
  CatchStopSignals();  // after the window library's own, which it passes the signal on to
  return 0;
}

// An author's run tries the story out: it leaves the player's saves alone.
std::string AuthorOption(const CommandLine& options) {
  if (!options.startScene.empty()) return "--start";  // --set comes with it
  return options.watch ? "--watch" : "";
}

void LoadSettings() {
  std::vector<SettingsProblem> problems;
  g_gameSettings = LoadGameSettings(&problems);
  for (const SettingsProblem& problem : problems) std::fprintf(stderr, "lirae: %s\n", problem.Printed().c_str());
}

// game.ini's title; empty when the built-in one is used.
std::string GameTitle() {
  const std::string& title = g_gameSettings.windowTitle;
  return title == BuiltInSettings().windowTitle ? "" : title;
}

// Plays the game on the host, in the game's folder; the run's status.
int Play(const CommandLine& options, const GameFolder& game, RunHost& host, Trace& trace) {
  SetCurrentHost(host.Current());
  std::vector<std::string> notes;
  const PlayerFilesAsked asked{options.headless, options.dataDir, AuthorOption(options)};
  PlayerPaths paths = ResolvePlayerPaths(asked, GameIdentity{game.name, GameTitle()}, &notes);
  for (const std::string& note : notes) std::fprintf(stderr, "lirae: %s\n", note.c_str());
  PlayerLayer player(g_gameApp.story, std::move(paths));
  player.SetGameName(game.name);
  StepWatch watch(options.tracePath.empty() ? nullptr : &trace, host.headless.get());
  const int result = RunGame(options, player, watch);
  const bool complete = (!host.headless || host.headless->Finish()) && !watch.traceLost;
  SetCurrentHost(nullptr);
  if (StopSignal() != 0) return SignalledStatus();
  return complete ? result : kLostOutput;
}

}  // namespace

int RunLirae(int argc, char** argv, const char* bundledGameDir) {
  CommandLine options;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) return Fail(error);
  if (options.help || options.version) {
    std::fputs(options.help ? kHelp : kVersion, stdout);
    return FinishStandardOutput(0);
  }
  GameFolder game;
  if (!FindGame(options, bundledGameDir, &game, &error)) return Fail(error);
  g_shownGameFolder = FolderPrefix(game.dir);
  if (options.check) return CheckGame(options, game, bundledGameDir);
  const std::string clash = OutputClash(options);
  if (!clash.empty()) return Fail(clash);
  if (!MakeOutputPathsAbsolute(&options, &error)) return Fail(error);
  RunHost host;
  if (const int status = StartHost(options, &host); status != 0) return status;
  Trace trace;
  if (!options.tracePath.empty() && !trace.Open(options.tracePath, &error)) {
    return StopSignal() != 0 ? SignalledStatus() : LostOutput(error);
  }
  if (options.debug) trace.AddSourceLines();
  if (!EnterGameFolder(game, &error) || !SetStartPoint(options, game.dir, &error)) return Fail(error);
  LoadSettings();
  return Play(options, game, host, trace);
}
