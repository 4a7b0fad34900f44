// Every data file of the bundled game, removed and cut to half in turn: the
// player gets the message the engine names for it and the game goes on
// where it can, never a crash.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "e2e/faults_harness.h"
#include "support/bitmap_file.h"

namespace faults_test {
namespace {

enum class Use {
  Opening,     // drawn only as an opening texture: nothing is shown
  Title,       // the title's pictures: shown, and the title still works
  Window,      // the message and choice windows: the game cannot start
  Story,       // pictures the scenes load: shown, and the story goes on
  Song,        // the six songs: the engine never starts
  FirstScene,  // scene 1
  LaterScene,  // the scenes after it
  Unused,      // read by no command that has an effect
};

enum class Damage { Removed, Halved };

struct DataFile {
  const char* path;  // below the game directory
  Use use;
  int box;  // the choice box whose path reaches the file
};

const DataFile kFiles[] = {
    {"data/op_bg00s.bmp", Use::Opening, 0},
    {"data/op_bg01s.bmp", Use::Opening, 0},
    {"data/op_bg02s.bmp", Use::Opening, 0},
    {"data/title.bmp", Use::Title, 0},
    {"data/menuitem.bmp", Use::Title, 0},
    {"data/textwnd.bmp", Use::Window, 0},
    {"data/textwnd_btn.bmp", Use::Window, 0},
    {"data/textwnd_wait.bmp", Use::Window, 0},
    {"data/selwnd.bmp", Use::Window, 0},
    {"data/selcheck.bmp", Use::Window, 0},
    {"data/bg_town.bmp", Use::Story, 0},
    {"data/bg_room.bmp", Use::Story, 0},
    {"data/bg_hill.bmp", Use::Story, 0},
    {"data/bg_meteor.bmp", Use::Story, 0},
    {"data/bg_observatory.bmp", Use::Story, 1},
    {"data/bg_glimpse.bmp", Use::Story, 1},
    {"data/yr.bmp", Use::Story, 0},
    {"data/yr_e.bmp", Use::Story, 0},
    {"data/yr_m.bmp", Use::Story, 0},
    {"data/hr.bmp", Use::Story, 0},
    {"data/hr_e.bmp", Use::Story, 0},
    {"data/hr_m.bmp", Use::Story, 0},
    {"data/em.bmp", Use::Story, 0},
    {"midi/m_op.mid", Use::Song, 0},
    {"midi/m_menu.mid", Use::Song, 0},
    {"midi/m_room.mid", Use::Song, 0},
    {"midi/m_normal.mid", Use::Song, 0},
    {"midi/m_ba.mid", Use::Song, 0},
    {"midi/m_ed.mid", Use::Song, 0},
    {"scene/scn001.txt", Use::FirstScene, 0},
    {"scene/scn002.txt", Use::LaterScene, 0},
    {"scene/scn003.txt", Use::LaterScene, 1},
    {"scene/scn004.txt", Use::LaterScene, 0},
    {"scene/scn005.txt", Use::LaterScene, 0},
    {"scene/scn006.txt", Use::LaterScene, 1},
    {"wav/wave.wav", Use::Unused, 0},
};

// A scene that stands still ignores Escape near the end of the run; the
// close button ends it.
constexpr int kEscapeStep = kFullRun - 10;
constexpr int kCloseStep = kFullRun - 5;

// "data/yr.bmp" as the game names it: "data\yr.bmp".
std::string WindowsName(const std::string& path) {
  std::string name = path;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// The scene that ends the path through the given box.
std::string LastScene(int box) { return box == 0 ? "scene\\scn005.txt" : "scene\\scn006.txt"; }

class DataFaultTest : public ::testing::TestWithParam<std::tuple<DataFile, Damage>> {
 protected:
  void SetUp() override {
    std::tie(file_, damage_) = GetParam();
    if (damage_ == Damage::Removed) {
      game_.Remove(file_.path);
    } else {
      game_.CutToHalf(file_.path);
    }
  }

  // Plays the path to the file; the run ends after `frames` steps unless
  // the player ends it sooner at `lastStep`.
  Outcome Play(int frames, const std::string& more = "", int lastStep = 0) {
    Outcome run = game_.Play(ClickThrough(file_.box) + more, frames, {"--answer", "yes"});
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
    EXPECT_EQ(static_cast<int>(run.trace.size()), lastStep ? lastStep : frames) << "the run ended early";
    return run;
  }

  std::string PictureBox() const { return "BMP 파일 로드 실패: " + WindowsName(file_.path) + " -> OK"; }

  DataFile file_{};
  Damage damage_ = Damage::Removed;
  GameCopy game_;
};

TEST_P(DataFaultTest, GetsItsMessageAndTheGameGoesOn) {
  switch (file_.use) {
    case Use::Opening: {
      const Outcome run = Play(kFirstLineRun);
      EXPECT_TRUE(run.boxes.empty()) << run.standardError;
      EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::GameRun);
      break;
    }
    case Use::Title: {
      const Outcome run = Play(kFirstLineRun);
      EXPECT_EQ(run.boxes, std::vector<std::string>{PictureBox()});
      EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::GameRun) << "the title's menu still starts the game";
      break;
    }
    case Use::Window: {
      const Outcome run = Play(kFirstLineRun);
      EXPECT_EQ(run.boxes, std::vector<std::string>{PictureBox()}) << "one message, not one a step";
      for (const TraceLine& line : run.trace) ASSERT_NE(line.state, GameApp::GameRun) << "step " << line.step;
      EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::TitleRun) << "back at the title";
      break;
    }
    case Use::Story: {
      const Outcome run = Play(kFullRun);
      ASSERT_FALSE(run.boxes.empty());
      for (const std::string& box : run.boxes) EXPECT_EQ(box, PictureBox());
      EXPECT_TRUE(run.VisitedScene(LastScene(file_.box))) << "the story went on to its end";
      EXPECT_EQ(run.At(kFullRun).state, GameApp::TitleRun);
      break;
    }
    case Use::Song: {
      const Outcome run = Play(60);
      EXPECT_EQ(run.boxes, std::vector<std::string>{"DirectMusic: " + WindowsName(file_.path) + " -> OK"});
      EXPECT_NE(run.standardError.find("lirae: " + WindowsName(file_.path) + ": "), std::string::npos)
          << "standard error says why: " << run.standardError;
      for (const TraceLine& line : run.trace) ASSERT_EQ(line.state, GameApp::NotStarted) << "step " << line.step;
      break;
    }
    case Use::FirstScene:
    case Use::LaterScene: {
      if (damage_ == Damage::Halved) {
        // Cut before its last lines, the scene never names the next one:
        // the game stands still in it, Escape and all, and only the close
        // button ends it.
        const std::string leave =
            std::to_string(kEscapeStep) + " key escape\n" + std::to_string(kCloseStep) + " close\n";
        const Outcome run = Play(kFullRun, leave, kCloseStep - 1);
        EXPECT_EQ(run.boxes, std::vector<std::string>{"확인: 정말로 끝내시겠습니까? -> Yes"});
        const TraceLine still = run.At(kCloseStep - 1);
        EXPECT_EQ(still.state, GameApp::GameRun);
        EXPECT_EQ(still.scene, WindowsName(file_.path));
        EXPECT_EQ(still.programCounter, still.commandCount);
      } else if (file_.use == Use::FirstScene) {
        const Outcome run = Play(kFirstLineRun);
        EXPECT_EQ(run.boxes, std::vector<std::string>{"오류: 파일을 열지 못했습니다. -> OK"});
        EXPECT_EQ(run.At(kFirstLineRun).state, GameApp::TitleRun);
      } else {
        const Outcome run = Play(kFullRun);
        const std::vector<std::string> expected = {"오류: 파일을 열지 못했습니다. -> OK",
                                                   "파일을 찾을 수 없습니다: " + WindowsName(file_.path) + " -> OK"};
        EXPECT_EQ(run.boxes, expected);
        EXPECT_EQ(run.At(kFullRun).state, GameApp::TitleRun);
      }
      break;
    }
    case Use::Unused: {
      const Outcome run = Play(kFullRun);
      EXPECT_TRUE(run.boxes.empty()) << run.standardError;
      EXPECT_TRUE(run.VisitedScene(LastScene(file_.box)));
      break;
    }
  }
}

