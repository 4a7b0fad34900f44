#include "player/player_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "base/game_numbers.h"
#include "platform/services.h"

namespace {

namespace fs = std::filesystem;

// The variable when it names a folder, else HOME's fallback; empty when
// neither does (a relative HOME would lead into the game folder).
std::string UserDir(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/" + fallbackUnderHome;
}

uint32_t Fnv1a(std::string_view bytes, uint32_t hash = 2166136261u) {
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
  return hash;
}

std::string Hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Only plain characters in the folder's name, so that a cut anywhere is a
// cut between characters.
std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out.push_back(plain ? c : '_');
  }
  return out.empty() ? "game" : out;
}

// The name older versions gave the folder: a hash of the first scene file,
// which every edit of that file changed.
std::string OldFolderName(const std::string& gameDirName) {
  std::string bytes;
  if (const std::optional<std::string> path = ResolveGamePath(kFirstScene)) {
    std::vector<uint8_t> data;
    std::string reason;
    ReadDataFile(*path, kMaxSceneFileBytes, &data, &reason);
    bytes.assign(data.begin(), data.end());
  }
  return SafeName(gameDirName) + "-" + Hex8(Fnv1a(bytes));
}

// The game folder's name and a hash of that name and the title: an edit of
// the scenes leaves it as it is. Cut to a file name's 255 bytes, the hash
// of the whole name keeping two long names apart.
std::string FolderName(const GameIdentity& game) {
  constexpr size_t kMaxFileNameBytes = 255;
  const std::string hash = "-" + Hex8(Fnv1a(game.title, Fnv1a("\n", Fnv1a(game.dirName))));
  return SafeName(game.dirName).substr(0, kMaxFileNameBytes - hash.size()) + hash;
}

bool IsFolder(const std::string& path) {
  std::error_code fsError;
  return fs::is_directory(path, fsError);
}

bool Exists(const std::string& path) {
  std::error_code fsError;
  return fs::exists(fs::symlink_status(path, fsError));
}

// The game's folder under root. A folder of the old name is renamed to the
// new one once; an author's run reads it where it is. Where both are there,
// the new one is used and a note says so.
std::string GameFolder(const std::string& root, const GameIdentity& game, bool readOnly,
                       std::vector<std::string>* notes) {
  const std::string folder = root + "/" + FolderName(game);
  const std::string old = root + "/" + OldFolderName(game.dirName);
  if (!IsFolder(old)) return folder;
  if (!Exists(folder)) {
    if (readOnly) return old;
    if (renameat2(AT_FDCWD, old.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) return folder;
    const int reason = errno;
    if (!Exists(folder)) {
      notes->push_back(old + ": cannot be renamed to " + folder + ": " + std::strerror(reason) +
                       "; the game's files are used where they are");
      return old;
    }
    if (!IsFolder(old)) return folder;  // another instance moved it meanwhile
  }
  notes->push_back(old + ": the game's files under their old name, left as they are: " + folder + " is used");
  return folder;
}

// The notes of a real host's run without --data-dir.
void NoteWhatIsKeptInMemory(bool noData, bool noConfig, const std::string& authorOption,
                            std::vector<std::string>* notes) {
  if (noData && noConfig) {
    notes->push_back(
        "no HOME, XDG_DATA_HOME or XDG_CONFIG_HOME: the saves, seen lines and settings last for this run only");
    return;
  }
  if (noData) notes->push_back("no HOME or XDG_DATA_HOME: the saves and seen lines last for this run only");
  if (noConfig) notes->push_back("no HOME or XDG_CONFIG_HOME: the settings last for this run only");
  if (!noData && !authorOption.empty()) {
    notes->push_back(authorOption +
                     ": the player's saves and seen lines are read, never written; this run's last for the run only");
  }
}

// A new file beside path, named PATH.XXXXXX.tmp with random letters, so
// that no other writer (another instance of the game) shares it; -1 with
// errno when none can be made.
int CreateTemporary(const std::string& path, std::string* temporary) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(static_cast<uint32_t>(getpid()) ^
                                 static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string letters(6, ' ');
    for (char& c : letters) c = kLetters[random() % (sizeof kLetters - 1)];
    *temporary = path + "." + letters + ".tmp";
    const int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The reason the bytes could not be written; empty when they were.
std::string WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return std::strerror(errno);
    done += static_cast<size_t>(wrote);
  }
  return "";
}

