#include "main/scene_watch.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "check/check_report.h"
#include "check/checked_scene.h"
#include "check/scene_check.h"
#include "platform/services.h"
#include "script/scene_scan.h"

namespace {

constexpr std::chrono::seconds kLookPeriod{1};

// The checker's errors and warnings for one scene file, on standard error.
// False when the game could not load the file at all.
bool ReportFindings(const std::string& file) {
  CheckReport report;
  BitmapShelf bitmaps;
  const bool loadable = CheckOneScene(file, bitmaps, report).loadable;
  for (const Finding& finding : report.Findings()) {
    if (finding.level == FindingLevel::Note) continue;
    std::fprintf(stderr, "lirae: %s\n", FindingLine(finding).c_str());
  }
  return loadable;
}

std::string Slashed(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

bool ReadCommandLines(const std::string& windowsName, std::vector<std::string>* lines) {
  SceneScan scan = ScanScene(windowsName.c_str());
  if (!scan.opened) return false;
  lines->clear();
  for (SceneCommandLine& line : scan.commands) lines->push_back(std::move(line.text));
  return true;
}

SceneWatch::Stamp SceneWatch::StampOf(const std::string& windowsName) {
  Stamp stamp;
  const std::optional<std::string> path = ResolveGamePath(windowsName);
  if (!path) return stamp;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(*path, error);
  if (error) return stamp;
  stamp.size = std::filesystem::file_size(*path, error);
  if (error) return stamp;
  stamp.found = true;
  stamp.modified = static_cast<int64_t>(modified.time_since_epoch().count());
  return stamp;
}

void SceneWatch::AfterStep(int) {
  if (!story_.InStory()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < kLookPeriod) return;
  lastLook_ = now;
  const std::string scene = story_.Place().sceneName;
  if (scene.empty()) return;
  if (scene != scene_) {
    Follow(scene);
    return;
  }
  const Stamp stamp = StampOf(scene_);
  if (!stamp.found || stamp == stamp_) return;
  stamp_ = stamp;
  Reload();
}

// A new scene was loaded by the game: watch it from now on.
void SceneWatch::Follow(const std::string& scene) {
  scene_ = scene;
  stamp_ = StampOf(scene);
  if (!ReadCommandLines(scene, &lines_)) lines_.clear();
}

void SceneWatch::Reload() {
  const std::string file = Slashed(scene_);
  std::vector<std::string> newLines;
  if (!ReportFindings(file) || !ReadCommandLines(scene_, &newLines)) {
    std::fprintf(stderr, "lirae: %s: changed, but the game cannot load it; the running scene goes on\n", file.c_str());
    return;
  }
  const int resumeAt = ResumePoint(newLines);
  if (!story_.ReloadScene(resumeAt)) {
    std::fprintf(stderr, "lirae: %s: reloading failed\n", file.c_str());
    return;
  }
  lines_ = std::move(newLines);
  const StoryPlace place = story_.Place();
  const std::string where = place.commandIndex == 0 ? "its top"
                            : place.sourceLine > 0  ? "line " + std::to_string(place.sourceLine)
                                                    : "its end";
  std::fprintf(stderr, "lirae: %s: reloaded, going on at %s\n", file.c_str(), where.c_str());
}

// The command being shown (or next to run) when every command before it
// is unchanged; else the scene's top.
int SceneWatch::ResumePoint(const std::vector<std::string>& newLines) const {
  const int current = story_.Place().commandIndex;
  const auto prefix = static_cast<size_t>(current);
  if (prefix > lines_.size() || prefix > newLines.size()) return 0;
  for (size_t i = 0; i < prefix; ++i) {
    if (lines_[i] != newLines[i]) return 0;
  }
  return current;
}
