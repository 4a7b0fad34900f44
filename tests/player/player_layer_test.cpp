#include "player/player_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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
  // The layer's words in Korean, as LANG names no language, whatever the tester's.
  void SetUp() override {
    GameDirTest::SetUp();
    const char* lang = std::getenv("LANG");
    if (lang != nullptr) testersLang_ = lang;
    setenv("LANG", "C.UTF-8", 1);
    WriteFile("scene/scn001.txt", "##SceneDescriptor\n");
    data_ = Root() / "data-home";
    layer_ = std::make_unique<PlayerLayer>(story_, PlayerPaths{data_.string(), (data_ / "settings.ini").string()});
  }

  void TearDown() override {
    layer_.reset();
    if (testersLang_) {
      setenv("LANG", testersLang_->c_str(), 1);
    } else {
      unsetenv("LANG");
    }
    SetLayerLanguage(LayerLanguage::Korean);
    GameDirTest::TearDown();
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

  // A new run of the layer over the same folder, with this settings file.
  void Restart(const std::string& settings) {
    layer_.reset();  // lets go of the folder's lock
    WriteFileText(data_ / "settings.ini", settings);
    layer_ = std::make_unique<PlayerLayer>(story_, PlayerPaths{data_.string(), (data_ / "settings.ini").string()});
  }

  void PressAll(const std::vector<int>& keys) {
    for (const int key : keys) Press(key);
  }

  bool ShowsSaid(const char* utf8) const { return canvas_.Shows(Utf8ToCp949(utf8)); }

  FakeStory story_;
  FakeKeys keys_;
  FakeCanvas canvas_;
  fs::path data_;
  std::unique_ptr<PlayerLayer> layer_;
  std::optional<std::string> testersLang_;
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
  } screens[] = {{0, "클릭: 저장"}, {1, "클릭: 불러오기"}, {2, "글자 속도"}, {3, "첫 대사"}};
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
  } screens[] = {{1, "클릭: 불러오기"}, {2, "글자 속도"}};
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

// ---- The save screens' pages, questions and the first page of the load screen

TEST_F(PlayerLayerTest, NinePagesOfSlotsKeepTheOldNineFilesOnTheFirst) {
  const struct {
    std::vector<int> keys;
    const char* file;
  } cases[] = {
      {{'1'}, "slot1.sav"},  // the single page of old
      {{VK_NEXT, '3'}, "slot12.sav"},
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}, "slot10.sav"},  // over the grid's right edge
      {{VK_NEXT, VK_LEFT, VK_RETURN}, "slot3.sav"},               // back over its left edge
      {{VK_PRIOR, VK_LEFT, VK_RETURN}, "slot1.sav"},              // no page before the first when saving
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_SPACE}, "slot8.sav"},
      {{VK_END, VK_UP, VK_HOME, VK_RIGHT, VK_RETURN}, "slot2.sav"},
      {std::vector<int>(12, VK_NEXT), "slot73.sav"},  // the ninth page is the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Restart("");
    Rest(3, StoryRest::Waiting);
    Press(VK_F2);
    PressAll(c.keys);
    if (c.keys.back() == VK_NEXT) Press(VK_RETURN);
    EXPECT_TRUE(Saved(c.file));
    fs::remove(data_ / c.file);
  }
  // The screen opens again on the page last shown.
  Press(VK_ESCAPE);
  Step();
  PressAll({VK_F2, VK_END, VK_RETURN});
  EXPECT_TRUE(Saved("slot81.sav"));
}

TEST_F(PlayerLayerTest, AFilledSlotIsOverwrittenOnlyWhenThePlayerSaysYes) {
  Restart("language = 1\n");
  Rest(3, StoryRest::Waiting);
  PressAll({VK_F2, '1', VK_ESCAPE});
  Step();
  const std::string first = ReadFileText(data_ / "slot1.sav");
  ASSERT_NE(first.find("command 3\n"), std::string::npos);
  Rest(4, StoryRest::Waiting);
  keys_.mouse = POINT{245, 265};  // over 예
  const struct {
    std::vector<int> answer;
    bool overwritten;
  } cases[] = {
      {{'N'}, false},        {{VK_ESCAPE}, false},
      {{VK_RETURN}, false},  // 아니요 is highlighted first
      {{VK_RBUTTON}, false}, {{VK_LEFT, VK_RIGHT, VK_SPACE}, false},
      {{'Y'}, true},         {{VK_LEFT, VK_RETURN}, true},
      {{VK_LBUTTON}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.front());
    WriteFileText(data_ / "slot1.sav", first);
    PressAll({VK_F2, '1'});
    EXPECT_TRUE(ShowsSaid("이 칸의 저장을 덮어쓸까요?"));
    EXPECT_TRUE(canvas_.Shows(Utf8ToCp949("1번 칸 · ") + "20")) << "the slot and when it was written";
    PressAll(c.answer);
    EXPECT_FALSE(ShowsSaid("덮어쓸까요")) << "answered";
    EXPECT_EQ(ReadFileText(data_ / "slot1.sav").find("command 4\n") != std::string::npos, c.overwritten);
    Press(VK_ESCAPE);
    Step();
  }
}