// The reason the bytes could not be written and synced; empty when they were.
std::string WriteAndSync(int fd, const std::string& bytes) {
  const std::string reason = WriteAll(fd, bytes);
  if (!reason.empty()) return reason;
  return fsync(fd) == 0 ? "" : std::strerror(errno);
}

// After a rename the folder holds the new name only once it is synced too.
// The file is already in place: a folder that cannot be synced (some file
// systems refuse) leaves it as safe as the system keeps it.
void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The reason path could not be written whole; empty when it was.
std::string WriteAtomically(const std::string& path, const std::string& bytes) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code fsError;
  fs::create_directories(folder, fsError);
  if (fsError) return fsError.message();
  std::string temporary;
  const int fd = CreateTemporary(path, &temporary);
  if (fd < 0) return std::strerror(errno);
  std::string reason = WriteAndSync(fd, bytes);
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
  if (!reason.empty()) {
    unlink(temporary.c_str());
    return reason;
  }
  SyncFolder(folder);
  return "";
}

bool Written(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string reason = WriteAtomically(path, bytes);
  if (reason.empty()) return true;
  *error = path + ": cannot be written: " + reason;
  return false;
}

// Bytes added at the file's end whole or not at all: what a full disk or a
// file size limit cut short is taken back, so that no line is left half
// written (only the folder's holder appends to it).
std::string AppendWhole(int fd, const std::string& bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::strerror(errno);
  const std::string reason = WriteAll(fd, bytes);
  if (!reason.empty() && ftruncate(fd, info.st_size) != 0) return reason + ", and a part of the line stays";
  return reason;
}

// The reason the file could not be read whole; empty when it was.
std::string ReadAll(int fd, std::string* bytes) {
  // Saves hold a 37 KB picture; the seen lines are read in pieces of their own.
  constexpr off_t kMaxPlayerFileBytes = off_t{16} << 20;
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::strerror(errno);
  if (info.st_size > kMaxPlayerFileBytes) return "larger than 16 MB";
  bytes->assign(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::strerror(errno);
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<size_t>(got);
  }
  bytes->resize(done);
  return "";
}

bool ReadFile(const std::string& path, std::string* bytes) {
  std::string reason;
  const int fd = OpenPlayerFile(path, O_RDONLY, &reason);
  if (fd >= 0) {
    reason = ReadAll(fd, bytes);
    close(fd);
    if (reason.empty()) return true;
  }
  if (!reason.empty()) std::fprintf(stderr, "lirae: %s: %s\n", path.c_str(), reason.c_str());
  return false;
}

}  // namespace

int OpenPlayerFile(const std::string& path, int flags, std::string* reason) {
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A link fails O_NOFOLLOW with ELOOP; a FIFO without a reader fails a
    // writer that will not wait with ENXIO.
    const int error = errno;
    *reason = error == ELOOP   ? "a symbolic link, never followed"
              : error == ENXIO ? "not a regular file"
                               : std::strerror(error);
    const bool none = error == ENOENT || error == ENOTDIR;  // no file, or no folder for one
    if (none && (flags & O_CREAT) == 0) reason->clear();
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = "not a regular file";
    close(fd);
    return -1;
  }
  // A regular file never waits: clear the flag so no short read is taken
  // for "try again".
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

