#include "check/story_check.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "base/ascii.h"
#include "check/check_report.h"
#include "check/checked_scene.h"
#include "check/game_folder_check.h"
#include "check/scene_check.h"
#include "check/scene_flow.h"
#include "check/story_graph.h"
#include "platform/services.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"
#include "settings/game_settings.h"

namespace {

constexpr int32_t kFirstScene = 1;
constexpr int32_t kBackToTitle = -1;

// A node is named after its file, without folder and ".txt".
std::string NodeName(const std::string& path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is kept
  // whole. "scene/scn001.txt" becomes "scn001".
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  if (name.size() > 4) name.resize(name.size() - 4);
  return name;
}

bool IsSceneFileName(const std::string& name) {
  // Seven is the length of "scn" plus ".txt": a shorter name could let the two parts overlap or
  // make size() - 4 wrap.
  return name.size() >= 7 && EqualsIgnoringAsciiCase(std::string_view(name).substr(0, 3), "scn") &&
         EqualsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".txt");
}

// The files of the scene folder (any letter case) named scn*.txt.
std::vector<std::string> ListedSceneFiles() {
  std::vector<std::string> files;
  const std::optional<std::string> folder = ResolveGamePath("scene");
  if (!folder) return files;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
    const std::string name = entry.path().filename().string();
    if (IsSceneFileName(name) && entry.is_regular_file(error)) files.push_back(*folder + "/" + name);
  }
  // Directory order is unspecified; sorting keeps the order of checking the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// targets[i] belongs to endings[i]. Both stay empty when the file cannot be opened or has no
// header.
struct SceneNode {
  CheckedScene scene;
  std::vector<SceneEnding> endings;
  std::vector<std::string> targets;  // the file of each ending; empty for the title or a missing file
};

class StoryCheck {
 public:
  int Run(const StoryCheckOptions& options, std::ostream& out) {
    const std::optional<std::string> first = ResolveGamePath(SceneFileName(kFirstScene));
    if (!first) {
      report_.Error(
          "scene/scn001.txt", 1,
          "the first scene file " + Quoted(SceneFileName(kFirstScene)) + " is missing; the game cannot start");
    }
    std::deque<std::string> pending;
    if (first) pending.push_back(*first);
    for (const std::string& file : ListedSceneFiles()) pending.push_back(file);
    while (!pending.empty()) {
      const std::string file = pending.front();
      pending.pop_front();
      if (scenes_.count(file) == 0) CheckScene(file, pending);
    }
    FollowAll(first);
    ReportFolder(first, options.bundledGame);
    if (first && allFollowed_) ReportUnreachable(*first);
    if (allFollowed_) ReportLoops();
    // The game's settings file: each bad entry keeps a built-in value.
    std::vector<SettingsProblem> settingsProblems;
    LoadGameSettings(&settingsProblems);
    for (const SettingsProblem& problem : settingsProblems) report_.Warning(problem.file, problem.line, problem.text);
    if (options.graph) {
      PrintStoryGraph(Map(), out);
    } else {
      report_.Print(out, static_cast<int>(scenes_.size()), options.gameDir);
    }
    return report_.Count(FindingLevel::Error) > 0 ? 1 : 0;
  }

 private:
  // Reads and checks a scene's lines and blocks; where it may lead whatever
  // came before it names the files still to read.
  void CheckScene(const std::string& file, std::deque<std::string>& pending) {
    SceneNode& node = scenes_[file];
    node.scene = CheckSceneFile(file, bitmaps_, report_);
    if (!node.scene.opened) return;
    CheckBlocks(node.scene, report_);
    if (node.scene.bareReturns) allFollowed_ = false;
    if (!IsFollowable(node.scene)) return;
    CheckReport unsaid;
    for (const SceneEnding& ending : FollowScene(node.scene, unsaid).endings) {
      const std::string target = TargetFile(ending.next);
      if (!target.empty()) pending.push_back(target);
    }
  }

