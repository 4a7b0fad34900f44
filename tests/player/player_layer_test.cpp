#include "player/player_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/services.h"
#include "player/fake_story.h"
#include "support/game_path_fixture.h"

namespace {

namespace fs = std::filesystem;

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
  EXPECT_TRUE(canvas_.Shows("SKIP"));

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
  EXPECT_TRUE(canvas_.Shows("AUTO"));
}

TEST_F(PlayerLayerTest, AQuickSaveIsTakenOnlyWhereTheStoryRests) {
  story_.inStory = true;
  Press(VK_F5);
  EXPECT_FALSE(Saved("quick.sav"));
  EXPECT_TRUE(canvas_.Shows("saved only at a line or a choice"));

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
  EXPECT_TRUE(canvas_.Shows("is not in this game"));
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
  EXPECT_TRUE(canvas_.Shows("No saved place"));

  Rest(3, StoryRest::Waiting);
  Press(VK_F5);
  story_.inStory = false;
  story_.atTitle = true;
  Press(VK_F9);
  ASSERT_EQ(story_.restored.size(), 1u);
  layer_->OnRestored(story_.restored[0], RestoreResult::Restored);
  Step();
  EXPECT_TRUE(canvas_.Shows("Loaded"));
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
  keys_.pressed = {VK_GAMEPAD_A};
  EXPECT_TRUE(Step());
  EXPECT_EQ(story_.advances, 0) << "A in a screen is its Return, not the line's advance";
  keys_.pressed = {VK_GAMEPAD_B};
  EXPECT_TRUE(Step());
  EXPECT_FALSE(Step());
  EXPECT_FALSE(canvas_.Marked());
}

TEST_F(PlayerLayerTest, TheGamepadsShouldersToggleSkipAndAutoAndStartIsTheMenusKey) {
  const struct {
    int button;
    const char* mark;
  } toggles[] = {{VK_GAMEPAD_LEFT_SHOULDER, "SKIP"}, {VK_GAMEPAD_RIGHT_SHOULDER, "AUTO"}};
  for (const auto& toggle : toggles) {
    SCOPED_TRACE(toggle.mark);
    story_.RestAt(0, StoryRest::Moving);  // between lines: nothing ends either
    Press(toggle.button);
    EXPECT_TRUE(canvas_.Shows(toggle.mark));
    Press(toggle.button);
    EXPECT_FALSE(canvas_.Shows(toggle.mark));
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

}  // namespace
