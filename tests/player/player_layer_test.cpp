#include "player/player_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
    keys_.layerPressed.clear();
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
    keys_.layerPressed.clear();  // the layers' own presses end with their look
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

  // A line of its own at each index: its text and the state a snapshot keeps.
  void RestAtLine(int index) {
    story_.line = StoryLine{"", "line " + std::to_string(index)};
    story_.firstVariable = index * 10;
    story_.background = "bg" + std::to_string(index);
    Rest(index, StoryRest::Waiting);
  }

  // The engine carries out the restore asked for last, and the story rests
  // at the place rebuilt (typing its line anew, or the choice open).
  void Rebuild(StoryRest rest = StoryRest::Typing) {
    ASSERT_FALSE(story_.restored.empty());
    const GameSnapshot snapshot = story_.restored.back();
    layer_->OnRestored(snapshot, RestoreResult::Restored);
    story_.firstVariable = snapshot.variables[0];
    story_.line = StoryLine{"", "line " + std::to_string(snapshot.commandIndex)};
    Rest(snapshot.commandIndex, rest);
    Step();
  }

  // Left, then the place it asked to rebuild (-1 for none).
  int StepBack() {
    const size_t before = story_.restored.size();
    Press(VK_LEFT);
    return story_.restored.size() > before ? story_.restored.back().commandIndex : -1;
  }

  // How often the open backlog shows the text.
  int BacklogShows(const std::string& text) {
    Press(VK_PRIOR);
    Step();
    int count = 0;
    for (const std::string& shown : canvas_.texts) count += shown == text ? 1 : 0;
    Press(VK_ESCAPE);
    Step();
    return count;
  }

  void UseSettings(const std::string& text) {
    fs::create_directories(data_);
    WriteFileText(data_ / "settings.ini", text);
    layer_ = std::make_unique<PlayerLayer>(story_, PlayerPaths{data_.string(), (data_ / "settings.ini").string()});
  }

  // A new run of the layer over the same folder, with this settings file.
  void Restart(const std::string& settings) {
    layer_.reset();  // lets go of the folder's lock
    UseSettings(settings);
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
  Rest(0, StoryRest::Waiting);  // passed: the player has played
  layer_->OnSceneBegan("scene\\scn001.txt");
  Rest(1, StoryRest::Waiting);
  ASSERT_TRUE(Saved("auto.sav")) << "the scene's first rest";
  fs::remove(data_ / "auto.sav");
  Rest(2, StoryRest::Choice);
  keys_.held = {VK_ESCAPE};
  for (int step = 0; step < 100; ++step) Press(VK_ESCAPE);
  EXPECT_FALSE(Saved("auto.sav")) << "the game does not leave a choice on Escape";

  layer_->OnLeftForTitle();
  EXPECT_TRUE(Saved("auto.sav"));
}

