// The built program on the headless host: from start through the opening,
// cut with Escape, to the title, with a frame captured of each.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "screens/screens_fixture.h"

namespace screens_test {
namespace {

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  // 0x00RRGGBB
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

bool ReadPng(const std::filesystem::path& path, PngImage* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TraceLine {
  int step = 0;
  int state = -1;
  int frame = -1;
  int hovered = -2;
};

// The integer after "name": in one flat JSON line.
int Field(const std::string& line, const char* name, int missing) {
  const std::string key = std::string("\"") + name + "\":";
  const size_t at = line.find(key);
  if (at == std::string::npos) return missing;
  return static_cast<int>(std::strtol(line.c_str() + at + key.size(), nullptr, 10));
}

std::vector<TraceLine> ReadTrace(const std::filesystem::path& path) {
  std::vector<TraceLine> lines;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) {
    lines.push_back({Field(line, "step", 0), Field(line, "state", -1), Field(line, "frame", -1),
                     Field(line, "hovered", -2)});
  }
  return lines;
}

class ScreensEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lirae-screens-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    game_ = root_ / "game";
    WriteTitleBitmaps(game_);
    WriteOpeningBitmaps(game_);
    WriteSongs(game_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  int Run(const std::string& input, int frames, const std::vector<std::string>& screenshots) {
    std::ofstream(root_ / "input.txt") << input;
    std::string command = std::string(LIRAE_BINARY) + " --headless --game '" + game_.string() + "' --frames " +
                          std::to_string(frames) + " --input '" + (root_ / "input.txt").string() +
                          "' --trace '" + (root_ / "trace.jsonl").string() + "'";
    for (const std::string& shot : screenshots) command += " --screenshot '" + shot + "'";
    command += " 2>'" + (root_ / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  std::filesystem::path root_;
  std::filesystem::path game_;
};

TEST_F(ScreensEndToEnd, OpeningCutWithEscapeLeadsToTheTitle) {
  const std::string opening = (root_ / "opening.png").string();
  const std::string title = (root_ / "title.png").string();
  // Escape is down for the first update; the opening ends 611 updates later.
  const std::string input =
      "# cut the opening\n"
      "2 key escape\n"
      "880 move 491 287\n";
  ASSERT_EQ(Run(input, 900, {"1:" + opening, "890:" + title}), 0) << ReadText(root_ / "stderr.txt");
  EXPECT_EQ(ReadText(root_ / "stderr.txt").find("messagebox:"), std::string::npos)
      << ReadText(root_ / "stderr.txt");

  const std::vector<TraceLine> trace = ReadTrace(root_ / "trace.jsonl");
  ASSERT_EQ(trace.size(), 900u);
  EXPECT_EQ(trace[0].state, 11);
  EXPECT_EQ(trace[0].frame, 0);
  EXPECT_EQ(trace[611].state, 20);  // step 612: the 611th update ended it
  EXPECT_EQ(trace[610].state, 11);
  EXPECT_EQ(trace[610].frame, 610);
  EXPECT_EQ(trace[612].state, 21);
  EXPECT_EQ(trace[612].hovered, -1);
  EXPECT_EQ(trace[889].hovered, 0);

  PngImage shot;
  ASSERT_TRUE(ReadPng(opening, &shot));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  for (POINT p : {POINT{0, 0}, POINT{320, 240}, POINT{639, 479}}) EXPECT_EQ(shot.At(p.x, p.y), kGround);

  ASSERT_TRUE(ReadPng(title, &shot));
  EXPECT_EQ(shot.At(100, 100), kTitleColour);
  EXPECT_EQ(shot.At(639, 10), kWhite);
  EXPECT_EQ(shot.At(352, 285), kStripColours[0]);
  EXPECT_EQ(shot.At(612, 322), kStripColours[0]);
  EXPECT_EQ(shot.At(352, 323), kTitleColour);
}

}  // namespace
}  // namespace screens_test