TEST_F(PlayerLayerTest, DeleteAsksAndRemovesOnlyAFilledSave) {
  Restart("language = 1\n");
  Rest(3, StoryRest::Waiting);
  PressAll({VK_F2, '2'});
  ASSERT_TRUE(Saved("slot2.sav"));
  Press(VK_DELETE);
  EXPECT_TRUE(ShowsSaid("이 저장을 지울까요?"));
  Press('N');
  EXPECT_TRUE(Saved("slot2.sav"));
  PressAll({VK_DELETE, 'Y'});
  EXPECT_FALSE(Saved("slot2.sav"));
  EXPECT_TRUE(ShowsSaid("지웠습니다: 2번 칸"));
  PressAll({VK_HOME, VK_DELETE});
  EXPECT_FALSE(ShowsSaid("지울까요")) << "an empty slot";
  PressAll({VK_ESCAPE, VK_F5});
  Step();
  PressAll({VK_F3, VK_PRIOR, VK_RIGHT, VK_DELETE, VK_LEFT, VK_RETURN});
  EXPECT_FALSE(Saved("quick.sav")) << "the load screen deletes too";
}

TEST_F(PlayerLayerTest, TheLoadScreensFirstPageLoadsTheAutosaveAndTheQuickSave) {
  Restart("language = 1\n");
  layer_->OnSceneBegan("scene\\scn001.txt");
  Rest(2, StoryRest::Waiting);
  ASSERT_TRUE(Saved("auto.sav"));
  Rest(5, StoryRest::Waiting);
  Press(VK_F5);
  PressAll({VK_F3, VK_PRIOR});
  EXPECT_TRUE(ShowsSaid("자동 저장"));
  EXPECT_TRUE(ShowsSaid("빠른 저장"));
  Press(VK_RETURN);
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored[0].commandIndex, 2);
  Step();
  PressAll({VK_F3, VK_RIGHT, VK_RETURN});  // opened on that page again
  ASSERT_EQ(story_.restored.size(), 2u);
  EXPECT_EQ(story_.restored[1].commandIndex, 5);
}

// A slot written before the pages loads from the first page, showing the
// time the record holds and its description in two rows.
TEST_F(PlayerLayerTest, AnOldSlotFileShowsItsTimeAndLoads) {
  SaveRecord record;
  record.game.sceneName = "scene\\scn001.txt";
  record.game.commandIndex = 7;
  record.savedAt = 1577934240;
  record.savedText = "2020-01-02 03:04";
  record.description = Utf8ToCp949("첫째 날 오후, 바닷가 마을. 주인공이 십 년 만에 돌아와 옛 친구를 만난다.");
  WriteFileText(data_ / "slot3.sav", EncodeSave(record));
  Restart("language = 1\n");
  story_.inStory = true;
  Press(VK_F3);
  EXPECT_TRUE(canvas_.Shows("2020-01-02"));
  EXPECT_TRUE(canvas_.Shows("03:04"));
  EXPECT_TRUE(ShowsSaid("첫째 날 오후, 바닷가 마을."));
  EXPECT_TRUE(canvas_.Shows("\xA1\xA6")) << "the description's second row ends in an ellipsis";
  Press('3');
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored[0].commandIndex, 7);
}

// ---- The settings screen's values by Left/Right and the wheel