// From a new start or a load, the autosave waits until the player has
// played: passed a line (the story rests at a second place) or made a
// choice. Until then the player's own autosave stays byte for byte.
TEST_F(PlayerLayerTest, TheAutosaveWaitsUntilThePlayerHasPlayed) {
  const auto began = [&] { layer_->OnSceneBegan("scene\\scn001.txt"); };
  const auto playToQuickSaveAndLoad = [&] {
    Rest(0, StoryRest::Waiting);
    Rest(1, StoryRest::Waiting);
    Press(VK_F5);
    Rest(2, StoryRest::Waiting);
    Press(VK_F9);
    Rebuild();
  };
  const struct {
    const char* what;
    std::function<void()> play;
    int saved;  // the autosave's command index; -1: the player's own stays
  } cases[] = {
      {"a new start's first rest",
       [&] {
         began();
         Rest(0, StoryRest::Waiting);
       },
       -1},
      {"its first line passed",
       [&] {
         began();
         Rest(0, StoryRest::Waiting);
         Rest(1, StoryRest::Waiting);
       },
       1},
      {"left for the title at the first line",
       [&] {
         began();
         Rest(0, StoryRest::Waiting);
         layer_->OnLeftForTitle();
       },
       -1},
      {"the program ends at the first line",
       [&] {
         began();
         Rest(0, StoryRest::Waiting);
         layer_->OnEnding();
       },
       -1},
      {"a choice made at the first rest",
       [&] {
         began();
         Rest(0, StoryRest::Choice);
         layer_->OnChoiceMade(1);
         layer_->OnEnding();
       },
       0},
      {"a new story from the title, at its first rest",
       [&] {
         Rest(0, StoryRest::Waiting);
         Rest(1, StoryRest::Waiting);
         layer_->OnLeftForTitle();
         began();
         Rest(0, StoryRest::Waiting);
         layer_->OnLeftForTitle();
       },
       1},
      {"a load left at once",
       [&] {
         playToQuickSaveAndLoad();
         layer_->OnLeftForTitle();
       },
       -1},
      {"a load and a line passed",
       [&] {
         playToQuickSaveAndLoad();
         Rest(2, StoryRest::Waiting);
         layer_->OnLeftForTitle();
       },
       2},
      {"a continue that could not be rebuilt, then a new story",
       [&] {
         story_.atTitle = true;
         Press(VK_F9);
         ASSERT_EQ(story_.restored.size(), 1u);
         layer_->OnRestored(story_.restored[0], RestoreResult::NotRebuilt);
         began();
         Rest(0, StoryRest::Waiting);
         layer_->OnEnding();
       },
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    layer_.reset();
    fs::remove_all(data_);
    fs::create_directories(data_);
    story_ = FakeStory{};
    SaveRecord own;
    own.game.sceneName = "scene\\scn001.txt";
    own.game.commandIndex = 42;
    const std::string ownBytes = EncodeSave(own);
    WriteFileText(data_ / "auto.sav", ownBytes);
    UseSettings("");
    c.play();
    const std::string bytes = ReadFileText(data_ / "auto.sav");
    if (c.saved < 0) {
      EXPECT_EQ(bytes, ownBytes);
      continue;
    }
    SaveRecord back;
    std::string reason;
    ASSERT_TRUE(DecodeSave(bytes, &back, &reason)) << reason;
    EXPECT_EQ(back.game.commandIndex, c.saved);
  }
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

// ---- Rollback and the backlog

TEST_F(PlayerLayerTest, LeftStepsBackALineAPressWithTheStateAsItWas) {
  for (int index = 0; index < 5; ++index) RestAtLine(index);
  for (const int expected : {3, 2, 1}) {
    ASSERT_EQ(StepBack(), expected);
    EXPECT_EQ(story_.restored.back().variables[0], expected * 10);
    EXPECT_EQ(story_.restored.back().backgroundName, "bg" + std::to_string(expected));
    EXPECT_EQ(story_.restored.back().song, 2);
    Rebuild();
    EXPECT_EQ(story_.linesBack, 4 - expected);
  }
  EXPECT_FALSE(canvas_.Marked()) << "a step back shows nothing of its own";
}

TEST_F(PlayerLayerTest, ReadingOnFromAnEarlierLineForgetsTheLaterOnes) {
  for (int index = 0; index < 5; ++index) RestAtLine(index);
  ASSERT_EQ(StepBack(), 3);
  Rebuild();
  ASSERT_EQ(StepBack(), 2);
  Rebuild();
  RestAtLine(7);  // read on, another way than before
  Step();
  EXPECT_EQ(story_.linesBack, 0);
  EXPECT_EQ(StepBack(), 2) << "lines 3 and 4 are forgotten";
  Rebuild();
  EXPECT_EQ(BacklogShows("line 3"), 0);
  EXPECT_EQ(BacklogShows("line 7"), 0) << "dropped by the step back to line 2";
  EXPECT_EQ(BacklogShows("line 2"), 1) << "the line gone back to is listed once";
}

// At a choice Left is free (the game reads Up, Down and the digits there):
// it goes to the line before, and the choice opens as new when read on to.
TEST_F(PlayerLayerTest, LeftAtAChoiceGoesToTheLineBeforeItAndTheChoiceOpensAgain) {
  RestAtLine(0);
  RestAtLine(1);
  Rest(2, StoryRest::Choice);
  ASSERT_EQ(StepBack(), 1);
  Rebuild();
  EXPECT_EQ(story_.linesBack, 1);
  Rest(2, StoryRest::Choice);
  Step();
  EXPECT_EQ(story_.linesBack, 0);
  story_.place.rest = StoryRest::Moving;  // a box was chosen, the story moves on
  EXPECT_EQ(StepBack(), 2) << "back to the choice just left";
}

TEST_F(PlayerLayerTest, PastTheOldestLineKeptLeftOnlySaysSo) {
  story_.atTitle = true;
  EXPECT_EQ(StepBack(), -1);
  EXPECT_FALSE(canvas_.Marked()) << "nothing at the title";
  story_.atTitle = false;
  EXPECT_EQ(StepBack(), -1);
  EXPECT_FALSE(canvas_.Marked()) << "nothing in the opening";

  RestAtLine(0);
  EXPECT_EQ(StepBack(), -1);
  EXPECT_EQ(story_.linesBack, 0);
  ASSERT_EQ(canvas_.texts.size(), 1u);
  EXPECT_EQ(Cp949ToUtf8(canvas_.texts[0]), "더 이전의 대사는 남아 있지 않습니다");
  EXPECT_FALSE(Step()) << "the game goes on";
}

TEST_F(PlayerLayerTest, TheWheelStepsBackOnlyWhenTheSettingsSaySo) {
  const struct {
    const char* settings;
    const char* screen;
    size_t restores;
  } cases[] = {{"", "backlog", 0}, {"wheel_rollback = 0\n", "backlog", 0}, {"wheel_rollback = 1\n", "none", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    story_.restored.clear();
    UseSettings(c.settings);
    RestAtLine(0);
    RestAtLine(1);
    keys_.wheel = 1;
    Step();
    keys_.wheel = 0;
    EXPECT_EQ(story_.layerScreen, c.screen);
    EXPECT_EQ(story_.restored.size(), c.restores);
    Press(VK_ESCAPE);
    Step();
  }
}

// Repeated loads list no line twice: a load starts the backlog and the
// rollback from the loaded line.
TEST_F(PlayerLayerTest, ALoadStartsTheBacklogAndTheRollbackFromTheLoadedLine) {
  RestAtLine(0);
  RestAtLine(1);
  Press(VK_F5);
  for (int load = 0; load < 3; ++load) {
    RestAtLine(2);
    Press(VK_F9);
    Rebuild();
  }
  EXPECT_EQ(BacklogShows("line 1"), 1);
  EXPECT_EQ(BacklogShows("line 0"), 0);
  EXPECT_EQ(BacklogShows("line 2"), 0);
  EXPECT_EQ(StepBack(), -1) << "nothing kept before the loaded line";
}

TEST_F(PlayerLayerTest, ChoosingABacklogLineGoesBackToIt) {
  for (int index = 0; index < 4; ++index) RestAtLine(index);
  Press(VK_PRIOR);
  Press(VK_UP);
  Press(VK_RETURN);
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored.back().commandIndex, 2) << "the newest line is highlighted at first";
  Rebuild();
  EXPECT_EQ(story_.layerScreen, "none");
  EXPECT_EQ(story_.linesBack, 1);

  Press(VK_PRIOR);
  Press(VK_HOME);
  Press(VK_RETURN);
  EXPECT_EQ(story_.restored.back().commandIndex, 0);
  Rebuild();

  Press(VK_PRIOR);
  keys_.mouse = POINT{300, 30 + 19 * 0 + 5};  // the first row: line 0
  Press(VK_LBUTTON);
  EXPECT_EQ(story_.restored.back().commandIndex, 0);
}

// Thirty lines of two rows each (the line and a blank), 21 rows in sight:
// the keys move the mark, the pages move the rows and the mark with them.
TEST_F(PlayerLayerTest, TheBacklogsKeysMoveTheMarkedLine) {
  for (int index = 0; index < 30; ++index) RestAtLine(index);
  const struct {
    std::vector<int> keys;
    int marked;
  } cases[] = {
      {{}, 29},
      {{VK_UP}, 28},
      {{VK_HOME}, 0},
      {{VK_HOME, VK_DOWN}, 1},
      {{VK_HOME, VK_END}, 29},
      {{VK_PRIOR}, 19},            // the rows of lines 10 to 19 in sight
      {{VK_PRIOR, VK_PRIOR}, 10},  // the top: lines 0 to 10
      {{VK_HOME, VK_NEXT}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    story_.restored.clear();
    Press(VK_PRIOR);
    for (const int key : c.keys) Press(key);
    Press(VK_RETURN);  // asks to go back; not rebuilt, the story stays at the newest line
    ASSERT_EQ(story_.restored.size(), 1u);
    EXPECT_EQ(story_.restored.back().commandIndex, c.marked);
    Step();
  }
}

// The rollback keeps fewer rests than the backlog keeps lines when choices
// come between them: a line listed but no longer kept is said so.
TEST_F(PlayerLayerTest, ABacklogLineNoLongerKeptIsSaidSo) {
  for (int index = 0; index < 300; index += 2) {
    RestAtLine(index);
    Rest(index + 1, StoryRest::Choice);
  }
  Press(VK_PRIOR);
  Press(VK_HOME);
  Press(VK_RETURN);
  EXPECT_TRUE(story_.restored.empty());
  EXPECT_EQ(Cp949ToUtf8(canvas_.texts.at(0)), "그 대사로는 더 돌아갈 수 없습니다");
}

TEST_F(PlayerLayerTest, TheBacklogIsOpaqueAndShowsPaddingAsOneBlank) {
  story_.line = StoryLine{"", "a      b"};
  Rest(0, StoryRest::Waiting);
  Press(VK_PRIOR);
  EXPECT_TRUE(canvas_.Shows("a b"));
  EXPECT_FALSE(canvas_.Shows("a  "));
}

TEST_F(PlayerLayerTest, TheOpenScreenIsReportedByName) {
  Rest(0, StoryRest::Waiting);
  const struct {
    int key;
    const char* screen;
  } cases[] = {{VK_F2, "save"}, {VK_F3, "load"}, {VK_PRIOR, "backlog"}, {VK_F1, "settings"}, {kMenuKey, "menu"}};
  for (const auto& c : cases) {
    Press(c.key);
    EXPECT_EQ(story_.layerScreen, c.screen);
    Press(VK_ESCAPE);
    Step();
    EXPECT_EQ(story_.layerScreen, "none");
  }
}

// ---- A gamepad's buttons ------------------------------------------------------------
// Each button is the layer's own press or a request to the face: the game
// never sees a key from it.

TEST_F(PlayerLayerTest, TheGamepadsAPassesTheLineOrShowsTheHiddenWindow) {
  Rest(0, StoryRest::Typing);
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_EQ(story_.finishes, 1);
  story_.place.rest = StoryRest::Waiting;
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_EQ(story_.advances, 1);

  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_X}).empty());
  EXPECT_FALSE(story_.messageShown) << "X hides the window";
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_TRUE(story_.messageShown) << "A brings it back before it passes the line";
  EXPECT_EQ(story_.advances, 1);

  story_.inStory = false;
  story_.inOpening = true;
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_FALSE(story_.inOpening) << "the opening is cut short";
}

