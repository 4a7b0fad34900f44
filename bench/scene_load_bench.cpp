// Loading a scene grows with its length and no faster: files of a quarter,
// half and whole million lines, one line in sixteen a command (a scene holds
// at most 65,536), the others notes, loaded by the game screen and, as the
// baseline, merely read line by line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame_ratio.h"
#include "script/game_screen.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBaseline[] = "ReadLines";
constexpr int kCommandEvery = 16;

// The commands a story is made of, with Korean texts of usual length.
const char* const kCommands[] = {
    // 오늘은 바람이 조용하네. 언덕 위에 별이 많이 보여.
    "##say 0 \\\xBF\xC0\xB4\xC3\xC0\xBA \xB9\xD9\xB6\xF7\xC0\xCC \xC1\xB6\xBF\xEB\xC7\xCF\xB3\xD7. "
    "\xBE\xF0\xB4\xF6 \xC0\xA7\xBF\xA1 \xBA\xB0\xC0\xCC \xB8\xB9\xC0\xCC \xBA\xB8\xBF\xA9.\\",
    "##setval 12 3",
    "##if val 12 >= num 2",
    "##modifyval 10 1",
    "##else",
    "##getval 10",
    "##endif",
    // 집으로 간다 / 천문대로 간다
    "##selection 2 \\\xC1\xFD\xC0\xB8\xB7\xCE \xB0\xA3\xB4\xD9\\ "
    "\\\xC3\xB5\xB9\xAE\xB4\xEB\xB7\xCE \xB0\xA3\xB4\xD9\\",
};
// 첫째 날 오후, 바닷가 마을. 주인공이 돌아와 은비를 만난다.
constexpr char kNote[] =
    "\xC3\xB9\xC2\xB0 \xB3\xAF \xBF\xC0\xC8\xC4, \xB9\xD9\xB4\xD9\xB0\xA1 \xB8\xB6\xC0\xBB. "
    "\xC1\xD6\xC0\xCE\xB0\xF8\xC0\xCC \xB5\xB9\xBE\xC6\xBF\xCD \xC0\xBA\xBA\xF1\xB8\xA6 \xB8\xB8\xB3\xAD\xB4\xD9.";

class SceneFiles {
 public:
  SceneFiles() {
    std::string pattern = (fs::temp_directory_path() / "lirae-scene-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    fs::create_directories(root_ / "scene");
    fs::current_path(root_);
  }
  ~SceneFiles() {
    if (!root_.empty()) fs::remove_all(root_);
  }

  // A file of that many lines, written once.
  fs::path File(int lines) {
    const fs::path path = root_ / "scene" / ("big" + std::to_string(lines) + ".txt");
    if (!fs::exists(path)) Write(path, lines);
    return path;
  }

 private:
  static void Write(const fs::path& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    out << "##SceneDescriptor\r\n";
    for (int i = 1; i < lines; ++i) {
      if (i % kCommandEvery == 0) {
        out << kCommands[(i / kCommandEvery) % std::size(kCommands)] << "\r\n";
      } else {
        out << kNote << "\r\n";
      }
    }
  }

  fs::path root_;
};

SceneFiles& Files() {
  static SceneFiles files;
  return files;
}

// What any loader must do at the least: every line of the file into a
// buffer.
void ReadLines(benchmark::State& state) {
  const std::string path = Files().File(static_cast<int>(state.range(0))).string();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char line[512];
    int64_t count = 0;
    while (std::fgets(line, sizeof line, file)) ++count;
    std::fclose(file);
    benchmark::DoNotOptimize(count);
  }
}

void LoadScene(benchmark::State& state) {
  const std::string name = "scene\\" + Files().File(static_cast<int>(state.range(0))).filename().string();
  GameScreen game;
  for (auto _ : state) {
    if (!game.LoadScene(name.c_str())) {
      state.SkipWithError("the scene did not load");
      return;
    }
    benchmark::DoNotOptimize(game.commandCount);
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(ReadLines)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadScene)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv) { return frame_ratio::RunWithRatios(argc, argv, kBaseline); }
