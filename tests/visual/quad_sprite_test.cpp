#include <algorithm>
#include <cmath>

#include "base/reference.h"
#include "render/graphics_fixture.h"
#include "visual/sprite.h"

namespace graphics_test {
namespace {

// Right and bottom are exclusive, so right - left is the width. The starting values are inside
// out, which lets the first pixel set all four sides; with no pixel they stay that way and count
// is 0.
struct Box {
  int left = 640, top = 480, right = 0, bottom = 0, count = 0;
};

// Comparing count with the area of the box tells a filled rectangle from a shape with gaps or
// slanted edges.
Box CoveredBox(const Image& frame, uint32_t background) {
  Box box;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.At(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
      ++box.count;
    }
  }
  return box;
}

class QuadSpriteTest : public GraphicsTest {
 protected:
  // Draws the sprite in one scene over a black frame.
  Image DrawOverBlack(Sprite& sprite) {
    Clear(kBlack);
    IDirect3DDevice7* d3d = Device().Begin3D();
    EXPECT_NE(d3d, nullptr);
    // A function that returns a value cannot use ASSERT, so the failure is recorded above and the
    // cleared frame is returned without drawing outside a scene.
    if (!d3d) return Frame();
    EXPECT_EQ(sprite.Draw(Device()), 0);
    Device().End3D();
    return Frame();
  }
};

TEST_F(QuadSpriteTest, ScaleOneAtTheOriginIsThe205PixelSquareInTheMiddle) {
  WriteSolidBitmap("data/white.bmp", 64, 64, kWhite);
  QuadSprite sprite;
  ASSERT_EQ(sprite.Load(Device(), "data\\white.bmp"), 0);
  ASSERT_NE(sprite.texture, nullptr);
  EXPECT_STREQ(sprite.name, "data\\white.bmp");
  const Image frame = DrawOverBlack(sprite);
  const Box box = CoveredBox(frame, kBlack);
  // The corners run from -1 to 1, two units or 204.8 pixels; the tolerance of 1 covers rounding at
  // the edges.
  EXPECT_NEAR(box.right - box.left, 205, 1);
  EXPECT_NEAR(box.bottom - box.top, 205, 1);
  EXPECT_NEAR((box.left + box.right) / 2.0, 320.0, 1.0);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 240.0, 1.0);
  EXPECT_EQ(box.count, (box.right - box.left) * (box.bottom - box.top)) << "a filled square";
  EXPECT_EQ(frame.At(320, 240), kWhite);
}

TEST_F(QuadSpriteTest, AlphaBelowEightDrawsNothing) {
  QuadSprite sprite;
  // Mode 101 blends by source alpha. The default of ONE and ZERO would write the corner colour
  // unblended, and alpha would not show in the pixels. No bitmap is loaded, so the square is plain
  // white.
  sprite.SetBlendMode(101);
  sprite.SetAlpha(7);
  // Drawn at alpha 7 the square would leave 0x070707, which CoveredBox would count, so 0 means
  // that nothing reached the frame.
  EXPECT_EQ(CoveredBox(DrawOverBlack(sprite), kBlack).count, 0);
  sprite.SetAlpha(8);
  const Image frame = DrawOverBlack(sprite);
  EXPECT_GT(CoveredBox(frame, kBlack).count, 200 * 200);
  EXPECT_EQ(frame.At(320, 240), 0x080808u) << "white at opacity 8/255 over black";
}

TEST_F(QuadSpriteTest, WorldTransformPlacesScalesAndTurnsTheSquare) {
  QuadSprite sprite;
  sprite.x = 1.0f;  // 102.4 pixels right
  sprite.y = 1.0f;  // and up
  sprite.scale = 0.5f;
  sprite.angle = 0.7853982f;  // a quarter turn's half: a diamond
  const Image frame = DrawOverBlack(sprite);
  const Box box = CoveredBox(frame, kBlack);
  // At half scale the side is 102.4 pixels, so turned by 45 degrees the square spans about 144.8.
  // Its area stays 102.4 squared, about 10486, which equals diagonal * diagonal / 2.
  const double diagonal = 102.4 * std::sqrt(2.0);
  EXPECT_NEAR(box.right - box.left, diagonal, 2.0);
  EXPECT_NEAR((box.left + box.right) / 2.0, 320.0 + 102.4, 1.5);
  // Moving up in the world means a smaller row on the frame, hence the minus.
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 240.0 - 102.4, 1.5);
  EXPECT_NEAR(box.count, diagonal * diagonal / 2, 300);
}