TEST_F(PlayerLayerTest, TheGamepadsAHighlightsTheFirstItemOrBoxThenChoosesIt) {
  story_.atTitle = true;
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_EQ(story_.titleItem, 0);
  EXPECT_TRUE(story_.titleChosen.empty());
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_EQ(story_.titleChosen, std::vector<int>{0});

  Rest(4, StoryRest::Choice);
  for (const int button : {VK_GAMEPAD_DPAD_DOWN, VK_GAMEPAD_DPAD_DOWN, VK_GAMEPAD_DPAD_UP}) {
    EXPECT_TRUE(PressLeaving({button}).empty());
  }
  EXPECT_EQ(story_.choiceBox, 0);
  EXPECT_TRUE(story_.boxesChosen.empty());
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_DPAD_DOWN}).empty());
  EXPECT_TRUE(PressLeaving({VK_GAMEPAD_A}).empty());
  EXPECT_EQ(story_.boxesChosen, std::vector<int>{1});
}

// Held, the D-pad presses again after 0.4 s and then every 0.1 s.
TEST_F(PlayerLayerTest, AHeldDirectionRepeatsAsAHeldKeyWould) {
  story_.atTitle = true;
  keys_.held = {VK_GAMEPAD_DPAD_DOWN};
  keys_.pressed = {VK_GAMEPAD_DPAD_DOWN};
  std::vector<int> items;
  for (int step = 0; step < 37; ++step) {
    Step();
    items.push_back(story_.titleItem);
  }
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[23], 0);
  EXPECT_EQ(items[24], 1);
  EXPECT_EQ(items[29], 1);
  EXPECT_EQ(items[30], 2);
  EXPECT_EQ(items[36], 3);
  keys_.held.clear();
  Step();
  keys_.held = {VK_GAMEPAD_DPAD_UP};
  for (int step = 0; step < 23; ++step) Step();
  EXPECT_EQ(story_.titleItem, 3) << "let go, the pause begins again";
}

