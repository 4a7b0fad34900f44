/*
 * Checks the controller's state machine by putting it in a state, calling Step and comparing the
 * calls that the recording screens wrote to one shared log. The screens' queued Update results
 * decide which way a step goes, and the host counts the frames presented. Further tests cover
 * making, restoring and releasing the devices, including a driver call made to fail. The last two
 * attach a story layer and check when a screen is drawn again and when the frame shown is a new
 * one.
 */
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/game_app.h"
#include "music/music_player.h"
#include "render/render_device.h"
#include "shell/key_state.h"
#include "support/null_host.h"

namespace app_test {
namespace {

using enum GameApp::GameState;

// A controller of the test's own, on recording screens, with a real render
// device and no music player unless a test makes one with Init.
class GameAppTest : public ShellTest {
 protected:
  // The base set-up comes first because it installs the host and clears the message queue before a
  // window is made. The controller only points at the screens, which belong to the fixture.
  void SetUp() override {
    ShellTest::SetUp();
    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    app_.openingScreen = &opening_;
    app_.titleScreen = &title_;
    app_.gameScreen = &game_;
  }
  // The devices go first, while their window, the host and the screens still exist. Waiting for
  // the destructors would be too late: app_ is the first member declared here, so it is destroyed
  // after the screens it points to.
  void TearDown() override {
    app_.ReleaseDevices();
    DestroyWindow(window_);
    ShellTest::TearDown();
  }
  void MakeDevice() {
    // Ownership passes to app_, whose ReleaseDevices sets the pointer back to null. The assertion
    // below leaves this helper only, not the test that called it.
    app_.renderDevice = new RenderDevice;
    ASSERT_EQ(app_.renderDevice->Create(window_), 0);
  }
  // Any name other than the first two gives the game screen, so a misspelt name in a table does
  // not fail here.
  RecordingScreen* ScreenNamed(const std::string& name) {
    if (name == "opening") return &opening_;
    if (name == "title") return &title_;
    return &game_;
  }

