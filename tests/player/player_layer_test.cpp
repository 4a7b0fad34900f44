#include "player/player_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/services.h"
#include "player/fake_story.h"
#include "player/layer_text.h"
#include "support/game_path_fixture.h"

namespace {

namespace fs = std::filesystem;

// The layer's words as drawn: CP949.
std::string Cp949(const char* utf8) { return Utf8ToCp949(utf8); }

class PlayerLayerTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    WriteFile("scene/scn001.txt", "##SceneDescriptor\n");
    data_ = Root() / "data-home";
    layer_ = std::make_unique<PlayerLayer>(story_, PlayerPaths{data_.string(), (data_ / "settings.ini").string()});
  }

  // One step: the layer's look at the keys, then the finished frame.
  bool Step() {
    const bool held = layer_->BeforeStep(keys_);
    canvas_ = FakeCanvas{};
    layer_->AfterFrame(canvas_);
    keys_.pressed.clear();
    return held;
  }

  void Press(int key) {
    keys_.pressed.insert(key);
    Step();
  }

  // The layer's look at one step's presses; the presses it left to the game.
  std::set<int> PressLeaving(std::set<int> presses) {
    keys_.pressed = std::move(presses);
    layer_->BeforeStep(keys_);
    std::set<int> left;
    left.swap(keys_.pressed);
    return left;
  }

  // The story comes to rest at a line or a choice, as the engine tells it.
  void Rest(int index, StoryRest rest) {
    story_.RestAt(index, rest);
    if (rest == StoryRest::Choice) {
      layer_->OnChoiceOpened(story_.place);
    } else {
      layer_->OnLineRest(story_.place, story_.line);
    }
  }

  bool Saved(const std::string& name) const { return fs::exists(data_ / name); }

  FakeStory story_;
  FakeKeys keys_;
  FakeCanvas canvas_;
  fs::path data_;
  std::unique_ptr<PlayerLayer> layer_;
};

TEST_F(PlayerLayerTest, SkipFinishesAndPassesOnlyLinesReadBefore) {
  keys_.held = {VK_CONTROL};
  Rest(0, StoryRest::Typing);
  Step();
  EXPECT_EQ(story_.finishes, 0) << "a line never read stops the skip";

  Rest(1, StoryRest::Typing);
  Rest(0, StoryRest::Typing);  // back at the line read before
  Step();
  EXPECT_EQ(story_.finishes, 1);
  story_.place.rest = StoryRest::Waiting;
  Step();
  EXPECT_EQ(story_.advances, 1);
  EXPECT_TRUE(canvas_.Shows(Cp949("넘기기")));

  story_.messageShown = false;
  Step();
  EXPECT_EQ(story_.advances, 1) << "a hidden message window is not skipped";
}

TEST_F(PlayerLayerTest, ToggledSkipEndsAtAChoice) {
  Rest(0, StoryRest::Waiting);
  Rest(1, StoryRest::Waiting);
  Rest(0, StoryRest::Waiting);
  Press(VK_TAB);
  EXPECT_EQ(story_.advances, 1);
  Rest(2, StoryRest::Choice);
  Step();
  Rest(0, StoryRest::Waiting);
  Step();
  EXPECT_EQ(story_.advances, 1) << "the choice ended the skip";
  EXPECT_FALSE(canvas_.Marked());
}

TEST_F(PlayerLayerTest, AutoModeAdvancesAWaitingLineAfterItsPause) {
  Rest(0, StoryRest::Waiting);
  Press('A');
  const int pause = (1000 + 50 * 1) * 60 / 1000;  // the default pause and one character
  for (int step = 2; step < pause; ++step) Step();
  EXPECT_EQ(story_.advances, 0);
  Step();
  EXPECT_EQ(story_.advances, 1);
  EXPECT_TRUE(canvas_.Shows(Cp949("자동")));
}

TEST_F(PlayerLayerTest, AQuickSaveIsTakenOnlyWhereTheStoryRests) {
  story_.inStory = true;
  Press(VK_F5);
  EXPECT_FALSE(Saved("quick.sav"));
  EXPECT_TRUE(canvas_.Shows(Cp949("선택지에서만 저장할 수 있습니다")));

  Rest(4, StoryRest::Choice);
  Press(VK_F5);
  ASSERT_TRUE(Saved("quick.sav"));
  Press(VK_F9);
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored[0].commandIndex, 4);
  EXPECT_EQ(story_.restored[0].song, 2);
}