// Every picture of the game replaced by one far smaller or far wider than
// its place: blits and keys work on what there is, and the story goes on.
TEST(PictureSizeFaultTest, PicturesOfTheWrongSizeAreDrawnAsFarAsTheyGo) {
  const struct {
    int width;
    int height;
  } sizes[] = {{1, 1}, {4000, 3}};
  for (const auto& size : sizes) {
    GameCopy game;
    for (const fs::directory_entry& entry : fs::directory_iterator(game.File("data"))) {
      WriteSolidBitmap(entry.path(), size.width, size.height, 0x336699);
    }
    const Outcome run = game.Play(ClickThrough(0), kFullRun);
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
    EXPECT_TRUE(run.boxes.empty()) << run.standardError;
    EXPECT_TRUE(run.VisitedScene(LastScene(0))) << size.width << " x " << size.height;
    EXPECT_EQ(run.At(kFullRun).state, GameApp::TitleRun);
  }
}

std::string CaseName(const ::testing::TestParamInfo<DataFaultTest::ParamType>& info) {
  std::string name = std::get<0>(info.param).path;
  for (char& c : name) {
    if (c == '/' || c == '.') c = '_';
  }
  return name + (std::get<1>(info.param) == Damage::Removed ? "_removed" : "_halved");
}

INSTANTIATE_TEST_SUITE_P(BundledGame, DataFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::Values(Damage::Removed, Damage::Halved)),
                         CaseName);

}  // namespace
}  // namespace faults_test
