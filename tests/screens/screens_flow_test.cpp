// The title and the opening under the controller: the quit question and
// presses made during the opening.
#include <gtest/gtest.h>

#include <memory>

#include "app/game_app.h"
#include "screens/screens_fixture.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace screens_test {
namespace {

// The adjacent literals join into one string, which is compared with the whole recorded box text;
// hex escapes keep its bytes independent of the encoding this source is read with.
constexpr char kQuitBox[] =
    "\xC8\xAE\xC0\xCE: " /* 확인: */
    "\xC1\xA4\xB8\xBB\xB7\xCE \xB3\xA1\xB3\xBB\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?" /* 정말로 끝내시겠습니까? */;

// Indexed by item number. Each point is the left top corner of the item's hit rectangle, which
// still counts as inside.
constexpr POINT kItemPoints[4] = {{491, 287}, {453, 326}, {416, 364}, {380, 402}};

class ScreensFlowTest : public ScreenTest {
 protected:
  // Pictures, songs and the scene must be on disk before the app starts loading them. Key state
  // and mouse position are globals that outlive a test, so both are reset here; (0, 0) lies
  // outside every item.
  void SetUp() override {
    ScreenTest::SetUp();
    WriteTitleBitmaps(Root());
    WriteOpeningBitmaps(Root());
    WriteTinySongs(Root());
    for (const char* name : {"textwnd", "textwnd_wait", "textwnd_btn", "selwnd", "selcheck"}) {
      WriteSolidBitmap(Root() / "data" / (std::string(name) + ".bmp"), 8, 8, 0x282828);
    }
    WriteFile("scene/scn001.txt", "##SceneDescriptor\r\n##initend\r\n##say 100 \\A\\\r\n");
    g_keyState.Clear();
    Aim(POINT{0, 0});
    app_ = std::make_unique<GameApp>();
    ASSERT_EQ(app_->Init(Window()), 0);
    ASSERT_EQ(app_->state, GameApp::OpeningInit);
  }
  void TearDown() override {
    // The app goes first, while the window and device of the base fixture still exist.
    app_.reset();
    ScreenTest::TearDown();
  }

  static void Aim(POINT p) {
    g_mouseX = p.x;
    g_mouseY = p.y;
  }

  // One step with the key down, one with it up again.
  int Tap(int key) {
    screensHost_.heldKeys.insert(key);
    const int result = app_->Step();
    screensHost_.heldKeys.erase(key);
    // A result other than 1 ends the tap at once, so no step follows one that ended the loop.
    if (result != 1) return result;
    return app_->Step();
  }

  // The state is checked before each step, so a state already reached costs no step. A failed
  // ASSERT leaves only this helper, not the calling test.
  void StepUntilState(int state, int limit) {
    for (int i = 0; i < limit && app_->state != state; ++i) ASSERT_EQ(app_->Step(), 1);
    ASSERT_EQ(app_->state, state);
  }

  void StepTimes(int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(app_->Step(), 1);
  }

  // Escape cuts the opening. Its end comes 611 fader updates later (the
  // opening's own tests count them); here the fader is moved on to save
  // the frames in between.
  void CutOpening() {
    ASSERT_EQ(Tap(VK_ESCAPE), 1);
    ASSERT_EQ(app_->opening.fader.mode, 1);
    // 600 of the 611 updates are passed over, and the 20 steps allowed below cover the rest.
    app_->opening.fader.frameCounter = 600;
    StepUntilState(GameApp::TitleInit, 20);
  }

  // Counts on the state SetUp leaves, OpeningInit: one step starts the opening, and after the cut
  // one more takes TitleInit to TitleRun.
  void EnterTitle() {
    StepUntilState(GameApp::OpeningRun, 1);
    CutOpening();
    StepUntilState(GameApp::TitleRun, 1);
  }