TEST_F(PlayerLayerTest, ASaveOfASceneThatIsGoneIsNotRestored) {
  Rest(4, StoryRest::Waiting);
  Press(VK_F5);
  fs::remove(Root() / "scene/scn001.txt");
  Press(VK_F9);
  EXPECT_TRUE(story_.restored.empty());
  EXPECT_TRUE(canvas_.Shows(Cp949("이 게임에 없습니다")));
}

TEST_F(PlayerLayerTest, EscapeAtAnOpenChoiceWritesNoSave) {
  layer_->OnSceneBegan("scene\\scn001.txt");
  Rest(0, StoryRest::Waiting);
  ASSERT_TRUE(Saved("auto.sav")) << "the scene's first rest";
  fs::remove(data_ / "auto.sav");
  Rest(1, StoryRest::Choice);
  keys_.held = {VK_ESCAPE};
  for (int step = 0; step < 100; ++step) Press(VK_ESCAPE);
  EXPECT_FALSE(Saved("auto.sav")) << "the game does not leave a choice on Escape";

  layer_->OnLeftForTitle();
  EXPECT_TRUE(Saved("auto.sav"));
}

TEST_F(PlayerLayerTest, TheBacklogHoldsTheGameAndDrawsOnlyWhileOpen) {
  story_.line = StoryLine{"\xBF\xB9\xB8\xB0", "\xB3\xBB \xC2\xF7\xB7\xCA"};  // 예린: 내 차례
  Rest(0, StoryRest::Waiting);
  Step();
  EXPECT_FALSE(canvas_.Marked());
  keys_.pressed = {VK_PRIOR};
  EXPECT_TRUE(Step());
  EXPECT_TRUE(canvas_.Shows(story_.line.text));
  EXPECT_TRUE(canvas_.Shows(story_.line.speaker));
  keys_.pressed = {VK_ESCAPE};
  EXPECT_TRUE(Step());
  keys_.held = {VK_ESCAPE};
  EXPECT_TRUE(Step()) << "the key that closed it is still down";
  keys_.held.clear();
  EXPECT_FALSE(Step());
  EXPECT_FALSE(canvas_.Marked());
}

TEST_F(PlayerLayerTest, AtTheTitleContinueAsksForTheNewestSave) {
  story_.atTitle = true;
  Press(VK_F9);
  EXPECT_TRUE(story_.restored.empty());
  EXPECT_TRUE(canvas_.Shows(Cp949("이어할 곳이")));

  Rest(3, StoryRest::Waiting);
  Press(VK_F5);
  story_.inStory = false;
  story_.atTitle = true;
  Press(VK_F9);
  ASSERT_EQ(story_.restored.size(), 1u);
  layer_->OnRestored(story_.restored[0], RestoreResult::Restored);
  Step();
  EXPECT_TRUE(canvas_.Shows(Cp949("불러왔습니다")));
}

TEST_F(PlayerLayerTest, TheSettingsScreenSetsTheTypingPaceAndKeepsIt) {
  story_.inStory = true;
  Press(VK_F1);
  Press(VK_RETURN);  // text speed 100 -> 150
  EXPECT_EQ(story_.pace, 150);
  Press(VK_ESCAPE);
  EXPECT_NE(ReadFileText(data_ / "settings.ini").find("text_speed = 150"), std::string::npos);
}

TEST_F(PlayerLayerTest, AtTheTitleTheArrowsHighlightAndThenReturnAndSpaceChoose) {
  story_.atTitle = true;
  story_.titleItem = 0;  // under the mouse
  for (const int key : {VK_RETURN, VK_SPACE}) {
    EXPECT_EQ(PressLeaving({key}), std::set<int>{key}) << "the game's key until the arrows were used";
  }
  EXPECT_TRUE(PressLeaving({VK_DOWN, VK_RETURN}).empty()) << "pending from before, dropped";
  EXPECT_TRUE(story_.titleChosen.empty());

  const struct {
    int shown;
    int key;
    int highlighted;
  } moves[] = {{-1, VK_DOWN, 0}, {-1, VK_UP, 3}, {0, VK_DOWN, 1}, {2, VK_UP, 1}, {3, VK_DOWN, 3}, {0, VK_UP, 0}};
  for (const auto& move : moves) {
    story_.titleItem = move.shown;
    EXPECT_TRUE(PressLeaving({move.key}).empty());
    EXPECT_EQ(story_.titleItem, move.highlighted) << "from " << move.shown;
  }
  EXPECT_TRUE(PressLeaving({VK_RETURN, VK_SPACE}).empty()) << "the game sees neither";
  EXPECT_EQ(story_.titleChosen, std::vector<int>{0});
  EXPECT_TRUE(PressLeaving({VK_SPACE}).empty()) << "the item still shown (quitting was answered No)";
  EXPECT_EQ(story_.titleChosen.size(), 2u);

  story_.titleItem = 2;  // the mouse moved
  EXPECT_EQ(PressLeaving({VK_RETURN}), std::set<int>{VK_RETURN});
  PressLeaving({VK_DOWN});
  story_.RestAt(0, StoryRest::Waiting);  // into the story and back, the mouse over the item
  PressLeaving({});
  story_.inStory = false;
  story_.atTitle = true;
  EXPECT_EQ(PressLeaving({VK_RETURN}), std::set<int>{VK_RETURN});
  EXPECT_EQ(story_.titleChosen.size(), 2u);
}