TEST_F(PlayerLayerTest, TheGamepadsYOpensTheBacklogAndBClosesIt) {
  Rest(0, StoryRest::Waiting);
  keys_.pressed = {VK_GAMEPAD_Y};
  EXPECT_TRUE(Step());
  EXPECT_TRUE(canvas_.Shows(story_.line.text));
  keys_.pressed = {VK_GAMEPAD_B};
  EXPECT_TRUE(Step());
  EXPECT_FALSE(Step());
  EXPECT_FALSE(canvas_.Marked());

  // A in the backlog is its Return: back to the marked line, not the line's advance.
  RestAtLine(1);
  keys_.pressed = {VK_GAMEPAD_Y};
  EXPECT_TRUE(Step());
  keys_.pressed = {VK_GAMEPAD_A};
  Step();
  EXPECT_EQ(story_.advances, 0);
  ASSERT_EQ(story_.restored.size(), 1u);
  EXPECT_EQ(story_.restored.back().commandIndex, 1);
}

TEST_F(PlayerLayerTest, TheGamepadsShouldersToggleSkipAndAutoAndStartIsTheMenusKey) {
  const struct {
    int button;
    const char* mark;
  } toggles[] = {{VK_GAMEPAD_LEFT_SHOULDER, "넘기기"}, {VK_GAMEPAD_RIGHT_SHOULDER, "자동"}};
  for (const auto& toggle : toggles) {
    SCOPED_TRACE(toggle.mark);
    story_.RestAt(0, StoryRest::Moving);  // between lines: nothing ends either
    Press(toggle.button);
    EXPECT_TRUE(canvas_.Shows(Cp949(toggle.mark)));
    Press(toggle.button);
    EXPECT_FALSE(canvas_.Shows(Cp949(toggle.mark)));
  }
  // F10's press for the layers: the menu once it takes it, never the game's.
  keys_.pressed = {VK_GAMEPAD_MENU};
  const bool held = layer_->BeforeStep(keys_);
  EXPECT_TRUE(keys_.pressed.empty());
  EXPECT_TRUE(held || keys_.layerPressed.count(VK_F10) != 0);
}

