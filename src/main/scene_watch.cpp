/*
 * Follows the files behind the running story by comparing stamps of size and modification time.
 * After a step that is due for a look, the settings come first, then a scene the game has newly
 * entered is taken as the baseline, or the known scene and its successors are compared with their
 * stamps. A changed running scene goes through the checker before the story is told to reload it.
 * The command lines kept from the last load decide where the story resumes, so they must always
 * match what the game is running.
 */
#include "main/scene_watch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "base/game_numbers.h"
#include "base/shown_path.h"
#include "check/check_report.h"
#include "check/checked_scene.h"
#include "check/scene_check.h"
#include "platform/services.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"
#include "script/scene_scan.h"
#include "script/script_command.h"

namespace {

constexpr std::chrono::seconds kLookPeriod{1};

// The checker's errors and warnings for one scene file, on standard error.
// False when the game could not load the file at all.
bool ReportFindings(const std::string& windowsName) {
  CheckReport report;
  BitmapShelf bitmaps;
  // The verdict comes from the checker's loadable flag, not from the findings: a scene with errors
  // listed can still count as loadable.
  const bool loadable = CheckOneScene(SlashedName(windowsName), bitmaps, report).loadable;
  for (const Finding& finding : report.Findings()) {
    if (finding.level == FindingLevel::Note) continue;
    std::fprintf(stderr, "lirae: %s\n", FindingLine(finding).c_str());
  }
  return loadable;
}

// What a reload read again from disk, for its line.
std::string ReadAgain(const SceneReload& reload) {
  // Gives, for instance, "; read again: sky.bmp, 2 portraits, song 5" for a background, two
  // portraits and one song. Nothing read again gives an empty text, so the caller can append the
  // result as it is.
  std::vector<std::string> parts;
  if (!reload.background.empty()) parts.push_back(reload.background);
  if (reload.portraits > 0) {
    parts.push_back(std::to_string(reload.portraits) + (reload.portraits == 1 ? " portrait" : " portraits"));
  }
  for (const int song : reload.songs) parts.push_back("song " + std::to_string(song));
  if (parts.empty()) return "";
  std::string text = "; read again: ";
  for (size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ", " : "") + parts[i];
  return text;
}

}  // namespace

bool ReadCommandLines(const std::string& windowsName, std::vector<std::string>* lines) {
  SceneScan scan = ScanScene(windowsName.c_str());
  // On failure the caller's lines are left as they were, so Follow clears them itself.
  if (!scan.opened) return false;
  lines->clear();
  for (SceneCommandLine& line : scan.commands) lines->push_back(std::move(line.text));
  return true;
}

// A file that cannot be resolved or read gives a stamp with found false rather than an error, so
// that vanishing and coming back both show up as changes. found is set only after both the time
// and the size were read.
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

// Taking the new stamp here means a change is reported once: a caller that ignores or fails to use
// it does not see it again until the file changes anew.
bool SceneWatch::Changed(Watched& file) {
  const Stamp stamp = StampOf(file.name);
  if (stamp == file.stamp) return false;
  file.stamp = stamp;
  return true;
}

bool SceneWatch::TimeToLook(int step) {
  if (clock_ == WatchClock::Steps) return step % kDefaultStepsPerSecond == 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < kLookPeriod) return false;
  // Moved on only when a look is granted, so the second is counted from the last look and not from
  // the last step.
  lastLook_ = now;
  return true;
}

void SceneWatch::AfterStep(int step) {
  // InStory is asked first, so steps outside the story do not use up the wall clock's period.
  if (!story_.InStory() || !TimeToLook(step)) return;
  LookAtSettings();
  const std::string scene = story_.Place().sceneName;
  if (scene.empty()) return;
  // On entering another scene this look only takes baselines; changes are compared from the next
  // look on.
  if (scene != scene_.name) {
    Follow(scene);
    return;
  }
  LookAtNextScenes();
  // A file missing for a moment, as while an editor replaces it, is not reloaded. Its missing
  // stamp is kept, so its return counts as a change and reloads it then.
  if (Changed(scene_) && scene_.stamp.found) Reload();
}