  GameApp app_;
  HWND window_ = nullptr;
  std::vector<std::string> log_;
  RecordingScreen opening_{"opening", &log_};
  RecordingScreen title_{"title", &log_};
  RecordingScreen game_{"game", &log_};
};

TEST_F(GameAppTest, EachStateDoesItsWorkAndMovesOn) {
  struct Case {
    const char* name;
    int state;
    const char* screen;  // whose Init result or Update step is set
    int initResult;
    ScreenStep step;
    int answer;  // for the quit question
    std::vector<std::string> log;
    int nextState;
    int stepResult;
    bool presented;
  };
  // Each row is a single Step from the given state. An opening or title that cannot start stays in
  // its Init state, while a game that cannot start is released and falls back to TitleInit. A step
  // result of 0 is expected from Quit alone; NotStarted gives 1 but neither calls a screen nor
  // presents a frame.
  const Case cases[] = {
      // clang-format off
      {"opening entered and drawn", OpeningInit, "opening", 0, ScreenStep::Stay, 0,
       {"opening.Init", "opening.Draw"}, OpeningRun, 1, true},
      {"opening cannot start", OpeningInit, "opening", -1, ScreenStep::Stay, 0, {"opening.Init"}, OpeningInit, E_FAIL, false},
      {"opening runs", OpeningRun, "opening", 0, ScreenStep::Stay, 0, {"opening.Update", "opening.Draw"}, OpeningRun, 1, true},
      {"opening ends in black", OpeningRun, "opening", 0, ScreenStep::Leave, 0,
       {"opening.Update", "opening.Release"}, TitleInit, 1, true},
      {"title entered", TitleInit, "title", 0, ScreenStep::Stay, 0, {"title.Init", "title.Draw"}, TitleRun, 1, true},
      {"title cannot start", TitleInit, "title", -1, ScreenStep::Stay, 0, {"title.Init"}, TitleInit, E_FAIL, false},
      {"title nothing chosen", TitleRun, "title", 0, ScreenStep::Stay, 0, {"title.Update", "title.Draw"}, TitleRun, 1, true},
      {"title starts the game", TitleRun, "title", 0, ScreenStep::Leave, 0, {"title.Update", "title.Release"}, GameInit, 1, true},
      {"quit answered No", TitleRun, "title", 0, ScreenStep::Quit, IDNO, {"title.Update", "title.Draw"}, TitleRun, 1, true},
      {"quit answered Yes", TitleRun, "title", 0, ScreenStep::Quit, IDYES, {"title.Update", "title.Release"}, Quit, 1, true},
      {"game entered", GameInit, "game", 0, ScreenStep::Stay, 0, {"game.Init", "game.Draw"}, GameRun, 1, true},
      {"game cannot start: back to the title", GameInit, "game", -1, ScreenStep::Stay, 0,
       {"game.Init", "game.Release"}, TitleInit, E_FAIL, false},
      {"game runs", GameRun, "game", 0, ScreenStep::Stay, 0, {"game.Update", "game.Draw"}, GameRun, 1, true},
      {"game ends", GameRun, "game", 0, ScreenStep::Leave, 0, {"game.Update", "game.Release"}, TitleInit, 1, true},
      {"quit", Quit, "game", 0, ScreenStep::Stay, 0, {}, Quit, 0, false},
      {"not started", NotStarted, "game", 0, ScreenStep::Stay, 0, {}, NotStarted, 1, false},
      // clang-format on
  };
  // One device and one controller serve all the rows, so whatever a row changes has to be set or
  // cleared again in the loop.
  MakeDevice();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    MessageBoxLog().clear();
    host_->SetYesNoAnswer(c.answer);
    RecordingScreen* screen = ScreenNamed(c.screen);
    const bool entering = c.state == OpeningInit || c.state == TitleInit || c.state == GameInit;
    screen->initResult = entering ? c.initResult : 0;
    // One result is queued for the one Step. Rows that enter a screen do not call Update and leave
    // it in the queue, which is why the queue is cleared at the end of the row.
    screen->updateResults = {c.step};
    app_.state = c.state;
    // The host's count runs on over the rows, so the difference is what tells whether this step
    // presented a frame.
    const int presentsBefore = host_->PresentCount();

    EXPECT_EQ(Quietly([&] { return app_.Step(); }), c.stepResult);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(app_.state, c.nextState);
    EXPECT_EQ(host_->PresentCount() - presentsBefore, c.presented ? 1 : 0);
    // A presented frame whose log does not end in Draw belongs to a step that left its screen. It
    // must be black, whereas RecordingScreen::Draw fills with 0xFF102030. Testing presented first
    // also keeps back() away from the empty logs of the quit and not-started rows.
    if (c.presented && c.log.back() != std::string(c.screen) + ".Draw") {
      EXPECT_EQ(host_->LastFrame()[0], 0u) << "a transition's frame is black";
    }
    // IDYES and IDNO are both nonzero, so a row with an answer expects exactly one box and the
    // others expect none, even where a screen fails to start.
    EXPECT_EQ(MessageBoxLog().size(), c.answer ? 1u : 0u);
    screen->initResult = 0;
    screen->updateResults.clear();
  }
}

TEST_F(GameAppTest, QuitQuestionHasNoAsItsDefault) {
  MakeDevice();
  // Init normally stores the window; this test does not call it and sets the field by hand. No
  // answer is given to the host either, so the logged No is what the box yields by itself.
  app_.window = window_;
  app_.state = TitleRun;
  title_.updateResults = {ScreenStep::Quit};
  Quietly([&] { return app_.Step(); });
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0], "확인: 정말로 끝내시겠습니까? -> No");
}

TEST_F(GameAppTest, EnteringAScreenDropsPendingPressesButNotHeldKeys) {
  MakeDevice();
  app_.state = OpeningRun;
  // Two steps in the opening: the first records the press and stays, the second leaves for the
  // title.
  opening_.updateResults = {ScreenStep::Stay, ScreenStep::Leave};
  host_->SetKeyDown(VK_ESCAPE, true);
  app_.Step();  // the opening sees Escape go down and is cut short
  ASSERT_EQ(g_keyState.pressed[VK_ESCAPE], 1);
  app_.Step();
  EXPECT_EQ(app_.state, TitleInit);
  app_.Step();  // the title is entered
  EXPECT_EQ(g_keyState.pressed[VK_ESCAPE], 0);
  EXPECT_EQ(g_keyState.held[VK_ESCAPE], 0x80);
  // From here three steps follow: the title leaves, the game is entered, and the game runs its
  // first Update, which is the one entry checked in escapePressedAtUpdate.
  title_.updateResults = {ScreenStep::Leave};
  app_.Step();
  app_.Step();  // the game is entered; Escape is still held, not pressed again
  game_.updateResults = {ScreenStep::Stay};
  app_.Step();
  ASSERT_EQ(game_.escapePressedAtUpdate.size(), 1u);
  EXPECT_EQ(game_.escapePressedAtUpdate[0], 0);
  EXPECT_EQ(app_.state, GameRun) << "the Escape that cut the opening short does not end the game";

  // The release gets a step of its own, so that the controller sees the key up before it goes down
  // again.
  host_->SetKeyDown(VK_ESCAPE, false);
  app_.Step();
  host_->SetKeyDown(VK_ESCAPE, true);
  app_.Step();
  EXPECT_EQ(game_.escapePressedAtUpdate.back(), 1) << "a new press still counts";
}

