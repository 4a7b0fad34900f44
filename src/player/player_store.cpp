#include "player/player_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/game_numbers.h"
#include "platform/services.h"

namespace {

namespace fs = std::filesystem;

std::string EnvironmentDir(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/" + fallbackUnderHome;
}

// FNV-1a of the first scene file, as eight hex digits.
std::string FirstSceneHash() {
  uint32_t hash = 2166136261u;
  if (const std::optional<std::string> path = ResolveGamePath(kFirstScene)) {
    std::vector<uint8_t> bytes;
    std::string reason;
    ReadDataFile(*path, kMaxSceneFileBytes, &bytes, &reason);
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

// Only plain characters in the folder's name.
std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out.push_back(plain ? c : '_');
  }
  return out.empty() ? "game" : out;
}

}  // namespace

PlayerPaths ResolvePlayerPaths(bool headless, const std::string& dataDirOption, const std::string& gameDirName) {
  std::string root = dataDirOption;
  std::string settings = root.empty() ? "" : root + "/settings.ini";
  if (root.empty() && !headless) {
    root = EnvironmentDir("XDG_DATA_HOME", ".local/share") + "/lirae";
    settings = EnvironmentDir("XDG_CONFIG_HOME", ".config") + "/lirae/settings.ini";
  }
  if (root.empty()) return {};
  return PlayerPaths{root + "/" + SafeName(gameDirName) + "-" + FirstSceneHash(), settings};
}

std::string PlayerStore::PathOf(const std::string& name) const {
  return OnDisk() ? paths_.gameDataDir + "/" + name : name;
}

bool PlayerStore::Read(const std::string& name, std::string* bytes) const {
  if (OnDisk()) return ReadFile(PathOf(name), bytes);
  const auto found = memory_.find(name);
  if (found == memory_.end()) return false;
  *bytes = found->second;
  return true;
}

bool PlayerStore::Write(const std::string& name, const std::string& bytes, std::string* error) {
  if (!OnDisk()) {
    memory_[name] = bytes;
    return true;
  }
  return WriteAtomically(PathOf(name), bytes, error);
}

bool PlayerStore::ReadSettings(std::string* text) const {
  if (!paths_.settingsPath.empty()) return ReadFile(paths_.settingsPath, text);
  if (!memorySettingsSet_) return false;
  *text = memorySettings_;
  return true;
}

bool PlayerStore::WriteSettings(const std::string& text, std::string* error) {
  if (!paths_.settingsPath.empty()) return WriteAtomically(paths_.settingsPath, text, error);
  memorySettings_ = text;
  memorySettingsSet_ = true;
  return true;
}

bool PlayerStore::ReadFile(const std::string& path, std::string* bytes) {
  // Saves hold a 37 KB picture; the seen lines of a long game some megabytes.
  constexpr uint64_t kMaxPlayerFileBytes = uint64_t{16} << 20;
  std::vector<uint8_t> data;
  std::string reason;
  if (!ReadDataFile(path, kMaxPlayerFileBytes, &data, &reason)) {
    std::error_code fsError;
    if (fs::exists(path, fsError)) std::fprintf(stderr, "lirae: %s: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  bytes->assign(data.begin(), data.end());
  return true;
}

bool PlayerStore::WriteAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  std::error_code fsError;
  fs::create_directories(fs::path(path).parent_path(), fsError);
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": cannot be written";
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                       fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}