  // What each scene reached from the first may begin with: a new game's
  // zeros in the first, then what the ways into a scene leave. A scene
  // entered with values that keep growing is taken to begin with anything.
  std::map<std::string, VariableValues> Entries(const std::string& first) const {
    constexpr int kJoinRounds = 8;
    VariableValues zeros;
    zeros.fill(Values::Just(0));
    std::map<std::string, VariableValues> entries{{first, zeros}};
    std::map<std::string, int> rounds;
    std::deque<std::string> queue{first};
    while (!queue.empty()) {
      const auto node = scenes_.find(queue.front());
      queue.pop_front();
      if (node == scenes_.end() || !IsFollowable(node->second.scene)) continue;
      CheckReport unsaid;
      const SceneFlow flow = FollowScene(node->second.scene, unsaid, entries.at(node->first));
      for (const SceneEnding& ending : flow.endings) {
        const std::string target = TargetFile(ending.next);
        if (target.empty()) continue;
        VariableValues entry = ending.after;
        entry[kNextSceneVariable] = Values::Just(0);
        const auto known = entries.find(target);
        if (known != entries.end()) {
          entry = Joined(known->second, entry);
          if (entry == known->second) continue;
          if (++rounds[target] > kJoinRounds) entry = UnknownEntry();
          known->second = entry;
        } else {
          entries.emplace(target, entry);
        }
        queue.push_back(target);
      }
    }
    return entries;
  }

  // A scene the game cannot load, already reported, still names the scenes
  // it was meant to lead to: they are not called unseen for its sake.
  void FollowUnloadable(SceneNode& node) {
    if (node.scene.bareReturns || node.scene.commands.empty()) return;
    CheckReport unsaid;
    node.endings = FollowScene(node.scene, unsaid).endings;
    for (const SceneEnding& ending : node.endings) node.targets.push_back(TargetFile(ending.next));
  }

  // Follows every scene with what the scenes before it leave, and reports.
  void FollowAll(const std::optional<std::string>& first) {
    const std::map<std::string, VariableValues> entries =
        first ? Entries(*first) : std::map<std::string, VariableValues>{};
    for (auto& [file, node] : scenes_) {
      if (!IsFollowable(node.scene)) {
        FollowUnloadable(node);
        continue;
      }
      const auto entry = entries.find(file);
      SceneFlow flow = FollowScene(node.scene, report_, entry != entries.end() ? entry->second : UnknownEntry());
      node.endings = std::move(flow.endings);
      allFollowed_ = allFollowed_ && flow.complete;
      for (const SceneEnding& ending : node.endings) node.targets.push_back(Target(node.scene, ending));
    }
  }

  // The files the engine reads itself; a game that cannot start is told so
  // first, at the first cause.
  void ReportFolder(const std::optional<std::string>& first, bool bundledGame) {
    const auto firstNode = first ? scenes_.find(*first) : scenes_.end();
    const CheckedScene* firstScene =
        firstNode != scenes_.end() && firstNode->second.scene.headerFound ? &firstNode->second.scene : nullptr;
    std::vector<StartStop> stops = CheckGameFolder(firstScene, bundledGame, bitmaps_, report_);
    if (!first) stops.insert(stops.begin(), {"scene/scn001.txt", Quoted(SceneFileName(kFirstScene)) + " is missing"});
    if (stops.empty()) return;
    std::string causes;
    for (const StartStop& stop : stops) causes += (causes.empty() ? "" : ", ") + stop.why;
    report_.Headline(stops.front().file, "the game cannot start: " + causes);
  }

  // The file a next scene number loads; "" for the title or a missing file.
  static std::string TargetFile(int32_t next) {
    if (next == kBackToTitle) return "";
    return ResolveGamePath(SceneFileName(next)).value_or("");
  }

  // The file an ending loads; a missing one is reported where it is named.
  std::string Target(const CheckedScene& scene, const SceneEnding& ending) {
    if (ending.next == kBackToTitle) return "";
    const std::string name = SceneFileName(ending.next);
    if (const std::optional<std::string> path = ResolveGamePath(name)) return *path;
    missing_.insert(NodeName(name));
    if (reportedMissing_.emplace(scene.file, ending.setterLine, ending.next).second) {
      report_.Error(scene.file, ending.setterLine,
                    std::string(CommandWordOf(ending.setterKind)) + " leads to scene " + std::to_string(ending.next) +
                        ", but " + Quoted(name) + " is missing; the game shows a message and returns to the title");
    }
    return "";
  }