TEST_F(GameAppTest, ScreensCanBeEnteredAgainAndAgain) {
  MakeDevice();
  app_.state = TitleInit;
  for (int round = 0; round < 3; ++round) {
    title_.updateResults = {ScreenStep::Leave};
    game_.updateResults = {ScreenStep::Leave};
    // Four steps make one round: enter the title, leave it, enter the game, leave it. Three rounds
    // end where they began, in TitleInit, with three Init and three Release calls for both
    // screens.
    for (int step = 0; step < 4; ++step) app_.Step();
  }
  EXPECT_EQ(app_.state, TitleInit);
  EXPECT_EQ(Count(log_, "title.Init"), 3);
  EXPECT_EQ(Count(log_, "title.Release"), 3);
  EXPECT_EQ(Count(log_, "game.Init"), 3);
  EXPECT_EQ(Count(log_, "game.Release"), 3);
}

TEST_F(GameAppTest, InitMakesTheDevicesLoadsTheSongsAndStartsTheOpening) {
  // The six songs come from WriteTinySongs in the shared set-up, hence six slots with a segment in
  // each.
  ASSERT_EQ(Quietly([&] { return app_.Init(window_); }), 0);
  EXPECT_EQ(app_.state, OpeningInit);
  EXPECT_EQ(app_.window, window_);
  ASSERT_NE(app_.renderDevice, nullptr);
  ASSERT_NE(app_.musicPlayer, nullptr);
  EXPECT_EQ(app_.musicPlayer->slotCount, 6u);
  for (unsigned song = 0; song < 6; ++song) EXPECT_NE(app_.musicPlayer->segments[song], nullptr) << song;

  opening_.updateResults = {ScreenStep::Leave};
  // This step enters the opening, with slot 0 current. The next one takes the queued Leave, and
  // the third enters the title, where slot 1 becomes current.
  app_.Step();
  EXPECT_EQ(app_.musicPlayer->currentSlot, 0u);
  app_.Step();
  app_.Step();
  EXPECT_EQ(app_.state, TitleRun);
  EXPECT_EQ(app_.musicPlayer->currentSlot, 1u);

  // A second Init on a running controller must fail without touching the device or the state, so
  // both are compared with what they were before.
  RenderDevice* device = app_.renderDevice;
  HWND other = MakeWindow();
  EXPECT_EQ(app_.Init(other), E_FAIL);
  EXPECT_EQ(app_.window, other) << "only the stored window changes";
  EXPECT_EQ(app_.renderDevice, device);
  EXPECT_EQ(app_.state, TitleRun);
  DestroyWindow(other);
}

