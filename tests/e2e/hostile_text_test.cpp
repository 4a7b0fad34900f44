// Texts from outside the engine holding a terminal's control sequences: a
// key of game.ini or settings.ini, a scene's line, a file name, a word of
// the input script, a path from the environment, the game folder's name.
// Each run says its line with the controls shown as \xHH, and no control
// byte of those texts reaches standard error or the checker's report raw.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/faults_harness.h"

namespace faults_test {
namespace {

// A terminal's title set to "x", and its screen cleared.
constexpr const char kRetitle[] = "\x1b]0;x\x07";
constexpr const char kClear[] = "\x1b[2J";
// "가" in CP949 and in UTF-8.
constexpr const char kGaCp949[] = "\xb0\xa1";
constexpr const char kGaUtf8[] = "\xea\xb0\x80";

void Replace(const GameCopy& game, const std::string& relative, const std::string& from, const std::string& to) {
  std::string text = ReadFileText(game.File(relative));
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  game.Write(relative, text.replace(at, from.size(), to));
}

// The first scene's opening picture renamed so that it is missing.
void PictureNamedWithControls(GameCopy& game) {
  Replace(game, "scene/scn001.txt", "##loadbg data\\bg_town.bmp", "##loadbg data\\bg" + std::string(kRetitle) + ".bmp");
}

// A line of the second scene longer than the window, its last words Hangul
// around ESC, so that the checker quotes them.
void LineOfHangulAndControls(GameCopy& game) {
  const std::string scene = ReadFileText(game.File("scene/scn002.txt"));
  const size_t say = scene.find("##say 1 \\");
  const size_t end = scene.find('\n', say);
  std::string line = "##say 1 \\" + std::string(252, 'a') + " " + kGaCp949 + kClear + kGaCp949 + "\\";
  game.Write("scene/scn002.txt", scene.substr(0, say) + line + scene.substr(end));
}

// The first choice of the first scene, which labels an edge of the graph.
void ChoiceWithControls(GameCopy& game) {
  const std::string scene = ReadFileText(game.File("scene/scn001.txt"));
  const size_t first = scene.find("##selection 2 \\") + std::string("##selection 2 \\").size();
  const size_t end = scene.find('\\', first);
  game.Write("scene/scn001.txt", scene.substr(0, first) + kClear + "go" + scene.substr(end));
}

struct Case {
  const char* name;
  std::function<void(GameCopy&)> prepare;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int status;
  std::string line;  // in standard error or output, with the controls shown
};

std::vector<std::string> Headless(int frames, const std::string& input = "") {
  std::vector<std::string> words = {"--headless", "--game", "game", "--frames", std::to_string(frames)};
  if (!input.empty()) words.insert(words.end(), {"--input", input});
  return words;
}

std::vector<std::string> Check() { return {"--check", "--game", "game"}; }

std::vector<std::string> With(std::vector<std::string> words, const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // clang-format off
      {"a game.ini key", [](GameCopy& g) { g.Write("game.ini", std::string(kRetitle) + "key = 1\n"); },
       Headless(3), {}, 0, "lirae: game/game.ini:1: unknown key '\\x1b]0;x\\x07key'"},
      {"--check over a game.ini key", [](GameCopy& g) { g.Write("game.ini", std::string(kRetitle) + "key = 1\n"); },
       Check(), {}, 0, "game/game.ini:1: warning: unknown key '\\x1b]0;x\\x07key'"},
      {"a UTF-8 game.ini key holding a C1 control", [](GameCopy& g) { g.Write("game.ini", "\xef\xbb\xbf\xc2\x9b" "2J = 1\n"); },
       Headless(3), {}, 0, "unknown key '\\xc2\\x9b2J'"},
      {"--check over a line of Hangul and ESC", LineOfHangulAndControls, Check(), {}, 1,
       std::string("' ") + kGaUtf8 + "\\x1b[2J" + kGaUtf8 + "' is never shown"},
      {"a missing picture named with controls", PictureNamedWithControls, Headless(800, "input.txt"), {}, 0,
       ": data\\bg\\x1b]0;x\\x07.bmp -> OK"},
      {"--check over a missing picture named with controls", PictureNamedWithControls, Check(), {}, 1,
       "error: background 'data\\bg\\x1b]0;x\\x07.bmp' is missing"},
      {"--graph over a choice holding ESC", ChoiceWithControls, With(Check(), {"--graph"}), {}, 0,
       "\"scn001\" -> \"scn002\" [label=\"\\\\x1b[2Jgo\"]"},
      {"a word of the input script", [](GameCopy& g) { WriteFileText(g.Root() / "keys.txt", "5 key " + std::string(kClear) + "\n"); },
       Headless(10, "keys.txt"), {}, 2, "lirae: keys.txt: line 1: unknown key '\\x1b[2J'"},
      {"a settings.ini key",
       [](GameCopy& g) {
         fs::create_directories(g.Root() / "data");
         WriteFileText(g.Root() / "data" / "settings.ini", std::string(kRetitle) + " = 3\n");
       },
       With(Headless(3), {"--data-dir", "data"}), {}, 0, "lirae: settings.ini: line 1: unknown key '\\x1b]0;x\\x07'"},
      {"LIRAE_FONT naming a missing file", [](GameCopy&) {}, Headless(800, "input.txt"),
       {"LIRAE_FONT=font" + std::string(kClear) + ".ttf"}, 0, "lirae: cannot use font file font\\x1b[2J.ttf"},
      {"LIRAE_SOUNDFONT naming a missing file", [](GameCopy&) {}, With(Headless(60), {"--audio-out", "song.wav"}),
       {"LIRAE_SOUNDFONT=sound" + std::string(kClear) + ".sf2"}, 0, "looked for sound\\x1b[2J.sf2"},
      {"--check over a game folder named with ESC",
       [](GameCopy& g) { fs::rename(g.Game(), g.Root() / ("ga" + std::string(kClear) + "me")); },
       {"--check", "--game", "ga" + std::string(kClear) + "me"}, {}, 0,
       "0 errors, 1 warning in 6 scene files in ga\\x1b[2Jme"},
      {"a game.ini key in a game folder named with a line end",
       [](GameCopy& g) {
         g.Write("game.ini", "key = 1\n");
         fs::rename(g.Game(), g.Root() / "ga\nme");
       },
       {"--headless", "--game", "ga\nme", "--frames", "3"}, {}, 0, "lirae: ga\\x0ame/game.ini:1: unknown key 'key'"},
      // clang-format on
  };
  return cases;
}

class HostileTextTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileTextTest, SaysItsLineWithTheControlsShown) {
  const Case& c = Cases()[GetParam()];
  GameCopy game;
  WriteFileText(game.Root() / "input.txt", ToFirstLine());
  c.prepare(game);
  const Outcome run = game.Launch(c.arguments, c.environment);
  EXPECT_EQ(run.status, c.status) << run.standardError;
  const std::string said = run.standardError + ReadFileText(game.Root() / "stdout.txt");
  EXPECT_NE(said.find(c.line), std::string::npos) << said.substr(0, 4000);
  for (const char* raw : {"\x1b", "\x07", "\xc2\x9b"}) EXPECT_EQ(said.find(raw), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTextTest, ::testing::Range(size_t{0}, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return e2e::TestNameOf(Cases()[info.param].name);
                         });

}  // namespace
}  // namespace faults_test
