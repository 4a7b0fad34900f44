/*
 * Sends window events through the program in two ways. The first fixture runs WinMain from start
 * to exit: a script handed to the host says at which step an event arrives, a step limit bounds
 * the run, and the test then reads the exit status, the step counts, the message boxes and the log
 * the three recording screens share. The second calls WindowProc directly on a window and device
 * of its own and looks at the globals and the device rectangle afterwards. Both change
 * process-wide globals, so TearDown has to put them back for the next test.
 */
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/game_app.h"
#include "app/win_main.h"
#include "render/render_device.h"
#include "settings/game_settings.h"
#include "shell/globals.h"
#include "support/program_reset.h"

namespace app_test {
namespace {

// The whole program in this process: WinMain on the headless host, with
// the controller's screens pointed at recording ones.
class WindowMessagesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetShell();
    g_gameApp.openingScreen = &opening_;
    g_gameApp.titleScreen = &title_;
    g_gameApp.gameScreen = &game_;
  }
  void TearDown() override {
    if (IsLiveWindow(g_mainWindow)) DestroyWindow(g_mainWindow);
    // The recording screens are members of the fixture and end with it, so the global must point
    // at the application's own screens again before then.
    g_gameApp.openingScreen = &g_gameApp.opening;
    g_gameApp.titleScreen = &g_gameApp.title;
    g_gameApp.gameScreen = &g_gameApp.game;
    ResetShell();
    ShellTest::TearDown();
  }
  static void ResetShell() { ResetProgramState(); }
  int Run(int stepLimit) {
    // The limit travels through a global because WinMain has no parameter for it; it must be set
    // before the call.
    g_runControls.stepLimit = stepLimit;
    return Quietly([] { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL); });
  }
  void ExpectTornDown() {
    EXPECT_EQ(g_gameApp.renderDevice, nullptr);
    EXPECT_EQ(g_gameApp.musicPlayer, nullptr);
    EXPECT_EQ(g_renderDevice, nullptr);
    EXPECT_FALSE(IsLiveWindow(g_mainWindow));
  }

  // Declared before the screens, which take its address: members are built in order of declaration
  // and destroyed in reverse, so the log outlives them.
  std::vector<std::string> log_;
  RecordingScreen opening_{"opening", &log_};
  RecordingScreen title_{"title", &log_};
  RecordingScreen game_{"game", &log_};
};

TEST_F(WindowMessagesTest, StepLimitEndsTheRunThroughTeardownWithZero) {
  EXPECT_EQ(Run(5), 0);
  EXPECT_EQ(g_runControls.stepsRun, 5);
  EXPECT_EQ(host_->StepCount(), 5);
  EXPECT_EQ(log_.front(), "opening.Init");
  // Init takes a step of its own, so five steps give one Init and four Updates.
  EXPECT_EQ(Count(log_, "opening.Update"), 4);
  EXPECT_EQ(Count(log_, "opening.Restore"), 0) << "showing the window re-creates nothing";
  EXPECT_TRUE(MessageBoxLog().empty());
  ExpectTornDown();
}

TEST_F(WindowMessagesTest, WindowTakesTheGameSettingsTitle) {
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(host_->WindowTitle(), BuiltInSettings().windowTitle);
  ResetShell();
  g_gameSettings.windowTitle = "My own game";
  EXPECT_EQ(Run(1), 0);
  // Put back before the last expectation, so that later tests find the built-in title whatever the
  // outcome.
  g_gameSettings = BuiltInSettings();
  EXPECT_EQ(host_->WindowTitle(), "My own game");
}

// A warp goes to the game at the first step: no opening, no title.
TEST_F(WindowMessagesTest, StartPointSkipsTheOpeningAndTheTitleOnce) {
  WarpPlace arrival;
  arrival.place.sceneName = "scene\\scn003.txt";
  g_gameApp.game.arrival = arrival;
  EXPECT_EQ(Run(3), 0);
  // Cleared before the ASSERT below, which can leave the test early and would let the warp leak
  // into the next one.
  g_gameApp.game.arrival.reset();
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "game.Init");
  EXPECT_EQ(Count(log_, "opening.Init"), 0);
  EXPECT_EQ(Count(log_, "title.Init"), 0);
}