PlayerPaths ResolvePlayerPaths(const PlayerFilesAsked& asked, const GameIdentity& game,
                               std::vector<std::string>* notes) {
  if (!asked.dataDir.empty()) {
    return PlayerPaths{GameFolder(asked.dataDir, game, false, notes), asked.dataDir + "/settings.ini"};
  }
  if (asked.headless) return {};
  const std::string data = UserDir("XDG_DATA_HOME", ".local/share");
  const std::string config = UserDir("XDG_CONFIG_HOME", ".config");
  NoteWhatIsKeptInMemory(data.empty(), config.empty(), asked.authorOption, notes);
  PlayerPaths paths;
  paths.readOnly = !data.empty() && !asked.authorOption.empty();
  if (!data.empty()) paths.gameDataDir = GameFolder(data + "/lirae", game, paths.readOnly, notes);
  if (!config.empty()) paths.settingsPath = config + "/lirae/settings.ini";
  return paths;
}

PlayerStore::PlayerStore(PlayerPaths paths) : paths_(std::move(paths)) {
  if (OnDisk()) LockGameFolder();
}

PlayerStore::~PlayerStore() {
  if (lock_ >= 0) close(lock_);
}

// The folder itself is locked, so that it holds no file but the player's.
// A lock that cannot be taken for another reason (a file system without
// locks) leaves the writing on: each file is still written whole.
void PlayerStore::LockGameFolder() {
  const std::string& dir = paths_.gameDataDir;
  std::error_code fsError;
  fs::create_directories(dir, fsError);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // each write will say why
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock_ = fd;
    return;
  }
  const int reason = errno;
  close(fd);
  if (reason != EWOULDBLOCK) {
    std::fprintf(stderr, "lirae: %s: cannot be locked: %s; another instance could write it at the same time\n",
                 dir.c_str(), std::strerror(reason));
    return;
  }
  paths_.readOnly = true;
  std::fprintf(stderr,
               "lirae: %s is in use by another instance of the game: this one plays with saving off (its saves "
               "and seen lines last for this run only)\n",
               dir.c_str());
}

std::string PlayerStore::PathOf(const std::string& name) const {
  return paths_.gameDataDir.empty() ? name : paths_.gameDataDir + "/" + name;
}

std::string PlayerStore::DiskPathOf(const std::string& name) const {
  return paths_.gameDataDir.empty() ? "" : PathOf(name);
}

bool PlayerStore::Read(const std::string& name, std::string* bytes) const {
  const auto found = memory_.find(name);
  if (found != memory_.end()) {
    *bytes = found->second;
    return true;
  }
  return !paths_.gameDataDir.empty() && removed_.count(name) == 0 && ReadFile(PathOf(name), bytes);
}

bool PlayerStore::Write(const std::string& name, const std::string& bytes, std::string* error) {
  if (OnDisk()) return Written(PathOf(name), bytes, error);
  memory_[name] = bytes;
  return true;
}

bool PlayerStore::Remove(const std::string& name, std::string* error) {
  memory_.erase(name);
  if (!OnDisk()) {
    removed_.insert(name);
    return true;
  }
  std::error_code fsError;
  fs::remove(PathOf(name), fsError);
  if (!fsError) return true;
  *error = PathOf(name) + ": cannot be deleted: " + fsError.message();
  return false;
}

bool PlayerStore::Append(const std::string& name, const std::string& bytes, std::string* error) {
  if (!OnDisk()) {
    memory_[name] += bytes;
    return true;
  }
  const std::string path = PathOf(name);
  std::string reason;
  const int fd = OpenPlayerFile(path, O_WRONLY | O_APPEND | O_CREAT, &reason);
  if (fd >= 0) {
    reason = AppendWhole(fd, bytes);
    if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  }
  if (reason.empty()) return true;
  *error = path + ": cannot be appended to: " + reason;
  return false;
}

bool PlayerStore::ReadSettings(std::string* text) const {
  if (!paths_.settingsPath.empty()) return ReadFile(paths_.settingsPath, text);
  if (!memorySettingsSet_) return false;
  *text = memorySettings_;
  return true;
}

bool PlayerStore::WriteSettings(const std::string& text, std::string* error) {
  if (!paths_.settingsPath.empty()) return Written(paths_.settingsPath, text, error);
  memorySettings_ = text;
  memorySettingsSet_ = true;
  return true;
}
