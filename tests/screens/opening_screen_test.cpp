/*
 * Plays the opening update by update and checks its timetable: three drifting backgrounds, ten
 * rising captions and the white fade that ends it. Updates are counted from 1 and frames from 0,
 * so update n handles frame n - 1, and expected numbers here depend on that shift. Init must
 * precede Update and Draw; updates change the state and Draw shows it. Escape starts the same fade
 * early through the host's held keys. The later tests release, reload or restore the textures and
 * check that the opening goes on or begins anew.
 */
#include "screens/opening_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "screens/screens_fixture.h"
#include "settings/narration.h"

namespace screens_test {
namespace {

// The automatic fade begins in update 13701 and the opening leaves 610 updates later: 13701 + 610
// = 14311.
constexpr int kNaturalLength = 14311;

class OpeningScreenTest : public ScreenTest {
 protected:
  // The base fixture has to provide the directory first, and the bitmaps must lie in it before
  // Init loads them.
  void SetUp() override {
    ScreenTest::SetUp();
    WriteOpeningBitmaps(Root());
    ASSERT_EQ(opening_.Init(Device()), 0);
  }
  // The textures are given up before the base fixture takes down what they were made on.
  void TearDown() override {
    opening_.Release();
    ScreenTest::TearDown();
  }

  // Runs updates until the opening ends or the limit is reached; returns
  // the number of the update that asked to leave, or 0.
  int RunUpTo(int limit, const std::function<void(int update)>& afterEach = nullptr) {
    for (int update = 1; update <= limit; ++update) {
      const ScreenStep step = opening_.Update();
      // The callback also sees the update that leaves, so a test can record the state of the very
      // last frame.
      if (afterEach) afterEach(update);
      if (step == ScreenStep::Leave) return update;
      EXPECT_EQ(step, ScreenStep::Stay);
    }
    return 0;
  }

  // For stretches in which the opening must not end: leaving early fails the test.
  void RunUpdates(int count) { EXPECT_EQ(RunUpTo(count), 0); }

  Image DrawFrame() {
    EXPECT_EQ(opening_.Draw(Device()), 0);
    return Frame();
  }

