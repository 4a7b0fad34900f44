/*
 * Tests the full-screen fade: a large coloured quad whose alpha rises or falls by one step every
 * few Update calls. SetMode picks the direction and the starting alpha, Update counts calls and
 * writes each step into the corner colours, and Draw blends the quad over the scene. The drawing
 * tests call SetColour first, which makes the solid texture and sets alpha blending.
 */
#include "render/graphics_fixture.h"
#include "visual/sprite.h"

namespace graphics_test {
namespace {

// Reads the first corner only; the alpha is the top byte of its colour.
DWORD CornerAlpha(const ScreenFader& fader) { return fader.corners[0].color >> 24; }

TEST(ScreenFaderTest, ConstructionPlacesTheCornersInFrontOfTheScene) {
  const ScreenFader fader;
  // The quad is 8 by 6 units. At 102.4 pixels per unit that is about 819 by 614, more than the 640
  // by 480 screen even before its nearer z of -0.5 is counted.
  const float expected[4][2] = {{-4, -3}, {-4, 3}, {4, -3}, {4, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fader.corners[i].x, expected[i][0]);
    EXPECT_EQ(fader.corners[i].y, expected[i][1]);
    EXPECT_EQ(fader.corners[i].z, -0.5f);
    EXPECT_EQ(fader.corners[i].color, 0xFFFFFFFFu);
  }
  EXPECT_EQ(fader.corners[0].tv, 1.0f);
  EXPECT_EQ(fader.corners[3].tu, 1.0f);
  EXPECT_EQ(fader.mode, 0);
  EXPECT_EQ(fader.stepPeriod, 4);
  EXPECT_EQ(fader.colour, 0xFFFFFFFFu);
  EXPECT_EQ(fader.fadeAlpha, 0);
}

// With a period of 4 the alpha is 255 - calls / 4, so call 4 brings the first step and call 1020
// reaches 0. After that the mode stays 2 and the counter keeps running, but the alpha does not go
// below 0.
TEST(ScreenFaderTest, FallingFadeStepsEveryPeriodAndStopsAtZero) {
  ScreenFader fader;
  fader.SetMode(2);
  EXPECT_EQ(fader.fadeAlpha, 255);
  EXPECT_EQ(CornerAlpha(fader), 255u);
  std::vector<int> alphaAfter{fader.fadeAlpha};  // index = Update calls made
  for (int call = 1; call <= 1100; ++call) {
    fader.Update();
    alphaAfter.push_back(fader.fadeAlpha);
  }
  EXPECT_EQ(alphaAfter[3], 255);
  EXPECT_EQ(alphaAfter[4], 254);
  EXPECT_EQ(alphaAfter[1019], 1);
  EXPECT_EQ(alphaAfter[1020], 0);
  EXPECT_EQ(fader.fadeAlpha, 0);
  EXPECT_EQ(CornerAlpha(fader), 0u);
  EXPECT_EQ(fader.mode, 2);
  EXPECT_EQ(fader.frameCounter, 1100);
}

TEST(ScreenFaderTest, RisingFadeStartsFromZeroWhereverTheCounterIs) {
  ScreenFader fader;
  fader.stepPeriod = 2;
  fader.Update();  // counter 0 -> 1 with nothing to do in mode 0
  EXPECT_EQ(fader.fadeAlpha, 0);
  // SetMode resets the alpha but not the counter, so the first step may come sooner than a full
  // period, here at the very next Update.
  fader.SetMode(1);
  EXPECT_EQ(fader.fadeAlpha, 0);
  fader.Update();  // counter 1: 1 % 2 == 1, a step
  EXPECT_EQ(fader.fadeAlpha, 1);
  EXPECT_EQ(CornerAlpha(fader), 1u);
  for (int i = 0; i < 1000; ++i) fader.Update();
  EXPECT_EQ(fader.fadeAlpha, 255);
}

// Forty calls make 10 steps, so 255 falls to 245. Mode 3 is stored as 0, which freezes the alpha
// while the counter still goes on to 80.
TEST(ScreenFaderTest, OtherModesStopTheFadeWhereItIs) {
  ScreenFader fader;
  fader.SetMode(2);
  for (int i = 0; i < 40; ++i) fader.Update();
  ASSERT_EQ(fader.fadeAlpha, 245);
  fader.SetMode(3);
  EXPECT_EQ(fader.mode, 0);
  EXPECT_EQ(fader.fadeAlpha, 245);
  for (int i = 0; i < 40; ++i) fader.Update();
  EXPECT_EQ(fader.fadeAlpha, 245);
  EXPECT_EQ(fader.frameCounter, 80);
}

TEST(ScreenFaderTest, DirectAlphaChangesReachTheCornersAtTheNextStep) {
  ScreenFader fader;
  fader.SetMode(2);
  // Writing the field directly leaves the corners at 255. The next step counts down from 20 and
  // then copies 19 into them.
  fader.fadeAlpha = 20;
  EXPECT_EQ(CornerAlpha(fader), 255u);
  for (int i = 0; i < 4; ++i) fader.Update();
  EXPECT_EQ(fader.fadeAlpha, 19);
  EXPECT_EQ(CornerAlpha(fader), 19u);
}

TEST(ScreenFaderTest, APeriodBelowOneStepsEveryCall) {
  ScreenFader fader;
  fader.SetMode(2);
  // Zero cannot serve as a divisor for the counter, and periods of 0 and -3 must both act like a
  // period of 1.
  for (int period : {0, -3}) {
    fader.stepPeriod = period;
    const int before = fader.fadeAlpha;
    fader.Update();
    EXPECT_EQ(fader.fadeAlpha, before - 1) << period;
  }
}

class ScreenFaderDrawTest : public GraphicsTest {
 protected:
  Image DrawOver(uint32_t background, ScreenFader& fader) {
    Clear(background);
    EXPECT_NE(Device().Begin3D(), nullptr);
    EXPECT_EQ(fader.Draw(Device()), 0);
    Device().End3D();
    return Frame();
  }
};

TEST_F(ScreenFaderDrawTest, OpaqueFadeCoversTheWholeScreen) {
  ScreenFader fader;
  fader.SetColour(Device(), 0xFF000000);
  ASSERT_NE(fader.texture, nullptr);
  EXPECT_EQ(fader.srcBlend, D3DBLEND_SRCALPHA);
  EXPECT_EQ(fader.destBlend, D3DBLEND_INVSRCALPHA);
  // Mode 2 starts at alpha 255, so the fader is opaque without any Update.
  fader.SetMode(2);
  EXPECT_EQ(DrawOver(kWhite, fader).Count(kBlack), 640 * 480);
}

// Draw sets no world transform of its own, so the quad's scale of 0.25 still applies and the fader
// shrinks to roughly 205 by 154 pixels in the middle. The order of the two Draw calls matters
// here.
TEST_F(ScreenFaderDrawTest, FaderKeepsTheWorldTransformOfTheLastQuad) {
  ScreenFader fader;
  fader.SetColour(Device(), 0xFF000000);
  fader.SetMode(2);
  QuadSprite quad;
  quad.scale = 0.25f;
  quad.SetAlpha(0);  // sets the transform, draws nothing
  Clear(kWhite);
  ASSERT_NE(Device().Begin3D(), nullptr);
  quad.Draw(Device());
  fader.Draw(Device());
  Device().End3D();
  const Image frame = Frame();
  EXPECT_EQ(frame.At(320, 240), kBlack);
  EXPECT_EQ(frame.At(0, 0), kWhite) << "the fader shrank with the quad's scale";
  EXPECT_GT(frame.Count(kWhite), 640 * 480 / 2);
}

// An alpha of 1 is skipped, so the frame stays pure white. At 2 the black is blended in and no
// pixel keeps its exact white.
TEST_F(ScreenFaderDrawTest, FadeBelowTwoIsNotDrawn) {
  ScreenFader fader;
  fader.SetColour(Device(), 0xFF000000);
  fader.SetMode(1);
  fader.stepPeriod = 1;
  fader.Update();
  ASSERT_EQ(fader.fadeAlpha, 1);
  EXPECT_EQ(DrawOver(kWhite, fader).Count(kWhite), 640 * 480);
  fader.Update();
  ASSERT_EQ(fader.fadeAlpha, 2);
  EXPECT_EQ(DrawOver(kWhite, fader).Count(kWhite), 0);
}

TEST_F(ScreenFaderDrawTest, RestoreRemakesTheSolidTextureFromTheColour) {
  ScreenFader fader;
  fader.SetColour(Device(), 0xFF0000FF);
  IDirectDrawSurface7* first = fader.texture;
  EXPECT_EQ(fader.Restore(Device()), 0);
  EXPECT_EQ(fader.texture, first);
  MarkAllSurfacesLost();
  // The back buffer was marked lost along with the texture, and it must be restored before
  // anything can be drawn to it.
  Device().backBuffer->Restore();
  // The texture is remade from the stored colour, so unlike a bitmap sprite the fader needs no
  // file here.
  EXPECT_EQ(fader.Restore(Device()), 0);
  ASSERT_NE(fader.texture, nullptr);
  EXPECT_EQ(fader.texture->IsLost(), DD_OK);
  fader.SetMode(2);
  EXPECT_EQ(DrawOver(kBlack, fader).Count(kBlue), 640 * 480);
  fader.Release();
  EXPECT_EQ(fader.texture, nullptr);
}

}  // namespace
}  // namespace graphics_test
