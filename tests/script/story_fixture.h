// Small game folders made by the story tests: a temporary directory that
// becomes the current one, with scene files and bitmaps written into it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace story_test {

class TempGameDir {
 public:
  TempGameDir() {
    char pattern[] = "/tmp/lirae-story-XXXXXX";
    root_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  ~TempGameDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // relative uses '/' between folders.
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A 24-bit bottom-up BMP filled with one colour (0xRRGGBB).
  void WriteBmp(const std::string& relative, int width, int height, uint32_t rgb) const {
    Write(relative, MakeBmp(width, height, [rgb](int, int) { return rgb; }));
  }

  template <typename PixelAt>
  static std::string MakeBmp(int width, int height, PixelAt pixelAt) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
    std::string out;
    auto put16 = [&out](uint32_t v) { out.push_back(char(v & 0xFF)), out.push_back(char((v >> 8) & 0xFF)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    out += "BM";
    put32(54 + imageBytes), put32(0), put32(54);
    put32(40), put32(static_cast<uint32_t>(width)), put32(static_cast<uint32_t>(height));
    put16(1), put16(24), put32(0), put32(imageBytes), put32(2835), put32(2835), put32(0), put32(0);
    for (int row = height - 1; row >= 0; --row) {
      for (int x = 0; x < width; ++x) {
        const uint32_t rgb = pixelAt(x, row);
        out.push_back(char(rgb & 0xFF)), out.push_back(char((rgb >> 8) & 0xFF)), out.push_back(char((rgb >> 16) & 0xFF));
      }
      out.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    return out;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

// Every bitmap the game screen and its windows load, in plain colours.
inline void WriteGameBitmaps(const TempGameDir& dir) {
  dir.WriteBmp("data/textwnd.bmp", 572, 110, 0xFFFFFF);
  dir.WriteBmp("data/textwnd_btn.bmp", 34, 14, 0xFF0000);
  dir.WriteBmp("data/textwnd_wait.bmp", 174, 24, 0x0000FF);
  dir.WriteBmp("data/selwnd.bmp", 520, 50, 0xC0C0C0);
  dir.WriteBmp("data/selcheck.bmp", 20, 20, 0xFF00FF);
}

}  // namespace story_test