TEST_F(GameAppTest, MissingSongKeepsTheControllerInStateZero) {
  fs::remove(Root() / "midi" / "m_normal.mid");
  // Init returns 0 even so; the missing song shows in the state, which stays NotStarted, and in
  // the message box that names the file.
  EXPECT_EQ(Quietly([&] { return app_.Init(window_); }), 0);
  EXPECT_EQ(app_.state, NotStarted);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_NE(MessageBoxLog()[0].find("m_normal.mid"), std::string::npos);
  EXPECT_EQ(app_.musicPlayer->segments[4], nullptr) << "later songs are not loaded";
  // Stepping a controller that has not started is harmless: it reports 1, calls no screen and
  // presents nothing.
  EXPECT_EQ(app_.Step(), 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(host_->PresentCount(), 0);

  RenderDevice* device = app_.renderDevice;
  EXPECT_EQ(app_.Init(window_), E_FAIL) << "a second call would make a second device";
  EXPECT_EQ(app_.renderDevice, device);
}

TEST_F(GameAppTest, DeviceThatCannotBeMadeFailsInit) {
  // The base TearDown resets the driver profile, so the failure does not reach the next test.
  g_driverProfile.failingCalls = {"DirectDrawCreateEx"};
  EXPECT_EQ(app_.Init(window_), E_FAIL);
  EXPECT_EQ(app_.state, NotStarted);
  EXPECT_NE(app_.renderDevice, nullptr) << "kept for ReleaseDevices";
  // The null music player shows that Init stops at the failed device and does not go on to the
  // music.
  EXPECT_EQ(app_.musicPlayer, nullptr);
  // The second call finds nothing left to release and must do no harm; TearDown makes a third.
  app_.ReleaseDevices();
  app_.ReleaseDevices();
  EXPECT_EQ(app_.renderDevice, nullptr);
}

TEST_F(GameAppTest, RestoringTheDeviceRestoresTheCurrentScreenOnly) {
  MakeDevice();
  // Only the three running states restore a screen. In an Init state the screen has not been
  // entered yet, so a null entry expects an empty log, though the device itself is still made
  // anew.
  const struct {
    int state;
    const char* restored;
  } cases[] = {{OpeningRun, "opening.Restore"}, {TitleRun, "title.Restore"}, {GameRun, "game.Restore"},
               {OpeningInit, nullptr},          {TitleInit, nullptr},        {NotStarted, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    log_.clear();
    app_.state = c.state;
    EXPECT_EQ(app_.RestoreDevice(window_), 0);
    EXPECT_NE(app_.renderDevice->device, nullptr);
    EXPECT_EQ(log_, c.restored ? std::vector<std::string>{c.restored} : std::vector<std::string>{});
  }
  log_.clear();
  // The running title would be restored if the device came back, so the empty log shows that the
  // failure is noticed before the screen is called.
  g_driverProfile.failingCalls = {"DirectDrawCreateEx"};
  app_.state = TitleRun;
  EXPECT_EQ(app_.RestoreDevice(window_), E_FAIL);
  EXPECT_TRUE(log_.empty()) << "nothing to restore onto";
}

TEST_F(GameAppTest, ReleasingTheDevicesReleasesTheRunningScreenFirst) {
  MakeDevice();
  app_.state = TitleRun;
  app_.ReleaseDevices();
  app_.ReleaseDevices();
  // One entry after two calls: the second must not release the title again.
  EXPECT_EQ(log_, std::vector<std::string>{"title.Release"});
  EXPECT_EQ(app_.renderDevice, nullptr);
  MakeDevice();
  app_.state = TitleInit;
  app_.ReleaseDevices();
  // The log is not cleared after the first half, so a size of 1 means that TitleInit added no
  // further Release.
  EXPECT_EQ(log_.size(), 1u) << "a screen not yet entered holds nothing";
}

TEST_F(GameAppTest, PresentFailureIsReportedByDrawAndIgnoredByStep) {
  MakeDevice();
  app_.state = TitleRun;
  EXPECT_EQ(app_.Draw(), 0);
  // The RenderDevice object stays and only what it holds is released, so Draw still has a device
  // to call but cannot present. Step meets the same failure and still returns 1, which keeps the
  // game running.
  app_.renderDevice->ReleaseAll();
  EXPECT_EQ(app_.Draw(), E_FAIL);
  EXPECT_EQ(app_.Step(), 1);
}

// A layer that holds the game or not, marks the frame with a shade, and
// may highlight the title's item while it holds.
class HoldingLayer : public StoryLayer {
 public:
  explicit HoldingLayer(StoryFace& story) : story_(story) {}
  // The title's item is highlighted before the answer is given, so the layer can change the game
  // in the same step in which it holds it.
  bool BeforeStep(StoryKeys&) override {
    if (touch) story_.HighlightTitleItem(0);
    return hold;
  }
  void AfterFrame(LayerCanvas& canvas) override {
    if (keep >= 0) canvas.Shade(RECT{0, 0, 100, 100}, keep);
  }
  bool hold = false;
  bool touch = false;
  int keep = -1;  // no shade

 private:
  StoryFace& story_;
};

// Keeps the serial of each presented frame in order; two equal neighbours mean that the same frame
// was shown twice.
class SerialHost : public NullHost {
 public:
  void PresentFrame(const FrameView& frame, const RECT&) override { serials.push_back(frame.serial); }
  std::vector<uint64_t> serials;
};

// While a layer holds the game and changes nothing of it, the game does not
// draw; the same marks over it show the very frame shown before, known by
// its serial, and new marks a new one.
TEST_F(GameAppTest, AGameHeldStillIsNotDrawnAgainAndTheSameMarksShowTheSameFrame) {
  SerialHost host;
  SetCurrentHost(&host);
  MakeDevice();
  app_.state = TitleRun;
  HoldingLayer layer(app_.story);
  app_.story.Attach(layer);
  struct Case {
    const char* name;
    bool hold, touch;
    int keep;
    int mouseX;
    bool drawn, sameFrame;
  };
  // The rows build on one another, as sameFrame compares with the row before. Drawn and sameFrame
  // are separate questions: the highlighted row draws the title again, but RecordingScreen fills
  // with one fixed colour and the shade stays at 32, so the serial is expected to stay too.
  const Case cases[] = {
      {"the game runs", false, false, -1, 0, true, false},
      {"held under a new shade", true, false, 64, 0, false, false},
      {"held under the same shade", true, false, 64, 0, false, true},
      {"again", true, false, 64, 0, false, true},
      {"another shade", true, false, 32, 0, false, false},
      {"held, the title's item highlighted", true, true, 32, 0, true, true},
      {"the shade goes", true, false, -1, 0, false, false},
      {"held without marks", true, false, -1, 0, false, true},
      {"held, the mouse moved (the message window's buttons follow it)", true, false, -1, 5, true, true},
      {"held, the mouse still", true, false, -1, 5, false, true},
      {"the game runs again under the shade", false, false, 32, 5, true, false},
  };
  for (const Case& c : cases) {
    layer.hold = c.hold;
    layer.touch = c.touch;
    layer.keep = c.keep;
    g_mouseX = c.mouseX;
    log_.clear();
    ASSERT_EQ(app_.Step(), 1) << c.name;
    EXPECT_EQ(Count(log_, "title.Draw"), c.drawn ? 1 : 0) << c.name;
    // The first row has no earlier frame to compare with.
    if (&c == &cases[0]) continue;
    ASSERT_GE(host.serials.size(), 2u);
    // This counts on one presented frame per step; a step without one would compare two older
    // serials.
    EXPECT_EQ(host.serials.back() == host.serials[host.serials.size() - 2], c.sameFrame) << c.name;
  }
  // The mouse position is a global that outlives the test. The layer and the host are locals, so
  // the layer is detached and the devices are released while the host still exists, and then the
  // fixture's host is put back for TearDown.
  g_mouseX = 0;
  app_.story.Detach(layer);
  app_.ReleaseDevices();
  SetCurrentHost(host_.get());
}

// A screen that tells its look is drawn again only when the look changed,
// the mouse moved or a layer changed the game; one that cannot tell is
// drawn every step.
TEST_F(GameAppTest, AScreenIsDrawnAgainOnlyWhenItsLookChanged) {
  MakeDevice();
  app_.state = TitleRun;
  HoldingLayer layer(app_.story);
  app_.story.Attach(layer);
  struct Case {
    const char* name;
    std::optional<int> look;
    int mouseX;
    bool touch;
    bool drawn;
  };
  // The rows run in order on one controller, and each is judged against the frame before it. A
  // highlight counts for its own step only, so the row after it is not drawn. The last row has the
  // look 2 shown earlier but is drawn, because the frame just before it told no look to compare
  // with.
  const Case cases[] = {
      {"the first frame", 1, 0, false, true},
      {"the same look", 1, 0, false, false},
      {"again", 1, 0, false, false},
      {"a new look", 2, 0, false, true},
      {"the mouse moved", 2, 7, false, true},
      {"a layer highlighted the title's item", 2, 7, true, true},
      {"then nothing", 2, 7, false, false},
      {"a look not told", std::nullopt, 7, false, true},
      {"still not told", std::nullopt, 7, false, true},
      {"told again, as it was", 2, 7, false, true},
  };
  for (const Case& c : cases) {
    title_.look = c.look;
    g_mouseX = c.mouseX;
    layer.touch = c.touch;
    log_.clear();
    ASSERT_EQ(app_.Step(), 1) << c.name;
    // The layer does not hold here, so Update runs in every row; only the drawing is skipped when
    // nothing changed.
    EXPECT_EQ(Count(log_, "title.Update"), 1) << c.name;
    EXPECT_EQ(Count(log_, "title.Draw"), c.drawn ? 1 : 0) << c.name;
  }
  g_mouseX = 0;
  app_.story.Detach(layer);
}

}  // namespace
}  // namespace app_test