  OpeningScreen opening_;
};

TEST_F(OpeningScreenTest, FirstDrawBeforeAnyUpdateShowsOnlyTheGround) {
  EXPECT_EQ(DrawFrame().Count(kGround), 640 * 480);
}

// The backgrounds blend in the usual way by their alpha, while the fader's destination factor of
// ONE adds its white to the picture beneath.
TEST_F(OpeningScreenTest, InitPreparesBackgroundsCaptionsAndAnIdleFader) {
  EXPECT_EQ(opening_.frame, 0);
  EXPECT_EQ(opening_.fader.mode, 0);
  EXPECT_EQ(opening_.fader.stepPeriod, 2);
  EXPECT_EQ(opening_.fader.srcBlend, D3DBLEND_SRCALPHA);
  EXPECT_EQ(opening_.fader.destBlend, D3DBLEND_ONE);
  for (const TimedQuadSprite& background : opening_.backgrounds) {
    EXPECT_EQ(background.alpha, 0);
    EXPECT_EQ(background.srcBlend, D3DBLEND_SRCALPHA);
    EXPECT_EQ(background.destBlend, D3DBLEND_INVSRCALPHA);
    EXPECT_NE(background.texture, nullptr);
  }
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(opening_.captions[i].name, kNarrationLines[i]);
}

// The alpha a background must have after being shown for a number of frames, counted from 1 within
// its own window.
struct AlphaCase {
  int background;
  int shownFrames;
  int alpha;
};

// Backgrounds 0 and 1 gain one step of alpha in 4 frames, (n + 1) / 4 rounded down: 3 gives 1,
// 1018 gives 254, 1019 gives 255. From frame 1651 they lose it at the same pace and reach 0 at
// 2667. Background 2 takes 7 frames a step, so 1784 gives 255, and it does not fade out: 4810 is
// its last shown frame.
constexpr AlphaCase kAlphaSchedule[] = {
    {0, 3, 1},    {0, 1018, 254}, {0, 1019, 255}, {0, 1650, 255}, {0, 1651, 254}, {0, 2666, 1},
    {0, 2667, 0}, {0, 2999, 0},   {1, 1018, 254}, {1, 1019, 255}, {1, 1651, 254}, {1, 2667, 0},
    {2, 6, 1},    {2, 1783, 254}, {2, 1784, 255}, {2, 4810, 255},
};

TEST_F(OpeningScreenTest, BackgroundsFadeDriftAndShowInsideTheirWindows) {
  std::map<int, int> alphaAt[3];
  std::map<int, float> xAt[3];
  std::map<int, int> firstShownAt;
  RunUpTo(kNaturalLength, [&](int update) {
    const int frame = update - 1;
    for (int i = 0; i < 3; ++i) {
      const TimedQuadSprite& background = opening_.backgrounds[i];
      // A hidden background keeps its old counters; recording them would overwrite the values of
      // its last shown frame.
      if (!background.visible) continue;
      firstShownAt.try_emplace(i, frame);
      alphaAt[i][background.activeFrames] = background.alpha;
      xAt[i][background.activeFrames] = background.x;
    }
  });
  for (const AlphaCase& c : kAlphaSchedule) {
    EXPECT_EQ(alphaAt[c.background].at(c.shownFrames), c.alpha)
        << "background " << c.background << " after " << c.shownFrames << " frames";
  }
  EXPECT_EQ(firstShownAt[0], 1001);
  EXPECT_EQ(firstShownAt[1], 5501);
  EXPECT_EQ(firstShownAt[2], 9501);
  // Shown strictly inside the window: 2999 frames, and up to the last frame for the third.
  EXPECT_EQ(opening_.backgrounds[0].activeFrames, 2999);
  EXPECT_EQ(opening_.backgrounds[1].activeFrames, 2999);
  // Frames 9501 to 14310 are 4810 frames, the first one included.
  EXPECT_EQ(opening_.backgrounds[2].activeFrames, kNaturalLength - 9501);
  EXPECT_FALSE(opening_.backgrounds[0].visible);

  // The first shown frame has already moved one step. After 2999 steps of 0.0015 the first
  // background stands near 1.2985 and the second near -1.2985; the wider tolerance allows for
  // rounding that adds up in the float.
  EXPECT_NEAR(xAt[0].at(1), -3.2 + 0.0015, 1e-5);
  EXPECT_NEAR(xAt[0].at(2999), -3.2 + 0.0015 * 2999, 1e-3);
  EXPECT_NEAR(xAt[1].at(2999), 3.2 - 0.0015 * 2999, 1e-3);
  EXPECT_EQ(xAt[2].at(4000), 0.0f);
  EXPECT_FLOAT_EQ(opening_.backgrounds[0].y, -0.6f);
  EXPECT_FLOAT_EQ(opening_.backgrounds[1].scale, 1.5f);
  EXPECT_FLOAT_EQ(opening_.backgrounds[2].scale, 1.7f);
  EXPECT_FLOAT_EQ(opening_.backgrounds[2].y, -0.5f);
}

struct CaptionCase {
  int startFrame;
  int endFrame;
};

// Both bounds are exclusive, so a window of 1000 frames shows 999. Windows may overlap: at frame
// 5300 the third, fourth and fifth captions are shown together. The last end lies beyond the
// opening's length, so that caption stays.
constexpr CaptionCase kCaptionWindows[10] = {
    {300, 1300},  {2200, 3200}, {4400, 5400},  {4800, 5800},   {5200, 6200},
    {7000, 8000}, {7400, 8400}, {9100, 10100}, {11100, 12100}, {12800, 30000},
};

// A caption starts at row 80 and rises one row in 20 shown frames: 19 still gives 80, 20 gives 79,
// 999 gives 80 - 49 = 31.
TEST_F(OpeningScreenTest, CaptionsRiseInsideTheirWindowsAndTheLastOneIsHeld) {
  std::map<int, int> firstFrame;
  std::map<int, int> lastFrame;
  std::map<int, std::map<int, int>> rowAt;  // caption -> shown frames -> row
  int highestHeld = 0;
  RunUpTo(kNaturalLength, [&](int update) {
    const int frame = update - 1;
    for (int i = 0; i < 10; ++i) {
      const TextLabel& caption = opening_.captions[i];
      if (!caption.visible) continue;
      firstFrame.try_emplace(i, frame);
      lastFrame[i] = frame;
      rowAt[i][caption.activeFrames] = caption.y;
    }
    highestHeld = std::max(highestHeld, opening_.captions[9].activeFrames);
  });
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(firstFrame[i], kCaptionWindows[i].startFrame + 1);
    EXPECT_EQ(lastFrame[i], kCaptionWindows[i].endFrame - 1);
    EXPECT_EQ(rowAt[i].at(1), 80);
    EXPECT_EQ(rowAt[i].at(19), 80);
    EXPECT_EQ(rowAt[i].at(20), 79);
    EXPECT_EQ(rowAt[i].at(999), 31);
    EXPECT_FALSE(opening_.captions[i].visible);
  }
  EXPECT_EQ(firstFrame[9], 12801);
  EXPECT_EQ(lastFrame[9], kNaturalLength - 1);
  // The last caption's counter stops at 500, which holds it at row 80 - 25 = 55 in black until the
  // opening ends.
  EXPECT_EQ(highestHeld, 500);
  EXPECT_EQ(opening_.captions[9].y, 55);
  EXPECT_EQ(opening_.captions[9].textColour, 0u);
  EXPECT_TRUE(opening_.captions[9].visible);
}

// Alpha grows by one every two updates, so 255 takes the 510 updates from 13701 to 14210. The
// screen then stays white for 101 more before the end. The limit is ten updates longer than
// expected, so a slightly late end shows its number.
TEST_F(OpeningScreenTest, EndsByItselfAtUpdate14311AfterTheWhiteFade) {
  int fadeStartedAt = 0;
  int fullyWhiteAt = 0;
  const int endedAt = RunUpTo(kNaturalLength + 10, [&](int update) {
    if (fadeStartedAt == 0 && opening_.fader.mode == 1) fadeStartedAt = update;
    if (fullyWhiteAt == 0 && opening_.fader.fadeAlpha == 255) fullyWhiteAt = update;
  });
  EXPECT_EQ(fadeStartedAt, 13701);  // the update that handles frame 13700
  EXPECT_EQ(fullyWhiteAt, 14210);   // frame 14209
  EXPECT_EQ(endedAt, kNaturalLength);
  EXPECT_EQ(opening_.frame, kNaturalLength);
}

// The fader adds white at full alpha, so background, caption and ground alike saturate.
TEST_F(OpeningScreenTest, FullWhiteCoversEverything) {
  RunUpdates(14210);
  ASSERT_EQ(opening_.fader.fadeAlpha, 255);
  EXPECT_EQ(DrawFrame().Count(kWhite), 640 * 480);
}

// While Escape is held the fade starts again at each update, so alpha does not get past 1. The
// count towards the end runs on from the first press: update 1 + 610 = 611.
TEST_F(OpeningScreenTest, EscapeHeldFromTheFirstFrameEndsAfter611UpdatesWithoutWhitening) {
  screensHost_.heldKeys.insert(VK_ESCAPE);
  int highestAlpha = 0;
  const int endedAt = RunUpTo(kNaturalLength, [&](int update) {
    highestAlpha = std::max(highestAlpha, opening_.fader.fadeAlpha);
    // At this point the first caption has been shown for 100 frames and stands at row 75; the
    // first background is still some 600 frames away.
    if (update == 400) {
      // Ground and the first caption only: its text near the top is the one thing not in the ground colour.
      const Image frame = DrawFrame();
      EXPECT_EQ(CountUnlike(frame, kGround, 150, 480), 0);
      EXPECT_GT(CountUnlike(frame, kGround, 0, 150), 0);
    }
  });
  EXPECT_EQ(endedAt, 611);
  EXPECT_LE(highestAlpha, 1);
  EXPECT_EQ(opening_.fader.mode, 1);
}

// The tap falls in update 100. White is full 509 updates later, at 609, and the end comes at 100 +
// 610 = 710, which leaves 101.
TEST_F(OpeningScreenTest, EscapeTappedWhitensTheScreenAndEndsAfter611Updates) {
  RunUpdates(99);
  screensHost_.heldKeys.insert(VK_ESCAPE);
  RunUpdates(1);
  screensHost_.heldKeys.clear();
  RunUpdates(509);
  EXPECT_EQ(opening_.fader.fadeAlpha, 255);
  EXPECT_EQ(RunUpTo(kNaturalLength), 611 - 510);
}

// By update 14000 the fade has run 300 updates, so alpha is about 150. Escape sets it back, but
// the end stays at 14311, 310 updates after the tap.
TEST_F(OpeningScreenTest, EscapeDuringTheAutomaticFadeRestartsTheWhiteButNotTheEnd) {
  RunUpdates(14000);
  const int alphaBefore = opening_.fader.fadeAlpha;
  screensHost_.heldKeys.insert(VK_ESCAPE);
  RunUpdates(1);
  screensHost_.heldKeys.clear();
  EXPECT_GT(alphaBefore, 100);
  EXPECT_LE(opening_.fader.fadeAlpha, 1);
  EXPECT_EQ(RunUpTo(kNaturalLength), kNaturalLength - 14001);
}

TEST_F(OpeningScreenTest, DrawsBackgroundsUnderCaptionsOverTheGround) {
  // Background 0 is opaque from its 1019th frame on and has drifted right.
  RunUpdates(2200);
  // By now the background has been shown for 1199 frames, inside its opaque stretch. No caption is
  // up: the first went at frame 1300 and the second appears at 2201, so the sampled points can't
  // hit text.
  const Image frame = DrawFrame();
  EXPECT_EQ(frame.At(150, 300), kBackgroundColours[0]);
  EXPECT_EQ(frame.At(400, 300), kGround);
  EXPECT_EQ(frame.At(150, 140), kGround);
}

TEST_F(OpeningScreenTest, CaptionTextIsDrawnDarkAtItsRow) {
  RunUpdates(800);  // caption 1 has been shown 499 frames: black at row 56
  ASSERT_EQ(opening_.captions[0].y, 56);
  const Image frame = DrawFrame();
  EXPECT_GT(frame.Count(0x000000), 10);
  // The text must fit into the 20 rows from 56 to 75; above and below there is only ground, as no
  // background has appeared yet.
  EXPECT_EQ(CountUnlike(frame, kGround, 0, 56), 0);
  EXPECT_EQ(CountUnlike(frame, kGround, 76, 480), 0);
}

TEST_F(OpeningScreenTest, ReleaseGivesUpTexturesAndInitReplaysTheOpening) {
  screensHost_.heldKeys.insert(VK_ESCAPE);
  EXPECT_EQ(RunUpTo(kNaturalLength), 611);
  screensHost_.heldKeys.clear();
  opening_.Release();
  EXPECT_EQ(opening_.frame, 0);
  for (const TimedQuadSprite& background : opening_.backgrounds) EXPECT_EQ(background.texture, nullptr);
  EXPECT_EQ(opening_.fader.texture, nullptr);

  ASSERT_EQ(opening_.Init(Device()), 0);
  EXPECT_EQ(opening_.fader.mode, 0);
  // The first run showed caption 1 for 310 frames, 301 to 610. Counts of exactly 999 for caption
  // and background show that Init starts them again at zero.
  EXPECT_EQ(RunUpTo(2000), 0);
  EXPECT_EQ(opening_.captions[0].activeFrames, 999);
  EXPECT_EQ(opening_.backgrounds[0].activeFrames, 999);
}

// The textures are released first, so that Init has to look for the files and finds none. It still
// succeeds, and the timetable runs on: alpha reaches 255 with nothing to draw it on.
TEST_F(OpeningScreenTest, MissingBackgroundBitmapsStillRun) {
  opening_.Release();
  std::filesystem::remove_all(Root() / "data");
  ASSERT_EQ(opening_.Init(Device()), 0);
  RunUpdates(2200);
  EXPECT_EQ(opening_.Draw(Device()), 0);
  EXPECT_EQ(opening_.backgrounds[0].alpha, 255);
}

// Restore needs the new device, so Create comes before it. It refills the textures and leaves the
// timetable alone: the same point shows the same background as in an undisturbed run of 2200
// updates.
TEST_F(OpeningScreenTest, RestoreRefillsLostTexturesOnARecreatedDevice) {
  RunUpdates(2200);
  Device().ReleaseAll();
  MarkAllSurfacesLost();
  ASSERT_GE(Device().Create(Window()), 0);
  EXPECT_EQ(opening_.Restore(Device()), 0);
  EXPECT_EQ(DrawFrame().At(150, 300), kBackgroundColours[0]);
}

}  // namespace
}  // namespace screens_test
