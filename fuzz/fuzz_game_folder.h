// A tiny game folder made from a fuzzer's bytes, for the whole-game and
// the checker targets: the first two bytes give the length of the scene,
// the next two the length of the picture, and the rest is the song. The
// scene is every scene file, the picture every picture the game loads and
// data\p.bmp, the song every song.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz_game {

namespace fs = std::filesystem;

struct GameParts {
  std::string_view scene;
  std::string_view picture;
  std::string_view song;
};

inline GameParts Split(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  if (size < 4) return GameParts{all, {}, {}};
  const size_t sceneLength = std::min<size_t>(data[0] | data[1] << 8, size - 4);
  const size_t pictureLength = std::min<size_t>(data[2] | data[3] << 8, size - 4 - sceneLength);
  return GameParts{all.substr(4, sceneLength), all.substr(4 + sceneLength, pictureLength),
                   all.substr(4 + sceneLength + pictureLength)};
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One scratch folder for the process, filled anew for each input.
inline const fs::path& MakeGameFolder(const GameParts& parts) {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/lirae-fuzz-game-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  for (const char* sub : {"scene", "data", "midi"}) {
    fs::remove_all(folder / sub);
    fs::create_directories(folder / sub);
  }
  for (const char* name : {"scn001", "scn002", "scn003"})
    WriteFile(folder / "scene" / (std::string(name) + ".txt"), parts.scene);
  for (const char* name :
       {"title", "menuitem", "op_bg00s", "op_bg01s", "op_bg02s", "textwnd", "textwnd_btn", "textwnd_wait", "selwnd",
        "selcheck", "p", "yr", "yr_e", "yr_m", "hr", "hr_e", "hr_m", "em"}) {
    WriteFile(folder / "data" / (std::string(name) + ".bmp"), parts.picture);
  }
  for (const char* name : {"m_op", "m_menu", "m_normal", "m_ba", "m_ed", "m_room"}) {
    WriteFile(folder / "midi" / (std::string(name) + ".mid"), parts.song);
  }
  return folder;
}

}  // namespace fuzz_game
