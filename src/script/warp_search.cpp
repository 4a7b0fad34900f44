#include "script/warp_search.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/game_numbers.h"
#include "base/shown_text.h"
#include "script/game_screen.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"
#include "script/scene_scan.h"
#include "script/snapshots.h"
#include "visual/character.h"
#include "visual/text_field.h"

namespace {

// A story whose paths branch without end is searched this far, then given up.
constexpr int kCommandBudget = 4'000'000;
constexpr int kLoadBudget = 20'000;

// Why the game would not load the scene, or "" when it would (checked
// first: a failed load shows a box).
std::string Unloadable(const std::string& name) {
  // A save keeps the scene's name on a line of its own, in the game's
  // field of a file name: a longer name or a line end could not load back.
  if (name.size() >= kFileNameBytes) return "its name is longer than " + std::to_string(kFileNameBytes - 1) + " bytes";
  if (std::any_of(name.begin(), name.end(), [](char c) { return IsControlByte(static_cast<unsigned char>(c)); })) {
    return "its name holds a control byte";
  }
  const SceneScan scan = ScanScene(name.c_str());
  if (!scan.opened) return scan.refusal.empty() ? "it cannot be opened" : scan.refusal;
  if (!scan.headerFound) return "no line begins with " + std::string(kSceneHeaderWord);
  if (scan.commands.size() > kMaxSceneCommands)
    return "more than " + std::to_string(kMaxSceneCommands) + " command lines";
  return "";
}

struct RouteScene {
  std::string scene;
  std::vector<std::pair<int, int>> choices;  // source line, choice taken
};

// One way through the story so far, stopped at a scene's command.
struct Path {
  std::string scene;
  int next = 0;
  int variables[kVariableCount] = {};
  int conditionFlag = 0;
  int initEnded = 0;
  std::string background;
  int song = -1;
  std::vector<RouteScene> route;
};

class WarpSearch {
 public:
  explicit WarpSearch(std::string target) : target_(std::move(target)) { probe_.quiet = true; }

  // The first path, depth first with the first choices first, that reaches
  // the target scene's top.
  std::optional<Path> Find() {
    Path first;
    first.scene = kFirstScene;
    first.route.push_back({kFirstScene, {}});
    stack_.push_back(std::move(first));
    while (!stack_.empty()) {
      Path path = std::move(stack_.back());
      stack_.pop_back();
      if (Play(path)) return path;
    }
    return std::nullopt;
  }

 private:
  bool Enter(const Path& path) {
    if (++loads_ > kLoadBudget || !Unloadable(path.scene).empty() || !probe_.LoadScene(path.scene.c_str())) {
      return false;
    }
    std::copy(std::begin(path.variables), std::end(path.variables), probe_.variables);
    probe_.conditionFlag = path.conditionFlag;
    probe_.initEnded = path.initEnded;
    CopyToTextField(probe_.backgroundName, sizeof probe_.backgroundName, path.background.c_str());
    probe_.programCounter = path.next;
    return true;
  }

  void Keep(Path& path) const {
    std::copy(std::begin(probe_.variables), std::end(probe_.variables), path.variables);
    path.conditionFlag = probe_.conditionFlag;
    path.initEnded = probe_.initEnded;
    path.background = probe_.backgroundName;
    path.next = probe_.programCounter;
  }

  // A place already reached by another path leads nowhere new.
  bool SeenBefore(const Path& path) {
    std::string key = path.scene + ' ' + std::to_string(path.next) + ' ' + std::to_string(path.conditionFlag);
    for (const int value : path.variables) key += ' ' + std::to_string(value);
    return !seen_.insert(std::move(key)).second;
  }

  // Plays the path on: true when it reaches the target; false at an end,
  // or at a choice, whose branches wait on the stack.
  bool Play(Path& path) {
    if (!Enter(path)) return false;
    while (++commands_ <= kCommandBudget) {
      if (probe_.programCounter >= probe_.commandCount) {
        if (!NextScene(path)) return false;
        if (EqualsIgnoringAsciiCase(path.scene, target_)) return true;
        if (SeenBefore(path) || !Enter(path)) return false;
        continue;
      }
      const ScriptCommand& command = *probe_.commands[probe_.programCounter];
      if (command.kind == Selection) {
        Branch(path, static_cast<const SelectionCommand&>(command));
        return false;
      }
      if (command.kind == MidPlay) path.song = static_cast<const MidPlayCommand&>(command).song;
      if (command.kind != Say) probe_.ExecuteCommand();
      ++probe_.programCounter;
    }
    return false;
  }

  bool NextScene(Path& path) {
    const int next = probe_.variables[kNextSceneVariable];
    if (next <= 0) return false;
    Keep(path);
    path.scene = SceneFileName(next);
    path.next = 0;
    path.variables[kNextSceneVariable] = 0;
    path.route.push_back({path.scene, {}});
    return true;
  }

