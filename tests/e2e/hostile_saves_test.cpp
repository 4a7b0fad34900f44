// The player's saves made hostile, or left behind by an edit of the game:
// each run of the built program over a player's folder whose files were
// first written by the engine itself ends with its line and exit status,
// and a save that cannot be loaded changes nothing on disk.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <map>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/faults_harness.h"
#include "player/save_file.h"

namespace faults_test {
namespace {

// The first line's quick save, then that line passed: the autosave of a
// player who has played.
std::string SaveAndPlayOn() { return ToFirstLine() + "710 key f5\n720 click 290 125\n"; }
constexpr int kSaveAndPlayOnSteps = 760;

// The continue key at the title, then a new game to its first line, which
// is not passed.
constexpr char kContinueThenNewGame[] = "2 key escape\n640 key f9\n660 click 550 300\n700 click 290 125\n";
// The load screen at the title, its first page and its first cell, the
// autosave, chosen.
constexpr char kLoadTheAutosave[] = "2 key escape\n640 key f3\n645 key pageup\n650 key return\n";

// Rewrites a save of the folder the engine wrote.
void Change(const fs::path& file, const std::function<void(SaveRecord&)>& change) {
  SaveRecord record;
  std::string reason;
  ASSERT_TRUE(DecodeSave(ReadFileText(file), &record, &reason)) << file << ": " << reason;
  change(record);
  WriteFileText(file, EncodeSave(record));
}

// A place past the end of the scene: the scene was cut after the save.
void PastTheSceneEnd(SaveRecord& r) { r.game.commandIndex = 60000; }

CharacterSnapshot TalkingFace(int mouth, int eyes, int clock) {
  return CharacterSnapshot{true, 0, "yr", 100, 0, 1, mouth, eyes, clock};
}

struct Case {
  const char* name;
  std::function<void(const GameCopy&)> prepareGame;  // before the engine writes the saves
  std::function<void(const fs::path& folder)> prepareSaves;
  std::string input;
  int steps;
  const char* message;  // in standard error; empty: no line of the engine's
  bool keepsSaves;      // the player's folder is byte for byte as it was
  std::function<void(const Outcome&)> check;
};

void Nothing(const GameCopy&) {}
void NoCheck(const Outcome&) {}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // clang-format off
      {"a continue over an autosave whose scene was cut, then a new game", Nothing,
       [](const fs::path& f) { Change(f / "auto.sav", PastTheSceneEnd); }, kContinueThenNewGame, 760,
       "auto.sav' cannot be loaded: game/scene/scn001.txt no longer holds the saved place", true,
       [](const Outcome& run) { EXPECT_EQ(run.At(650).state, GameApp::TitleRun) << "no new game from the load"; }},
      {"the load screen over an autosave whose scene was cut", Nothing,
       [](const fs::path& f) { Change(f / "auto.sav", PastTheSceneEnd); }, kLoadTheAutosave, 700,
       "auto.sav' cannot be loaded: game/scene/scn001.txt no longer holds the saved place", true,
       [](const Outcome& run) { EXPECT_EQ(run.At(690).state, GameApp::TitleRun); }},
      {"a continue over an autosave whose scene is gone", Nothing,
       [](const fs::path& f) { Change(f / "auto.sav", [](SaveRecord& r) { r.game.sceneName = "scene\\scn009.txt"; }); },
       kContinueThenNewGame, 760, "auto.sav' cannot be loaded: game/scene/scn009.txt is not in this game", true, NoCheck},
      {"a quick load in the story over a save whose scene was cut", Nothing,
       [](const fs::path& f) { Change(f / "quick.sav", PastTheSceneEnd); }, ToFirstLine() + "710 key f9\n", 760,
       "quick.sav' cannot be loaded: game/scene/scn001.txt no longer holds the saved place", true,
       [](const Outcome& run) { EXPECT_EQ(run.At(750).programCounter, run.At(705).programCounter); }},
      {"a new game played to its first line and left", Nothing, [](const fs::path&) {},
       "2 key escape\n640 click 550 300\n660 click 290 125\n700 key escape\n", 760, "", true, NoCheck},
      {"a character loaded with an empty name saved and loaded",
       [](const GameCopy& g) {
         std::string scene = ReadFileText(g.File("scene/scn001.txt"));
         scene.insert(scene.find("##initend"), "##loadchar 0\n");
         g.Write("scene/scn001.txt", scene);
       },
       [](const fs::path&) {}, SaveAndPlayOn() + "740 key f9\n", 780, "", false,
       [](const Outcome& run) { EXPECT_EQ(run.At(770).programCounter, run.At(705).programCounter); }},
      {"every slot filled, odd names, a portrait at the int's ends, saved and loaded",
       [](const GameCopy& g) {
         std::string scene = ReadFileText(g.File("scene/scn001.txt"));
         scene.insert(scene.find("##initend"), "##loadchar 0 \x1b]0;title\x07\xB0 1\n##loadchar 1\n"
                                               "##loadchar 3 " + std::string(400, 'n') + " 0\n##loadchar 4 e 2\n"
                                               "##appear 0 2147483647 -2147483648 -1\n");
         g.Write("scene/scn001.txt", scene);
       },
       [](const fs::path&) {}, SaveAndPlayOn() + "740 key f9\n", 780, "", false,
       [](const Outcome& run) { EXPECT_EQ(run.At(770).programCounter, run.At(705).programCounter); }},
      {"a picture of the whole screen", Nothing,
       [](const fs::path& f) {
         Change(f / "auto.sav", [](SaveRecord& r) {
           r.thumbnailWidth = kScreenWidth;
           r.thumbnailHeight = kScreenHeight;
           r.thumbnail.assign(size_t{kScreenWidth} * kScreenHeight * 3, 200);
         });
       },
       kLoadTheAutosave, 700, "auto.sav' cannot be loaded: the picture is 640 x 480, not 128 x 96", true, NoCheck},
      {"a time of 300 bytes", Nothing,
       [](const fs::path& f) { Change(f / "auto.sav", [](SaveRecord& r) { r.savedText = std::string(300, '9'); }); },
       kLoadTheAutosave, 700, "auto.sav' cannot be loaded: the time is too long", true, NoCheck},
      {"a mouth at the int's end", Nothing,
       [](const fs::path& f) {
         Change(f / "quick.sav", [](SaveRecord& r) { r.game.characters[0] = TalkingFace(INT_MAX, 0, 0); });
       },
       ToFirstLine() + "710 key f9\n", 760, "quick.sav' cannot be loaded: a character's face is out of range", true,
       NoCheck},
      {"eyes and their clock at the int's ends", Nothing,
       [](const fs::path& f) {
         Change(f / "quick.sav", [](SaveRecord& r) { r.game.characters[0] = TalkingFace(1, INT_MAX, INT_MIN); });
       },
       ToFirstLine() + "710 key f9\n", 760, "quick.sav' cannot be loaded: a character's face is out of range", true,
       NoCheck},
      // clang-format on
  };
  return cases;
}

class HostileSavesTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileSavesTest, EndsWithItsLineAndChangesNothingItShouldNot) {
  const Case& c = Cases()[GetParam()];
  GameCopy game;
  c.prepareGame(game);
  const Outcome first = game.Play(SaveAndPlayOn(), kSaveAndPlayOnSteps, {"--data-dir", "data"});
  ASSERT_EQ(first.status, 0) << first.standardError;
  const fs::path folder = e2e::OnlyFolder(game.Root() / "data");
  ASSERT_TRUE(fs::exists(folder / "auto.sav")) << first.standardError;
  ASSERT_TRUE(fs::exists(folder / "quick.sav"));
  c.prepareSaves(folder);
  const std::map<std::string, std::string> saves = e2e::EntriesBelow(game.Root() / "data");
  const std::map<std::string, std::string> gameFiles = e2e::EntriesBelow(game.Game());

  const Outcome run = game.Play(c.input, c.steps, {"--data-dir", "data"});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
  if (*c.message == '\0') {
    EXPECT_EQ(run.standardError.find("lirae:"), std::string::npos) << run.standardError;
  } else {
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  }
  if (c.keepsSaves) {
    EXPECT_EQ(e2e::EntriesBelow(game.Root() / "data"), saves);
  }
  EXPECT_EQ(e2e::EntriesBelow(game.Game()), gameFiles) << "nothing written into the game folder";
  c.check(run);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSavesTest, ::testing::Range(size_t{0}, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return e2e::TestNameOf(Cases()[info.param].name);
                         });

}  // namespace
}  // namespace faults_test