// ---- Self-voicing -------------------------------------------------------------------

class TestSpeaker : public Speaker {
 public:
  explicit TestSpeaker(std::vector<std::string>* said) : said_(said) {}
  bool Say(const std::string& text, const std::string& language) override {
    said_->push_back(language + " " + text);
    return true;
  }

 private:
  std::vector<std::string>* said_;
};

TEST_F(PlayerLayerTest, SelfVoicingReadsEachLineAsItComesToRestWhileOn) {
  std::vector<std::string> said;
  layer_->SetSpeakerOpener([&](std::string*) { return std::make_unique<TestSpeaker>(&said); });
  story_.line = StoryLine{"\xBF\xB9\xB8\xB0", "\xB3\xBB   \xC2\xF7\xB7\xCA  "};  // 예린: 내 차례, padded
  Rest(0, StoryRest::Typing);
  EXPECT_TRUE(said.empty()) << "off until V";
  Press('V');
  EXPECT_TRUE(canvas_.Shows(Utf8ToCp949("음성 읽기 켬")));
  Rest(1, StoryRest::Typing);
  story_.line = StoryLine{"", "Hello  there"};
  Rest(2, StoryRest::Typing);
  EXPECT_EQ(said, (std::vector<std::string>{"ko 예린: 내 차례", "en Hello there"}));
  Press(VK_GAMEPAD_VIEW);  // Back is V
  EXPECT_TRUE(canvas_.Shows(Utf8ToCp949("음성 읽기 끔")));
  Rest(3, StoryRest::Typing);
  EXPECT_EQ(said.size(), 2u);
}

TEST_F(PlayerLayerTest, WithoutASpeakerSelfVoicingSaysSoAndTriesOnce) {
  int tries = 0;
  layer_->SetSpeakerOpener([&](std::string* reason) {
    ++tries;
    *reason = "cannot connect to speech-dispatcher";
    return std::unique_ptr<Speaker>();
  });
  Rest(0, StoryRest::Waiting);
  testing::internal::CaptureStderr();
  Press('V');
  Press('V');
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(canvas_.Shows(Utf8ToCp949("음성 읽기를 쓸 수 없습니다")));
  EXPECT_EQ(errors, "lirae: self-voicing: cannot connect to speech-dispatcher\n");
  EXPECT_EQ(tries, 1);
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

  // The tabs at the top: a page's number, then ">" and "<".
  const struct {
    POINT tab;
    const char* file;
  } clicks[] = {{{332, 12}, "slot19.sav"}, {{612, 12}, "slot28.sav"}, {{172, 12}, "slot19.sav"}};
  for (const auto& click : clicks) {
    keys_.mouse = click.tab;
    PressAll({VK_LBUTTON, '1'});
    EXPECT_TRUE(Saved(click.file)) << click.file;
    fs::remove(data_ / click.file);
  }

  // The wheel turns the pages too: down to the next, up to the one before.
  const struct {
    int wheel;
    const char* file;
  } turns[] = {{-1, "slot28.sav"}, {1, "slot19.sav"}, {1, "slot10.sav"}};
  for (const auto& turn : turns) {
    keys_.wheel = turn.wheel;
    Step();
    keys_.wheel = 0;
    Press('1');
    EXPECT_TRUE(Saved(turn.file)) << turn.file;
    fs::remove(data_ / turn.file);
  }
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
  Rest(1, StoryRest::Waiting);  // passed: the player has played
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
  Press(VK_PRIOR);
  EXPECT_EQ(canvas_.largeTexts, static_cast<int>(canvas_.texts.size())) << "the backlog too";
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