  void Branch(Path& path, const SelectionCommand& command) {
    if (command.count != 2 && command.count != 3) return;
    Keep(path);
    if (SeenBefore(path)) return;
    for (int choice = command.count - 1; choice >= 0; --choice) {
      Path branch = path;
      branch.variables[kChoiceVariable] = choice;
      ++branch.next;
      branch.route.back().choices.emplace_back(command.sourceLine, choice);
      stack_.push_back(std::move(branch));
    }
  }

  std::string target_;
  GameScreen probe_;
  std::vector<Path> stack_;
  std::set<std::string> seen_;
  int commands_ = 0;
  int loads_ = 0;
};

std::string Described(const RouteScene& scene) {
  std::string text = scene.scene;
  for (size_t i = 0; i < scene.choices.size(); ++i) {
    text += i == 0 ? " (" : ", ";
    text += "line " + std::to_string(scene.choices[i].first) + ": choice " + std::to_string(scene.choices[i].second);
  }
  return scene.choices.empty() ? text : text + ")";
}

// The first command at or after the line; -1 when there is none.
int CommandAtLine(const GameScreen& game, int line) {
  for (int i = 0; i < game.commandCount; ++i) {
    if (game.commands[i]->sourceLine >= line) return i;
  }
  return -1;
}

// The scene's commands run from its top up to (not including) index.
int RunUpTo(GameScreen& game, int index, int song) {
  while (game.programCounter < index) {
    const ScriptCommand& command = *game.commands[game.programCounter];
    if (command.kind == Selection) {
      int& choice = game.variables[kChoiceVariable];
      if (choice < 0 || choice >= static_cast<const SelectionCommand&>(command).count) choice = 0;
    } else if (command.kind == MidPlay) {
      song = static_cast<const MidPlayCommand&>(command).song;
    } else if (command.kind != Say) {
      game.ExecuteCommand();
    }
    ++game.programCounter;
  }
  return song;
}

WarpArrival Arrive(const StartPoint& start, const Path& path, WarpPlace* warp) {
  WarpArrival arrival;
  GameScreen game;
  game.quiet = true;
  const std::string unloadable = Unloadable(start.scene);
  if (!unloadable.empty() || !game.LoadScene(start.scene.c_str())) {
    arrival.problem = "the game cannot load it" + (unloadable.empty() ? "" : ": " + unloadable);
    return arrival;
  }
  const int index = start.line > 0 ? CommandAtLine(game, start.line) : 0;
  if (index < 0 || index >= game.commandCount) {
    arrival.problem =
        start.line > 0 ? "it has no command at or after line " + std::to_string(start.line) : "it has no commands";
    return arrival;
  }
  game.initEnded = path.initEnded;
  CopyToTextField(game.backgroundName, sizeof game.backgroundName, path.background.c_str());
  for (const auto& [variable, value] : start.values) {
    if (variable >= 0 && variable < kVariableCount) game.variables[variable] = value;
  }
  std::copy(std::begin(game.variables), std::end(game.variables), warp->sceneVariables.begin());
  const int song = RunUpTo(game, index, path.song);
  arrival.arrived = true;
  arrival.sourceLine = game.commands[index]->sourceLine;
  arrival.blockSkipped = game.programCounter > index;
  warp->place = SnapshotAt(game, index, song);
  const GameSnapshot* place = &warp->place;
  arrival.background = place->backgroundName;
  arrival.song = song;
  arrival.characters = static_cast<int>(std::count_if(std::begin(place->characters), std::end(place->characters),
                                                      [](const CharacterSnapshot& c) { return c.present; }));
  return arrival;
}

}  // namespace

WarpArrival SearchWarp(const StartPoint& start, WarpPlace* place) {
  // The search makes characters; the game's own sequence of eyes goes on
  // as if it had not.
  const unsigned randState = ClassicRandState();
  std::optional<Path> path;
  bool found = true;
  if (!EqualsIgnoringAsciiCase(start.scene, kFirstScene)) {
    path = WarpSearch(start.scene).Find();
    found = path.has_value();
  }
  if (!path) {
    // Nothing known of the scenes before: the set-up counts as ended.
    path.emplace();
    path->initEnded = EqualsIgnoringAsciiCase(start.scene, kFirstScene) ? 0 : 1;
  }
  WarpArrival arrival = Arrive(start, *path, place);
  arrival.routeFound = found;
  if (found && path->route.size() > 1) {
    path->route.pop_back();  // the target itself
    for (const RouteScene& scene : path->route) arrival.route.push_back(Described(scene));
  }
  ClassicSrand(randState);
  return arrival;
}