TEST_F(WindowMessagesTest, InactiveApplicationRunsNoSteps) {
  // Step 1 is Init, so the four updates fall in steps 2 to 5: step 2 still sees x at 0, and steps
  // 3 to 5 see 10. The event marked 9 arrives in a run of five steps because the script goes on
  // being read while the program waits.
  UseHost("3 deactivate\n4 move 10 20\n9 activate");
  EXPECT_EQ(Run(5), 0);
  EXPECT_EQ(host_->StepCount(), 5);
  // Step 3 waited for the activation; the move scripted for step 4 came in
  // while it waited.
  EXPECT_EQ(opening_.mouseXAtUpdate, (std::vector<int>{0, 10, 10, 10}));
  EXPECT_EQ(Count(log_, "opening.Restore"), 0) << "activation re-creates nothing";
}

TEST_F(WindowMessagesTest, RestoringFromMinimisedRecreatesTheDeviceAndRestoresTheScreen) {
  UseHost("3 minimize\n3 restore");
  std::vector<RenderDevice*> devices;
  opening_.onUpdate = [&] { devices.push_back(g_renderDevice); };
  EXPECT_EQ(Run(5), 0);
  EXPECT_EQ(host_->StepCount(), 5);
  // Restore is called only after the device was made again, on the same object.
  EXPECT_EQ(Count(log_, "opening.Restore"), 1);
  // Fatal on purpose, since the lines below index the vector.
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_NE(devices[0], nullptr);
  EXPECT_EQ(devices[3], devices[0]);
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(WindowMessagesTest, MinimisedWithNoInputLeftEndsCleanly) {
  UseHost("3 minimize");
  EXPECT_EQ(Run(100), 0);
  // The limit was 100, so a count of 2 shows that the minimising itself ended the run, before step
  // 3.
  EXPECT_EQ(host_->StepCount(), 2);
  EXPECT_NE(stderrText_.find("ending the run"), std::string::npos);
  ExpectTornDown();
}

TEST_F(WindowMessagesTest, FailedRestoreShowsItsMessageAndEndsNormally) {
  UseHost("3 minimize\n3 restore");
  // The failure is armed from the first update, in step 2, after the start has made its device.
  // Armed before Run, it would end the start with -2 instead.
  opening_.onUpdate = [] { g_driverProfile.failingCalls = {"DirectDrawCreateEx"}; };
  EXPECT_EQ(Run(100), 0);
  EXPECT_EQ(host_->StepCount(), 2);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0], "오류: 화면 복원 실패 -> OK");
  EXPECT_EQ(Count(log_, "opening.Restore"), 0);
  ExpectTornDown();
}

