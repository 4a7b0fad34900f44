/*
 * Looks for the bundled game's folder in a fixed order and returns the first candidate that is a
 * directory. BundledGamePlacesOfThisProgram gathers the facts about the process, and
 * FindBundledGame decides from those strings and the disk alone, so it can be run on made-up
 * places.
 */
#include "main/bundled_game.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kGameBelowData = "lirae/demo";

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // An empty path or a failed lookup counts as a different folder; the error code overload keeps a
  // missing build folder from throwing.
  return !a.empty() && !b.empty() && fs::equivalent(a, b, error);
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// The list's absolute folders: a relative one would depend on where the
// program was started, so it is no data directory.
std::vector<std::string> AbsoluteFolders(const std::string& list) {
  std::vector<std::string> parts;
  std::istringstream in(list);
  for (std::string part; std::getline(in, part, ':');) {
    if (!part.empty() && part[0] == '/') parts.push_back(part);
  }
  return parts;
}

}  // namespace

std::string FindBundledGame(const BundledGamePlaces& places) {
  const fs::path programDir = fs::path(places.executable).parent_path();
  if (SameFolder(programDir, places.buildDir) && IsFolder(places.sourceGame)) return places.sourceGame;
  if (!programDir.empty() && !places.dataFromBin.empty()) {
    // With the program in /usr/bin and "../share", this gives /usr/share/lirae/demo; the ".." is
    // removed in the text, not looked up on disk.
    const fs::path installed = (programDir / places.dataFromBin / kGameBelowData).lexically_normal();
    if (IsFolder(installed)) return installed.string();
  }
  const std::string dataDirs = places.xdgDataDirs.empty() ? "/usr/local/share:/usr/share" : places.xdgDataDirs;
  for (const std::string& dir : AbsoluteFolders(dataDirs)) {
    const fs::path shared = fs::path(dir) / kGameBelowData;
    if (IsFolder(shared)) return shared.string();
  }
  return "";
}

BundledGamePlaces BundledGamePlacesOfThisProgram(const char* buildDir, const char* sourceGame,
                                                 const char* dataFromBin) {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  const char* xdg = std::getenv("XDG_DATA_DIRS");
  // An unreadable link leaves the executable empty, so FindBundledGame goes straight to the XDG
  // folders.
  return BundledGamePlaces{error ? "" : executable.string(), buildDir, sourceGame, dataFromBin, xdg ? xdg : ""};
}