TEST_F(PlayerLayerTest, AtAChoiceTheArrowsOrDigitsPickABoxAndThenReturnChoosesIt) {
  Rest(5, StoryRest::Choice);
  story_.choiceCount = 2;
  EXPECT_EQ(PressLeaving({VK_RETURN}), std::set<int>{VK_RETURN});
  EXPECT_EQ(PressLeaving({'3'}), std::set<int>{'3'}) << "no third box";
  EXPECT_EQ(story_.choiceBox, -1);
  EXPECT_TRUE(PressLeaving({'2'}).empty());
  EXPECT_EQ(story_.choiceBox, 1);
  EXPECT_TRUE(PressLeaving({VK_UP}).empty());
  EXPECT_EQ(story_.choiceBox, 0);

  // The layer's own screens keep their keys.
  Press(VK_F1);
  EXPECT_TRUE(PressLeaving({VK_DOWN}).empty());
  EXPECT_EQ(story_.choiceBox, 0);
  Press(VK_ESCAPE);
  Step();
  EXPECT_TRUE(PressLeaving({VK_SPACE}).empty());
  EXPECT_EQ(story_.boxesChosen, std::vector<int>{0});

  Rest(6, StoryRest::Choice);  // the next choice, the mouse over its first box
  EXPECT_EQ(PressLeaving({VK_RETURN}), std::set<int>{VK_RETURN});
  EXPECT_EQ(story_.boxesChosen.size(), 1u);
}

// English while it lives, Korean again after.
class EnglishWhileAlive {
 public:
  EnglishWhileAlive() { SetLayerLanguage(LayerLanguage::English); }
  ~EnglishWhileAlive() { SetLayerLanguage(LayerLanguage::Korean); }
};

TEST_F(PlayerLayerTest, NoticesAndMarksAreKoreanUnlessEnglishIsAsked) {
  Rest(0, StoryRest::Waiting);
  keys_.held = {VK_CONTROL};
  Press(VK_F9);
  EXPECT_TRUE(canvas_.Shows(Cp949("quick.sav에 아직 저장된 것이 없습니다")));
  EXPECT_TRUE(canvas_.Shows(Cp949("넘기기")));
  const EnglishWhileAlive english;
  Press(VK_F9);
  EXPECT_TRUE(canvas_.Shows("Nothing saved in quick.sav yet"));
  EXPECT_TRUE(canvas_.Shows("SKIP"));
}

// A notice longer than the window's width wraps at a blank, and one too
// long for two rows ends in an ellipsis: nothing runs past the edge.
TEST_F(PlayerLayerTest, ALongNoticeWrapsToTwoRowsAtMost) {
  const std::string ellipsis = "\xA1\xA6";
  const struct {
    size_t nameBytes;
    size_t rows;
    bool shortened;
  } cases[] = {{10, 1, false}, {80, 2, false}, {300, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nameBytes);
    GameSnapshot snapshot;
    snapshot.sceneName = "scene\\" + std::string(c.nameBytes - 6, 'n');
    layer_->OnRestored(snapshot, RestoreResult::NotRebuilt);
    Step();
    ASSERT_EQ(canvas_.texts.size(), c.rows);
    for (const std::string& row : canvas_.texts) EXPECT_LE(6 + 7 * row.size(), 640u) << row;
    EXPECT_EQ(
        canvas_.texts.back().size() >= 2 && canvas_.texts.back().substr(canvas_.texts.back().size() - 2) == ellipsis,
        c.shortened);
    EXPECT_EQ(canvas_.texts.front().rfind(Cp949("저장된 장면을 되살릴 수 없습니다:"), 0), 0u);
  }
}

// ---- The menu