TEST_F(WindowMessagesTest, CloseButtonAsksFirst) {
  const struct {
    int answer;
    const char* logged;
    int steps;
  } cases[] = {
      {0, "확인: 정말로 끝내시겠습니까? -> No", 6},
      {IDNO, "확인: 정말로 끝내시겠습니까? -> No", 6},
      {IDYES, "확인: 정말로 끝내시겠습니까? -> Yes", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case is a complete run, so the state of the one before must go; the box log is emptied
    // too, because exactly one entry is expected per case.
    ResetShell();
    MessageBoxLog().clear();
    UseHost("3 close", c.answer);
    EXPECT_EQ(Run(6), 0);
    // With No the run goes on to its limit of 6; with Yes it ends when the close arrives, after
    // two steps.
    EXPECT_EQ(host_->StepCount(), c.steps);
    EXPECT_EQ(MessageBoxLog(), std::vector<std::string>{c.logged});
    ExpectTornDown();
  }
}

TEST_F(WindowMessagesTest, TitleQuitEndsAfterTheTitlesOwnQuestionOnly) {
  host_->SetYesNoAnswer(IDYES);
  opening_.updateResults = {ScreenStep::Leave};
  title_.updateResults = {ScreenStep::Quit};
  EXPECT_EQ(Run(100), 0);
  EXPECT_EQ(g_runControls.stepsRun, 5) << "init, leave, title init, quit, the step that returns 0";
  // A second box would mean that quitting from the title also went through the close button's
  // question.
  EXPECT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(log_.back(), "title.Release");
  ExpectTornDown();
}

TEST_F(WindowMessagesTest, ExitStatusTellsWhatFailedAtStart) {
  g_driverProfile.failingCalls = {"CreateWindowExA"};
  EXPECT_EQ(Run(5), -1);
  EXPECT_EQ(g_mainWindow, nullptr);
  g_driverProfile.failingCalls = {"DirectDrawCreateEx"};
  EXPECT_EQ(Run(5), -2);
  // Neither failed start reached a step, and no screen was called.
  EXPECT_EQ(g_runControls.stepsRun, 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(WindowMessagesTest, MissingSongsStillLetTheWindowBeClosed) {
  fs::remove(Root() / "midi" / "m_op.mid");
  UseHost("4 close", IDYES);
  EXPECT_EQ(Run(100), 0);
  EXPECT_EQ(g_gameApp.state, GameApp::NotStarted);
  // Steps go on although no screen was started, which is what lets the close scripted for step 4
  // be handled after three of them.
  EXPECT_EQ(host_->StepCount(), 3);
  EXPECT_EQ(MessageBoxLog().size(), 2u) << "the music's message, then the question";
  EXPECT_TRUE(log_.empty());
}

// WinMain does not run here, so SetUp makes the window and the device and raises the two flags by
// hand.
class WindowProcTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    window_ = MakeWindow();
    // A fatal failure in SetUp skips the test body, but TearDown still runs.
    ASSERT_EQ(device_.Create(window_), 0);
    g_renderDevice = &device_;
    g_appActive = 1;
    g_appReady = 1;
  }
  void TearDown() override {
    // The global points at a member of this fixture and must not outlive it.
    g_renderDevice = nullptr;
    g_appActive = 0;
    g_appReady = 0;
    g_mouseX = g_mouseY = 0;
    DestroyWindow(window_);
    ShellTest::TearDown();
  }
  HWND window_ = nullptr;
  RenderDevice device_;
};

TEST_F(WindowProcTest, MoveFollowsTheWindowOnlyWhileActiveAndReady) {
  // -30 is stored in the low half as 65506, so it comes back as -30 only if the half is read as
  // signed 16 bits.
  WindowProc(window_, WM_MOVE, 0, MAKELPARAM(-30, 200));
  EXPECT_EQ(device_.screenRect.left, -30) << "the halves are signed";
  EXPECT_EQ(device_.screenRect.top, 200);
  EXPECT_EQ(device_.screenRect.right - device_.screenRect.left, 640);
  device_.Present();
  EXPECT_EQ(host_->LastDestination().left, -30);

  // One flag is lowered at a time, so each is shown to block the move by itself; the left edge
  // stays at -30.
  g_appActive = 0;
  WindowProc(window_, WM_MOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(device_.screenRect.left, -30);
  g_appActive = 1;
  g_appReady = 0;
  WindowProc(window_, WM_MOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(device_.screenRect.left, -30);
}

TEST_F(WindowProcTest, MouseAndActivationAndPaint) {
  WindowProc(window_, WM_MOUSEMOVE, 0, MAKELPARAM(65535, 7));
  EXPECT_EQ(g_mouseX, 65535) << "zero-extended";
  EXPECT_EQ(g_mouseY, 7);
  WindowProc(window_, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(g_appActive, 0);
  // A size message of another kind must not make the inactive application active again.
  WindowProc(window_, WM_SIZE, SIZE_MAXHIDE, 0);
  EXPECT_EQ(g_appActive, 0);
  WindowProc(window_, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(g_appActive, 1);

  // Compared as a difference, so presents made earlier do not matter.
  const int presents = host_->PresentCount();
  EXPECT_EQ(WindowProc(window_, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(host_->PresentCount(), presents + 1);

  MINMAXINFO limits{};
  WindowProc(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 100);
  EXPECT_EQ(limits.ptMinTrackSize.y, 100);
}

}  // namespace
}  // namespace app_test