TEST(QuadSpriteFields, SetAlphaClampsAndColoursTheCorners) {
  struct Case {
    int value, alpha;
    DWORD colour;
  };
  // Alpha goes into the top byte of each corner colour and the white below it stays. Without the
  // clamp, -5 would wrap to 251 and 300 to 44 in that byte.
  for (const Case& c : {Case{-5, 0, 0x00FFFFFF}, Case{300, 255, 0xFFFFFFFF}, Case{128, 128, 0x80FFFFFF}}) {
    QuadSprite sprite;
    sprite.SetAlpha(c.value);
    EXPECT_EQ(sprite.alpha, c.alpha);
    for (const D3DLVERTEX& corner : sprite.corners) EXPECT_EQ(corner.color, c.colour) << c.value;
  }
}

TEST(QuadSpriteFields, ConstructionGivesTheUnitSquare) {
  const QuadSprite sprite;
  // Each row is x, y, z, tu, tv, in the order bottom left, top left, bottom right, top right. As y
  // points up and tv points down, the bottom corners carry tv 1, which keeps the bitmap upright.
  const float expected[4][5] = {{-1, -1, 0, 0, 1}, {-1, 1, 0, 0, 0}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    const D3DLVERTEX& v = sprite.corners[i];
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.tu, v.tv}), (std::vector<float>(expected[i], expected[i] + 5)));
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
  }
  EXPECT_EQ(sprite.srcBlend, D3DBLEND_ONE);
  EXPECT_EQ(sprite.destBlend, D3DBLEND_ZERO);
  EXPECT_EQ(sprite.alpha, 255);
  EXPECT_EQ(sprite.scale, 1.0f);
  EXPECT_EQ(sprite.texture, nullptr);
  EXPECT_STREQ(sprite.name, "");
}