const char* const kStoryItems[] = {"저장",      "불러오기",      "설정",     "지난 대사",
                                   "빠른 저장", "빠른 불러오기", "타이틀로", "끝내기"};

TEST_F(PlayerLayerTest, F10OpensTheMenuWhichHoldsTheGameUntilClosed) {
  Rest(0, StoryRest::Waiting);
  for (const int close : {VK_ESCAPE, VK_RBUTTON, kMenuKey}) {
    SCOPED_TRACE(close);
    keys_.pressed = {kMenuKey};
    EXPECT_TRUE(Step());
    for (const char* item : kStoryItems) EXPECT_TRUE(canvas_.Shows(Cp949(item))) << item;
    Press('A');  // auto mode and skip stay off while the menu shows: no mark once it closed
    Press(VK_TAB);
    keys_.pressed = {close};
    keys_.held = {close};
    EXPECT_TRUE(Step());
    keys_.held.clear();
    EXPECT_FALSE(Step());
    EXPECT_FALSE(canvas_.Marked());
  }
  EXPECT_EQ(PressLeaving({VK_RETURN, VK_LBUTTON}), (std::set<int>{VK_RETURN, VK_LBUTTON})) << "the game's keys again";
  EXPECT_EQ(story_.advances + story_.finishes + story_.leavesForTitle + story_.quitQuestions, 0);
}

TEST_F(PlayerLayerTest, EachItemOfTheStorysMenuDoesWhatItsKeyDoes) {
  story_.line = StoryLine{"", Cp949("첫 대사")};
  Rest(0, StoryRest::Waiting);
  // Down from the first item this many times, then Return.
  const auto choose = [&](const std::vector<int>& moves) {
    Press(kMenuKey);
    for (const int key : moves) Press(key);
    keys_.pressed = {VK_RETURN};
    EXPECT_TRUE(Step());
  };
  const auto closeScreen = [&] {
    Press(VK_ESCAPE);
    EXPECT_FALSE(Step());
  };
  // The screens of F2, F3, F1 and Page Up.
  const struct {
    int downs;
    const char* shows;
  } screens[] = {{0, "그 칸에 저장"}, {1, "그 칸을 불러오기"}, {2, "글자 속도"}, {3, "첫 대사"}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.shows);
    choose(std::vector<int>(screen.downs, VK_DOWN));
    EXPECT_TRUE(canvas_.Shows(Cp949(screen.shows)));
    EXPECT_FALSE(canvas_.Shows(Cp949("타이틀로"))) << "the menu closed";
    closeScreen();
  }
  choose({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
  EXPECT_TRUE(Saved("quick.sav"));
  choose({VK_END, VK_UP, VK_UP});
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored[0].commandIndex, 0);
  choose({VK_HOME, VK_UP, VK_UP});
  EXPECT_EQ(story_.leavesForTitle, 1);
  choose({VK_UP});
  EXPECT_EQ(story_.quitQuestions, 1);
  EXPECT_EQ(story_.leavesForTitle, 1);
}

TEST_F(PlayerLayerTest, TheTitlesMenuContinuesLoadsSetsAndQuits) {
  Rest(3, StoryRest::Waiting);
  Press(VK_F5);
  story_.inStory = false;
  story_.atTitle = true;
  Press(kMenuKey);
  for (const char* item : {"이어하기", "불러오기", "설정", "끝내기"}) EXPECT_TRUE(canvas_.Shows(Cp949(item))) << item;
  EXPECT_FALSE(canvas_.Shows(Cp949("타이틀로")));
  EXPECT_TRUE(PressLeaving({VK_DOWN}).empty());
  EXPECT_EQ(story_.titleItem, -1) << "the arrows move the menu's highlight, not the title's";
  Press(VK_UP);
  Press(VK_RETURN);
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored[0].commandIndex, 3);

  const struct {
    int downs;
    const char* shows;
  } screens[] = {{1, "그 칸을 불러오기"}, {2, "글자 속도"}};
  for (const auto& screen : screens) {
    Press(kMenuKey);
    for (int i = 0; i < screen.downs; ++i) Press(VK_DOWN);
    Press(VK_SPACE);
    EXPECT_TRUE(canvas_.Shows(Cp949(screen.shows))) << screen.shows;
    Press(VK_ESCAPE);
    Step();
  }
  Press(kMenuKey);
  Press(VK_END);
  Press(VK_RETURN);
  EXPECT_EQ(story_.quitQuestions, 1);
  EXPECT_TRUE(story_.titleChosen.empty());
}

}  // namespace
