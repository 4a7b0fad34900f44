#include "player/screenshot.h"

#include <filesystem>
#include <fstream>

#include "base/game_numbers.h"
#include "platform/desktop.h"
#include "player/layer_look.h"

namespace {

namespace fs = std::filesystem;

// The user-dirs file's line XDG_PICTURES_DIR="$HOME/Pictures" (or an
// absolute path); empty when it has none.
std::string UserDirsPictures(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // xdg-user-dirs names the home itself for a folder turned off.
    if (value.empty() || value.front() != '/' || fs::path(value) == fs::path(home)) return "";
    return value;
  }
  return "";
}

// A game's name as a file name: no folders, no hidden file. A file name
// holds 255 bytes: a long one leaves room for the time, a serial number and
// ".png", cut where a UTF-8 character begins.
std::string FileSafe(const std::string& game) {
  constexpr size_t kGameBytes = 255 - (sizeof "-YYYY-MM-DD-HH-MM-SS-99999.png" - 1);
  std::string name;
  for (const char c : game) name += c == '/' || static_cast<unsigned char>(c) < 0x20 ? '_' : c;
  if (name.empty() || name.front() == '.') name.insert(0, "game");
  if (name.size() <= kGameBytes) return name;
  size_t end = kGameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

std::string PicturesFolder(const char* xdgPictures, const char* home, const char* configHome) {
  if (xdgPictures != nullptr && xdgPictures[0] == '/') return xdgPictures;
  if (home == nullptr || home[0] != '/') return "";
  const std::string config =
      configHome != nullptr && configHome[0] == '/' ? configHome : std::string(home) + "/.config";
  const std::string named = UserDirsPictures(config + "/user-dirs.dirs", home);
  return named.empty() ? std::string(home) + "/Pictures" : named;
}

std::string WriteScreenshot(const std::string& folder, const std::string& game, std::time_t now,
                            const std::vector<uint8_t>& rgb, std::string* error) {
  if (folder.empty()) {
    *error = "no pictures folder: neither XDG_PICTURES_DIR nor HOME is set";
    return "";
  }
  std::error_code fsError;
  fs::create_directories(folder, fsError);
  if (fsError) {
    *error = "cannot make " + folder + ": " + fsError.message();
    return "";
  }
  const std::string stem = FileSafe(game) + "-" + LocalTimeText(now, "%Y-%m-%d-%H-%M-%S");
  std::string name = stem + ".png";
  // A link at the name counts as taken, even one that leads nowhere: the
  // picture is never written through it.
  for (int serial = 2; fs::exists(fs::symlink_status(fs::path(folder) / name, fsError)); ++serial) {
    name = stem + "-" + std::to_string(serial) + ".png";
  }
  const std::string path = (fs::path(folder) / name).string();
  if (!WritePicturePng(path, rgb, kScreenWidth, kScreenHeight, error)) return "";
  return name;
}