TEST(QuadSpriteFields, BlendModePresets) {
  struct Case {
    int code, source, dest;
  };
  const Case cases[] = {
      {1, D3DBLEND_ONE, D3DBLEND_ONE},
      {101, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {102, D3DBLEND_ONE, D3DBLEND_ZERO},
      {103, D3DBLEND_ONE, D3DBLEND_ZERO},
      {104, D3DBLEND_ONE, D3DBLEND_ZERO},
      {105, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
      {106, D3DBLEND_DESTALPHA, D3DBLEND_DESTALPHA},
      {107, D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA},
      {108, D3DBLEND_INVDESTALPHA, D3DBLEND_INVDESTALPHA},
      {109, D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA},
      {110, D3DBLEND_SRCALPHA, D3DBLEND_INVDESTALPHA},
      {201, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
      {202, D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR},
      {203, D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCCOLOR},
      {204, D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR},
      {205, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR},
      {206, D3DBLEND_DESTCOLOR, D3DBLEND_DESTCOLOR},
      {207, D3DBLEND_ONE, D3DBLEND_ZERO},
      {208, D3DBLEND_INVDESTCOLOR, D3DBLEND_INVDESTCOLOR},
      {0, D3DBLEND_ONE, D3DBLEND_ZERO},
      {-1, D3DBLEND_ONE, D3DBLEND_ZERO},
  };
  QuadSprite sprite;
  for (const Case& c : cases) {
    // Sets a known pair that differs from ONE and ZERO first. Codes such as 103, 0 or -1 must then
    // really write ONE and ZERO; merely leaving the old values alone would fail.
    sprite.SetBlendMode(101);
    sprite.SetBlendMode(c.code);
    EXPECT_EQ(sprite.srcBlend, c.source) << c.code;
    EXPECT_EQ(sprite.destBlend, c.dest) << c.code;
  }
}

TEST(TimedQuadSpriteTest, ActiveStrictlyInsideItsWindow) {
  TimedQuadSprite sprite;
  EXPECT_EQ(sprite.visible, 1);
  sprite.startFrame = 1000;
  sprite.endFrame = 4000;
  struct Step {
    int frame, result, visible, activeFrames;
  };
  // The steps share one sprite. Frame 2000 comes after 4000 and is active again, so the answer
  // depends on the frame given and not on earlier calls, while activeFrames adds one per active
  // call and is never reset here.
  for (const Step& s : {Step{1000, 0, 0, 0}, Step{1001, 1, 1, 1}, Step{3999, 1, 1, 2}, Step{4000, 0, 0, 2},
                        Step{2000, 1, 1, 3}, Step{5000, 0, 0, 3}}) {
    EXPECT_EQ(sprite.Advance(s.frame), s.result) << s.frame;
    EXPECT_EQ(sprite.visible, s.visible) << s.frame;
    EXPECT_EQ(sprite.activeFrames, s.activeFrames) << s.frame;
  }
}

TEST_F(QuadSpriteTest, RestoreRemakesOnlyALostTexture) {
  WriteSolidBitmap("data/white.bmp", 8, 8, kWhite);
  QuadSprite sprite;
  sprite.Load(Device(), "data\\white.bmp");
  IDirectDrawSurface7* first = sprite.texture;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(sprite.Restore(Device()), 0);
  // The same pointer shows that an intact texture was left alone and not loaded anew.
  EXPECT_EQ(sprite.texture, first);

  MarkAllSurfacesLost();
  EXPECT_EQ(sprite.Restore(Device()), 0);
  ASSERT_NE(sprite.texture, nullptr);
  // The new texture is judged by its state, not by comparing it with first, which may be freed by
  // now and its address reused.
  EXPECT_EQ(sprite.texture->IsLost(), DD_OK);

  MarkAllSurfacesLost();
  std::filesystem::remove("data/white.bmp");
  EXPECT_EQ(sprite.Restore(Device()), E_FAIL);
  // Unlike a picture, which keeps its surface when the file is gone, the sprite ends up without a
  // texture. That is why the next Restore has nothing to do and returns 0.
  EXPECT_EQ(sprite.texture, nullptr);
  EXPECT_EQ(sprite.Restore(Device()), 0) << "nothing left to restore";
}

TEST_F(QuadSpriteTest, ReleaseKeepsTheSettingsAndAllowsALoadAgain) {
  WriteSolidBitmap("data/white.bmp", 8, 8, kWhite);
  QuadSprite sprite;
  sprite.Load(Device(), "data\\white.bmp");
  sprite.SetAlpha(99);
  sprite.x = 2;
  sprite.Release();
  EXPECT_EQ(sprite.texture, nullptr);
  EXPECT_EQ(sprite.alpha, 99);
  EXPECT_EQ(sprite.x, 2);
  EXPECT_STREQ(sprite.name, "data\\white.bmp");
  // A second Release on an empty sprite must do no harm.
  sprite.Release();
  EXPECT_EQ(sprite.Load(Device(), "data\\white.bmp"), 0);
  EXPECT_NE(sprite.texture, nullptr);
  EXPECT_EQ(sprite.Load(Device(), "data\\absent.bmp"), 0) << "a missing bitmap is no failure";
  // The old texture is dropped even though nothing replaces it. No box is recorded either, while a
  // picture's failed load returns E_FAIL and adds one.
  EXPECT_EQ(sprite.texture, nullptr);
  EXPECT_TRUE(host_.boxes.empty());
}

// Counts the releases it is given, as a counted reference would.
struct Counted {
  int releases = 0;
  void Release() { ++releases; }
};

TEST(ReferenceSlot, GivesBackWhatItHoldsOnceAndOnlyThat) {
  Counted first, second;
  Counted* slot = nullptr;
  // The slot starts empty, so the helper must cope with null before it stores the new pointer.
  ReplaceReference(slot, &first);
  EXPECT_EQ(slot, &first);
  ReplaceReference(slot, &second);
  EXPECT_EQ(slot, &second);
  // Replacing releases the old object once and takes over the caller's reference to the new one.
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(second.releases, 0) << "the fresh reference is kept, not given back";
  ReleaseReference(slot);
  // The slot is cleared after the release, which is what makes the second ReleaseReference below
  // harmless.
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(second.releases, 1);
  ReleaseReference(slot);
  EXPECT_EQ(first.releases + second.releases, 2) << "an empty slot gives back nothing";
}

}  // namespace
}  // namespace graphics_test