TEST_F(PlayerLayerTest, SettingsSlideBothWaysAndStopAtTheEnds) {
  story_.inStory = true;
  PressAll({VK_F1, VK_DOWN});  // the music volume
  const struct {
    int key;  // 0: the wheel turned down over the volume's row
    int volume;
  } steps[] = {
      {VK_LEFT, 90},  // one press down from 100 is not mute
      {VK_RIGHT, 100}, {VK_RIGHT, 100}, {0, 90},       {VK_LEFT, 80}, {VK_LEFT, 70}, {VK_LEFT, 60}, {VK_LEFT, 50},
      {VK_LEFT, 40},   {VK_LEFT, 30},   {VK_LEFT, 20}, {VK_LEFT, 10}, {VK_LEFT, 0},  {VK_LEFT, 0},  {VK_RETURN, 10},
  };
  for (const auto& step : steps) {
    if (step.key == 0) {
      Press(VK_UP);  // the highlight elsewhere: the row under the pointer turns
      keys_.mouse = POINT{100, 120};
      keys_.wheel = -1;
      Step();
      keys_.wheel = 0;
    } else {
      Press(step.key);
    }
    EXPECT_EQ(story_.volume, step.volume) << step.key;
  }
  Press(VK_ESCAPE);
  EXPECT_NE(ReadFileText(data_ / "settings.ini").find("music_volume = 10\n"), std::string::npos);

  // A value an older version wrote steps to its neighbours.
  Restart("music_volume = 25\n");
  PressAll({VK_F1, VK_DOWN, VK_LEFT});
  EXPECT_EQ(story_.volume, 20);
  Restart("music_volume = 25\n");
  PressAll({VK_F1, VK_DOWN, VK_RIGHT});
  EXPECT_EQ(story_.volume, 30);
}

TEST_F(PlayerLayerTest, TheInstantTextSpeedReachesTheFaceAndIsKept) {
  Restart("language = 1\n");
  story_.inStory = true;
  Press(VK_F1);
  PressAll({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT});
  EXPECT_EQ(story_.pace, 800);
  Press(VK_RIGHT);
  EXPECT_EQ(story_.pace, kInstantTypingPace);
  EXPECT_TRUE(ShowsSaid("즉시"));
  Press(VK_RIGHT);
  EXPECT_EQ(story_.pace, kInstantTypingPace) << "the top";
  PressAll({VK_LEFT, VK_RIGHT, VK_ESCAPE});
  story_.pace = 100;
  Restart(ReadFileText(data_ / "settings.ini"));
  EXPECT_EQ(story_.pace, kInstantTypingPace);
}

TEST_F(PlayerLayerTest, TheLanguageRowSwitchesTheLayersWords) {
  setenv("LANG", "en_US.UTF-8", 1);
  Restart("language = 1\n");
  story_.inStory = true;
  PressAll({VK_F1, VK_END, VK_UP});  // the language, above the larger text
  EXPECT_TRUE(ShowsSaid("설정"));
  const struct {
    int key;
    LayerLanguage language;
    const char* title;
  } steps[] = {
      {VK_RIGHT, LayerLanguage::English, "Settings"},
      {VK_LEFT, LayerLanguage::Korean, "설정"},
      {VK_LEFT, LayerLanguage::English, "Settings"},  // as LANG says
  };
  for (const auto& step : steps) {
    Press(step.key);
    EXPECT_EQ(CurrentLayerLanguage(), step.language) << step.title;
    EXPECT_TRUE(ShowsSaid(step.title));
  }
  PressAll({VK_UP, VK_RIGHT, VK_ESCAPE});  // the wheel turned up rolls back
  const std::string settings = ReadFileText(data_ / "settings.ini");
  EXPECT_NE(settings.find("language = 0\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("wheel_rollback = 1\n"), std::string::npos) << settings;
}

TEST_F(PlayerLayerTest, TheLargeTextRowWritesTheScreensAndNoticesLargerAndIsKept) {
  Rest(3, StoryRest::Waiting);
  PressAll({VK_F1, VK_END});
  EXPECT_EQ(canvas_.largeTexts, 0);
  Press(VK_RIGHT);
  EXPECT_EQ(canvas_.largeTexts, static_cast<int>(canvas_.texts.size()));
  PressAll({VK_ESCAPE});
  Step();
  Press(VK_F2);
  EXPECT_GT(canvas_.largeTexts, 0) << "the save screen too";
  Press(VK_ESCAPE);
  Step();
  Press(VK_F5);
  EXPECT_TRUE(ShowsSaid("빠른 저장을 했습니다"));
  EXPECT_EQ(canvas_.largeTexts, static_cast<int>(canvas_.texts.size())) << "the notice too";
  Restart(ReadFileText(data_ / "settings.ini"));
  Step();
  PressAll({VK_F1, VK_END});
  EXPECT_GT(canvas_.largeTexts, 0) << "kept in settings.ini";
  Press(VK_LEFT);
  EXPECT_EQ(canvas_.largeTexts, 0);
}

}  // namespace
