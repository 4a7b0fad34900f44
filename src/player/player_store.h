// Where the player's files live: one folder a game under the data
// directory, and the settings file. Without a directory (the headless host
// without --data-dir, or no HOME to find one) the files are kept in memory
// for the run only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct PlayerPaths {
  std::string gameDataDir;   // empty: in memory
  std::string settingsPath;  // empty: in memory
  // The game's folder is read but never written: what the run saves is
  // kept in memory (an author's run, or another instance holds the folder).
  bool readOnly = false;
};

// What the command line asked for.
struct PlayerFilesAsked {
  bool headless = false;
  std::string dataDir;       // --data-dir; empty: not given
  std::string authorOption;  // "--start" or "--watch" for an author's run; empty: a player's run
};

// What names a game's folder of player files: neither changes when the
// game's scenes are edited.
struct GameIdentity {
  std::string dirName;  // the game folder's own name
  std::string title;    // game.ini's title (CP949); empty when it gives none
};

// The real host uses $XDG_DATA_HOME/lirae/ and $XDG_CONFIG_HOME/lirae/settings.ini
// (by default under ~/.local/share and ~/.config); where neither the variable
// nor HOME names a folder, that part is kept in memory. The headless host
// keeps nothing on disk unless --data-dir is given, and then keeps its
// settings there too. An author's run without --data-dir only reads the
// player's saves and seen lines. The game's folder is named after the game
// folder and a short hash of that name and the title, within a file name's
// 255 bytes; run from the game directory, a folder older versions named
// after its first scene file is renamed to that once. notes gets one line
// for each part kept in memory where the player might have looked for it on
// disk, and for an old folder left beside the new one.
PlayerPaths ResolvePlayerPaths(const PlayerFilesAsked& asked, const GameIdentity& game,
                               std::vector<std::string>* notes);

// A player's file opened as all of them are: never through a symbolic link
// (it could lead anywhere), never waiting (a FIFO or a device is refused
// before anything waits on it), and only a regular file. flags are open()'s
// (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT). The descriptor, or -1 with the
// reason in *reason, left empty when there is no such file to read.
int OpenPlayerFile(const std::string& path, int flags, std::string* reason);

class PlayerStore {
 public:
  // Takes the game folder's lock; while another instance holds it, this one
  // writes nothing there and says so once on standard error.
  explicit PlayerStore(PlayerPaths paths);
  ~PlayerStore();
  PlayerStore(const PlayerStore&) = delete;
  PlayerStore& operator=(const PlayerStore&) = delete;

  // True when the game's files are written to disk.
  bool OnDisk() const { return !paths_.gameDataDir.empty() && !paths_.readOnly; }
  // The name players see in messages: the file's path, or its name alone.
  std::string PathOf(const std::string& name) const;
  // The file's path on disk for reading, where the player's files are
  // read from disk; empty where they are kept in memory.
  std::string DiskPathOf(const std::string& name) const;
  // False when the file does not exist (or cannot be read).
  bool Read(const std::string& name, std::string* bytes) const;
  // Written whole or not at all: a temporary file of this writer's own,
  // flushed, renamed over the old one, the folder synced. False with the
  // path and the reason in error.
  bool Write(const std::string& name, const std::string& bytes, std::string* error);
  // Gone from the folder (or from memory); a file that is not there is no
  // fault. False with the path and the reason in error.
  bool Remove(const std::string& name, std::string* error);
  // Adds bytes at the file's end in one write, so that the lines of two
  // writers never mix; the file is made when there is none.
  bool Append(const std::string& name, const std::string& bytes, std::string* error);
  bool ReadSettings(std::string* text) const;
  bool WriteSettings(const std::string& text, std::string* error);

 private:
  void LockGameFolder();

  PlayerPaths paths_;
  int lock_ = -1;  // the game folder, flock()ed while this store writes it
  std::map<std::string, std::string> memory_;
  std::set<std::string> removed_;  // read from the folder no more while it is kept in memory
  std::string memorySettings_;
  bool memorySettingsSet_ = false;
};