  void ReportUnreachable(const std::string& first) {
    std::set<std::string> reached{first};
    std::deque<std::string> queue{first};
    while (!queue.empty()) {
      const auto found = scenes_.find(queue.front());
      queue.pop_front();
      if (found == scenes_.end()) continue;
      for (const std::string& target : found->second.targets) {
        if (!target.empty() && reached.insert(target).second) queue.push_back(target);
      }
    }
    for (const auto& [file, node] : scenes_) {
      if (reached.count(file) != 0) continue;
      unreachable_.insert(NodeName(file));
      report_.Warning(
          file, 1,
          "no ##nextscene leads here from " + Quoted(SceneFileName(kFirstScene)) + ": players never see this scene");
    }
  }

  // The scenes some way from which leads to the title: back through the
  // endings, from each scene with an ending to the title or to a missing
  // scene (whose message returns there too).
  std::set<std::string> ScenesWithAWayOut() const {
    std::set<std::string> out;
    bool grew = true;
    while (grew) {
      grew = false;
      for (const auto& [file, node] : scenes_) {
        if (out.count(file) != 0) continue;
        // A scene with no ending at all is reported as standing still.
        const bool leaves = node.targets.empty() ||
                            std::any_of(node.targets.begin(), node.targets.end(), [&](const std::string& target) {
                              return target.empty() || out.count(target) != 0;
                            });
        if (leaves && out.insert(file).second) grew = true;
      }
    }
    return out;
  }

  // Scenes that only ever lead back among themselves never reach the
  // title; a scene that leads only to itself starts over at once for good.
  // Each such loop is said once, at the scene it is first entered by.
  void ReportLoops() {
    const std::set<std::string> out = ScenesWithAWayOut();
    std::set<std::string> told;
    for (const auto& [file, node] : scenes_) {
      if (out.count(file) != 0 || node.endings.empty() || told.count(file) != 0) continue;
      std::set<std::string> loop{file};
      std::deque<std::string> queue{file};
      while (!queue.empty()) {
        const auto found = scenes_.find(queue.front());
        queue.pop_front();
        for (const std::string& target : found->second.targets) {
          if (loop.insert(target).second) queue.push_back(target);
        }
      }
      told.insert(loop.begin(), loop.end());
      const SceneEnding& ending = node.endings.front();
      if (loop.size() == 1) {
        report_.Warning(file, ending.setterLine,
                        "the scene leads only to itself: it starts over each time it ends, and the story never "
                        "reaches the title (with nothing to wait for on the way, the picture stands frozen); only "
                        "Escape leaves it");
        continue;
      }
      std::string names;
      for (const std::string& scene : loop) names += (names.empty() ? "" : ", ") + NodeName(scene);
      report_.Warning(file, ending.setterLine,
                      "no way out of the scenes " + names +
                          ": each leads only to the others, so the story never reaches the title; only Escape "
                          "leaves them");
    }
  }

  StoryMap Map() const {
    StoryMap map;
    map.missing = missing_;
    map.unreachable = unreachable_;
    for (const auto& [file, node] : scenes_) {
      map.scenes.push_back(NodeName(file));
      for (size_t i = 0; i < node.endings.size(); ++i) {
        const SceneEnding& ending = node.endings[i];
        const std::string to = ending.next == kBackToTitle ? kTitleNode
                               : node.targets[i].empty()   ? NodeName(SceneFileName(ending.next))
                                                           : NodeName(node.targets[i]);
        map.edges.push_back({NodeName(file), to, ending.label});
      }
    }
    return map;
  }

  CheckReport report_;
  BitmapShelf bitmaps_;
  std::map<std::string, SceneNode> scenes_;
  std::set<std::string> missing_;
  std::set<std::string> unreachable_;
  // Scene file, setter line and next scene number of each missing-file error already given.
  std::set<std::tuple<std::string, int, int32_t>> reportedMissing_;
  bool allFollowed_ = true;
};

}  // namespace

int RunStoryCheck(const StoryCheckOptions& options, std::ostream& out) { return StoryCheck().Run(options, out); }
