// Where the player's files live: one folder a game under the data
// directory, and the settings file. Without a directory (the headless host
// without --data-dir) the files are kept in memory for the run only.
#pragma once

#include <map>
#include <string>

struct PlayerPaths {
  std::string gameDataDir;   // empty: in memory
  std::string settingsPath;  // empty: in memory
};

// dataDirOption is --data-dir (empty: not given). The real host uses
// $XDG_DATA_HOME/lirae/ and $XDG_CONFIG_HOME/lirae/settings.ini (by default
// under ~/.local/share and ~/.config); the headless host keeps nothing on
// disk unless the option is given, and then keeps its settings there too.
// Run from the game directory: the game's folder is named after it and a
// short hash of its first scene file, so two games never share one.
PlayerPaths ResolvePlayerPaths(bool headless, const std::string& dataDirOption, const std::string& gameDirName);

class PlayerStore {
 public:
  explicit PlayerStore(PlayerPaths paths) : paths_(std::move(paths)) {}

  bool OnDisk() const { return !paths_.gameDataDir.empty(); }
  // The name players see in messages: the file's path, or its name alone.
  std::string PathOf(const std::string& name) const;
  // False when the file does not exist (or cannot be read).
  bool Read(const std::string& name, std::string* bytes) const;
  // Written whole or not at all: a temporary file, flushed, then renamed
  // over the old one. False with the reason in error.
  bool Write(const std::string& name, const std::string& bytes, std::string* error);
  bool ReadSettings(std::string* text) const;
  bool WriteSettings(const std::string& text, std::string* error);

 private:
  static bool ReadFile(const std::string& path, std::string* bytes);
  static bool WriteAtomically(const std::string& path, const std::string& bytes, std::string* error);

  PlayerPaths paths_;
  std::map<std::string, std::string> memory_;
  std::string memorySettings_;
  bool memorySettingsSet_ = false;
};