// A new scene was loaded by the game: watch it, and the scenes it leads
// to, from now on.
void SceneWatch::Follow(const std::string& scene) {
  scene_ = Watched{scene, StampOf(scene)};
  // With no lines kept, a later change resumes at the top unless no command had been passed.
  if (!ReadCommandLines(scene, &lines_)) lines_.clear();
  nextScenes_.clear();
  for (const std::string& line : lines_) {
    const std::unique_ptr<ScriptCommand> command = ParseSceneLine(line.c_str(), 0, 0);
    if (!command || command->kind != NextScene) continue;
    const int next = static_cast<const NextSceneCommand&>(*command).scene;
    const std::string name = next > 0 ? SceneFileName(next) : "";
    // Duplicates and the scene itself are left out, so one change is not reported twice. A scene
    // number of 0 or below gives an empty name and is skipped too.
    const bool known = std::any_of(nextScenes_.begin(), nextScenes_.end(),
                                   [&](const Watched& watched) { return watched.name == name; });
    if (!name.empty() && !known && name != scene) nextScenes_.push_back(Watched{name, StampOf(name)});
  }
}

void SceneWatch::Reload() {
  const std::string file = ShownPath(scene_.name);
  std::vector<std::string> newLines;
  // The findings are printed even when the load is then refused. On refusal lines_ keeps the old
  // text, which the game is still running, so the next attempt is compared with the right lines.
  if (!ReportFindings(scene_.name) || !ReadCommandLines(scene_.name, &newLines)) {
    std::fprintf(stderr, "lirae: %s: changed, but the game cannot load it; the running scene goes on\n", file.c_str());
    return;
  }
  // The resume point is worked out while lines_ still holds the old text; only a successful reload
  // replaces it below.
  const SceneReload reload = story_.ReloadScene(ResumePoint(newLines));
  if (!reload.loaded) {
    std::fprintf(stderr, "lirae: %s: reloading failed\n", file.c_str());
    return;
  }
  lines_ = std::move(newLines);
  // Asked after the reload, so the line reported is the one in the new file.
  const StoryPlace place = story_.Place();
  const std::string where = reload.variablesRestored ? "its top with the variables the scene began with"
                            : place.sourceLine > 0   ? "line " + std::to_string(place.sourceLine)
                                                     : "its end";
  std::fprintf(stderr, "lirae: %s: reloaded, going on at %s%s\n", file.c_str(), where.c_str(),
               ReadAgain(reload).c_str());
}

// The game reads a next scene from disk when the story gets there: a
// changed one is checked now.
void SceneWatch::LookAtNextScenes() {
  for (Watched& next : nextScenes_) {
    if (!Changed(next) || !next.stamp.found) continue;
    const std::string file = ShownPath(next.name);
    const char* verdict = ReportFindings(next.name) ? "the game reads it anew when the story gets there"
                                                    : "the game cannot load it as it is";
    std::fprintf(stderr, "lirae: %s: changed; %s\n", file.c_str(), verdict);
  }
}

void SceneWatch::LookAtSettings() {
  const bool changed = Changed(settings_);
  // The first look only records the stamp, since the settings in use were not changed by it.
  // Changed runs before this test so that the stamp is taken in either case. A file that
  // disappears later counts as a change and is reloaded too.
  if (!settingsStamped_ || !changed) {
    settingsStamped_ = true;
    return;
  }
  for (const std::string& problem : story_.ReloadGameSettings()) std::fprintf(stderr, "lirae: %s\n", problem.c_str());
  std::fprintf(stderr,
               "lirae: %s: %s; the opening takes its lines from now on, the window its title at the next start\n",
               ShownPath(settings_.name).c_str(),
               settings_.stamp.found ? "read again" : "gone, the built-in title and lines hold");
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