  std::unique_ptr<GameApp> app_;
};

TEST_F(ScreensFlowTest, QuitQuestionAnsweredNoKeepsTheTitle) {
  EnterTitle();
  Aim(kItemPoints[3]);
  screensHost_.answer = IDNO;
  ASSERT_EQ(Tap(VK_LBUTTON), 1);
  ASSERT_EQ(screensHost_.boxes.size(), 1u);
  EXPECT_EQ(screensHost_.boxes[0], kQuitBox);
  // Masking checks that both flags are set and ignores other bits, such as an icon.
  EXPECT_EQ(screensHost_.boxTypes[0] & (MB_YESNO | MB_DEFBUTTON2), MB_YESNO | MB_DEFBUTTON2);
  // Further steps with the mouse still on the item must not ask again, which shows that the press
  // was used up.
  StepTimes(3);
  EXPECT_EQ(app_->state, GameApp::TitleRun);
  EXPECT_EQ(app_->title.hovered, 3);
  EXPECT_EQ(screensHost_.boxes.size(), 1u);
}

TEST_F(ScreensFlowTest, QuitQuestionAnsweredYesEndsTheLoop) {
  EnterTitle();
  Aim(kItemPoints[3]);
  screensHost_.answer = IDYES;
  // The key is held by hand for exactly one step, so the box and the Quit state below both come
  // from that step.
  screensHost_.heldKeys.insert(VK_LBUTTON);
  app_->Step();
  screensHost_.heldKeys.clear();
  ASSERT_EQ(screensHost_.boxes.size(), 1u);
  EXPECT_EQ(app_->state, GameApp::Quit);
  EXPECT_EQ(app_->title.titlePicture.surface, nullptr);  // released
  const int presented = screensHost_.presentCount;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(app_->Step(), 0);
  EXPECT_EQ(screensHost_.presentCount, presented);
}

TEST_F(ScreensFlowTest, ItemsOneAndTwoChangeNothing) {
  EnterTitle();
  for (int item : {1, 2}) {
    Aim(kItemPoints[item]);
    ASSERT_EQ(Tap(VK_LBUTTON), 1);
    EXPECT_EQ(app_->state, GameApp::TitleRun);
    EXPECT_EQ(app_->title.hovered, item);
  }
  EXPECT_TRUE(screensHost_.boxes.empty());
}

TEST_F(ScreensFlowTest, ClickDuringTheOpeningDoesNotReachTheTitle) {
  StepUntilState(GameApp::OpeningRun, 1);
  Aim(kItemPoints[0]);
  StepTimes(10);
  ASSERT_EQ(Tap(VK_LBUTTON), 1);
  EXPECT_EQ(app_->state, GameApp::OpeningRun);
  EXPECT_EQ(g_keyState.pressed[VK_LBUTTON], 1);  // the opening takes no presses
  CutOpening();
  StepUntilState(GameApp::TitleRun, 1);
  StepTimes(5);
  EXPECT_EQ(app_->state, GameApp::TitleRun);
  // The mouse did rest on the first item, so only the absence of the press kept the title from
  // leaving.
  EXPECT_EQ(app_->title.hovered, 0);
}

TEST_F(ScreensFlowTest, EscapeDuringTheOpeningDoesNotReachTheGame) {
  EnterTitle();  // Escape was tapped in the opening and left pending there
  Aim(kItemPoints[0]);
  ASSERT_EQ(Tap(VK_LBUTTON), 1);
  StepUntilState(GameApp::GameRun, 3);
  // Gives an Escape still pending from the opening five steps in which to act on the game.
  StepTimes(5);
  EXPECT_EQ(app_->state, GameApp::GameRun);
}

TEST_F(ScreensFlowTest, OpeningIsDrawnFromTheFirstStepAndTheTransitionFrameIsBlack) {
  ASSERT_EQ(app_->Step(), 1);
  EXPECT_EQ(app_->state, GameApp::OpeningRun);
  ASSERT_FALSE(screensHost_.lastFrame.empty());
  // The mask drops the top byte, which is no part of the colour.
  EXPECT_EQ(screensHost_.lastFrame[0] & 0xFFFFFFu, 0xFFFFD6u);
  CutOpening();
  EXPECT_EQ(screensHost_.lastFrame[0] & 0xFFFFFFu, 0u);
  EXPECT_EQ(app_->opening.frame, 0);
}

}  // namespace
}  // namespace screens_test
