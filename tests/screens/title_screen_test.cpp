/*
 * Drives the title screen directly, without the controller. The tests put a mouse position and a
 * press into the shell's globals, Update turns them into a hovered item and a ScreenStep, and Draw
 * renders a frame that is read back and compared by pixel. Each test calls Init itself, because
 * some need missing or undersized bitmaps on disk first. The fader adds white over everything, so
 * tests that compare exact colours first run the fade to its end.
 */
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include "screens/screens_fixture.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace screens_test {
namespace {

class TitleScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_keyState.Clear();
    MoveMouse(0, 0);
  }
  void TearDown() override {
    // Must come before the base fixture takes the device down. Some tests have already released
    // the title by then, so Release has to bear a second call.
    title_.Release();
    ScreenTest::TearDown();
  }

  void InitWithBitmaps() {
    WriteTitleBitmaps(Root());
    ASSERT_EQ(title_.Init(Device()), 0);
  }

  static void MoveMouse(int x, int y) {
    g_mouseX = x;
    g_mouseY = y;
  }

  // Sets the press directly and runs a single Update, whose result is the answer to the click.
  ScreenStep Click(int x, int y) {
    MoveMouse(x, y);
    g_keyState.pressed[VK_LBUTTON] = 1;
    return title_.Update();
  }

  // The alpha starts at 255 and drops by one with each update, so this many bring it from a fresh
  // Init to zero.
  void FinishFade() {
    for (int i = 0; i < 255; ++i) title_.Update();
  }

  // One update with the mouse there, then the frame as drawn.
  Image DrawWithMouseAt(int x, int y) {
    MoveMouse(x, y);
    title_.Update();
    EXPECT_EQ(title_.Draw(Device()), 0);
    return Frame();
  }

  TitleScreen title_;
};

// The hit rectangle excludes its right and bottom edges. The strip point is the left top corner of
// the 261x38 highlight, which is larger than the area that reacts to the mouse.
struct ItemCase {
  int item;
  RECT hit;
  POINT strip;
  ScreenStep click;  // what a click on it asks of the controller
};

// The strips lie 38 rows apart and so touch without overlapping: the first covers rows 285 to 322
// and the second starts at 323.
constexpr ItemCase kItems[] = {
    {0, {491, 287, 612, 313}, {352, 285}, ScreenStep::Leave},
    {1, {453, 326, 544, 352}, {352, 323}, ScreenStep::Stay},
    {2, {416, 364, 511, 390}, {352, 361}, ScreenStep::Stay},
    {3, {380, 402, 477, 428}, {352, 399}, ScreenStep::Quit},
};

TEST_F(TitleScreenTest, HitRectanglesIncludeLeftTopAndExcludeRightBottom) {
  InitWithBitmaps();
  for (const ItemCase& c : kItems) {
    SCOPED_TRACE(c.item);
    // The first and last pixels inside; for item 0 these are (491, 287) and (611, 312).
    for (POINT p : {POINT{c.hit.left, c.hit.top}, POINT{c.hit.right - 1, c.hit.bottom - 1}}) {
      MoveMouse(p.x, p.y);
      EXPECT_EQ(title_.Update(), ScreenStep::Stay);  // hovering is no click
      EXPECT_EQ(title_.hovered, c.item) << p.x << "," << p.y;
    }
    // One pixel beyond each edge; for item 0 these are (490, 287), (612, 287), (491, 286) and
    // (491, 313).
    const POINT outside[] = {
        {c.hit.left - 1, c.hit.top}, {c.hit.right, c.hit.top}, {c.hit.left, c.hit.top - 1}, {c.hit.left, c.hit.bottom}};
    for (POINT p : outside) {
      MoveMouse(p.x, p.y);
      title_.Update();
      EXPECT_NE(title_.hovered, c.item) << p.x << "," << p.y;
    }
  }
}

TEST_F(TitleScreenTest, ClickOnAnItemAsksItsStepAndTakesThePress) {
  InitWithBitmaps();
  for (const ItemCase& c : kItems) {
    // Update only reports the step and tears nothing down, so the same title goes on to the next
    // item even after Leave or Quit.
    EXPECT_EQ(Click(c.hit.left + 2, c.hit.top + 2), c.click) << c.item;
    EXPECT_EQ(title_.hovered, c.item);
    EXPECT_EQ(g_keyState.pressed[VK_LBUTTON], 0);
  }
}

TEST_F(TitleScreenTest, ClickOutsideEveryItemIsConsumedAndStays) {
  InitWithBitmaps();
  // Inside a highlight strip but left of the narrower hit area.
  EXPECT_EQ(Click(360, 300), ScreenStep::Stay);
  EXPECT_EQ(title_.hovered, -1);
  EXPECT_EQ(g_keyState.pressed[VK_LBUTTON], 0);
  // With the mouse unmoved, a second update finds no press left to act on.
  EXPECT_EQ(title_.Update(), ScreenStep::Stay);
}

TEST_F(TitleScreenTest, OnlyTheLeftButtonSelects) {
  InitWithBitmaps();
  MoveMouse(500, 300);
  const int keys[] = {VK_RBUTTON, VK_RETURN, VK_SPACE, VK_ESCAPE};
  for (int key : keys) g_keyState.pressed[key] = 1;
  EXPECT_EQ(title_.Update(), ScreenStep::Stay);
  EXPECT_EQ(title_.hovered, 0);
  // Presses of other keys stay pending; the title neither acts on them nor clears them.
  for (int key : keys) EXPECT_EQ(g_keyState.pressed[key], 1);
}

TEST_F(TitleScreenTest, AKeysHighlightLooksAndChoosesAsTheMouseWould) {
  InitWithBitmaps();
  // Without this the two frames compared below would differ by the fade steps between them.
  FinishFade();
  for (const ItemCase& c : kItems) {
    SCOPED_TRACE(c.item);
    const Image hovered = DrawWithMouseAt(c.hit.left, c.hit.top);
    // The mouse moves before the highlight is set, since a later move would take the highlight
    // back.
    MoveMouse(0, 0);
    title_.HighlightItem(c.item);
    EXPECT_EQ(title_.HighlightedItem(), c.item);
    const Image keyed = DrawWithMouseAt(0, 0);
    EXPECT_EQ(title_.hovered, c.item);
    EXPECT_EQ(keyed.pixels, hovered.pixels);
    title_.ChooseHighlighted();
    EXPECT_EQ(title_.Update(), c.click);
    EXPECT_EQ(title_.Update(), ScreenStep::Stay) << "chosen once";
  }
}

TEST_F(TitleScreenTest, TheMouseTakesAKeysHighlightBackByMovingOrClicking) {
  InitWithBitmaps();
  MoveMouse(kItems[0].hit.left, kItems[0].hit.top);
  title_.Update();
  title_.HighlightItem(3);
  title_.Update();
  EXPECT_EQ(title_.hovered, 3) << "over the first item, but the mouse stood still";
  // The move wins over a choice made in the same update: the key's item is dropped and its Quit is
  // never returned.
  MoveMouse(1, 1);
  title_.ChooseHighlighted();
  EXPECT_EQ(title_.Update(), ScreenStep::Stay);
  EXPECT_EQ(title_.hovered, -1);
  MoveMouse(kItems[0].hit.left, kItems[0].hit.top);  // where the key highlighted
  title_.Update();
  EXPECT_EQ(title_.hovered, 0);

  // The mouse already stands at the point clicked next, so here the press alone has to take the
  // highlight back.
  title_.HighlightItem(3);
  EXPECT_EQ(Click(kItems[0].hit.left, kItems[0].hit.top), ScreenStep::Leave) << "the click is the mouse's";
  EXPECT_EQ(title_.hovered, 0);
}

TEST_F(TitleScreenTest, FadesInFromWhiteInTwoHundredFiftyFiveUpdates) {
  InitWithBitmaps();
  EXPECT_EQ(title_.fader.mode, 2);
  EXPECT_EQ(title_.fader.fadeAlpha, 255);
  title_.Draw(Device());
  EXPECT_EQ(Frame().At(100, 100), kWhite);

  // 255 - 127 = 128, about half white added to pure blue: red and green rise to about 128 while
  // blue stays full. The tolerance of 2 allows for rounding.
  for (int i = 0; i < 127; ++i) title_.Update();
  EXPECT_EQ(title_.fader.fadeAlpha, 128);
  title_.Draw(Device());
  const uint32_t half = Frame().At(100, 100);
  EXPECT_NEAR(static_cast<int>(half >> 16), 128, 2);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 128, 2);
  EXPECT_EQ(half & 0xFF, 0xFFu);

  // 127 more leave an alpha of 1 with the fade still running; the single update after them ends
  // it.
  for (int i = 0; i < 127; ++i) title_.Update();
  EXPECT_EQ(title_.fader.mode, 2);
  EXPECT_EQ(title_.fader.fadeAlpha, 1);
  title_.Update();
  EXPECT_EQ(title_.fader.mode, 0);
  EXPECT_EQ(title_.fader.fadeAlpha, 0);
  title_.Draw(Device());
  EXPECT_EQ(Frame().At(100, 100), kTitleColour);
}

TEST_F(TitleScreenTest, ClickDuringTheFadeCounts) {
  InitWithBitmaps();
  EXPECT_EQ(Click(kItems[3].hit.left, kItems[3].hit.top), ScreenStep::Quit);
  EXPECT_EQ(title_.fader.mode, 2);
}

TEST_F(TitleScreenTest, DrawsWhiteGroundTitleWithoutLastColumnAndHoveredStrip) {
  InitWithBitmaps();
  FinishFade();
  for (const ItemCase& c : kItems) {
    SCOPED_TRACE(c.item);
    const Image frame = DrawWithMouseAt(c.hit.left, c.hit.top);
    const uint32_t strip = kStripColours[c.item];
    EXPECT_EQ(frame.At(c.strip.x, c.strip.y), strip);
    // The strip's last pixel; the four checks after it look just past each edge.
    EXPECT_EQ(frame.At(c.strip.x + 260, c.strip.y + 37), strip);
    EXPECT_EQ(frame.At(c.strip.x + 261, c.strip.y), kTitleColour);
    EXPECT_EQ(frame.At(c.strip.x - 1, c.strip.y + 37), kTitleColour);
    EXPECT_EQ(frame.At(c.strip.x, c.strip.y + 38), kTitleColour);
    EXPECT_EQ(frame.At(c.strip.x, c.strip.y - 1), kTitleColour);
    EXPECT_EQ(frame.Count(strip), 261 * 38);
    EXPECT_EQ(frame.At(638, 0), kTitleColour);
    // The title is copied without its last column, so the white ground shows there. The bitmap's
    // own last column is black, and the count of black pixels below would reveal any leak.
    EXPECT_EQ(frame.At(639, 0), kWhite);
    EXPECT_EQ(frame.At(639, 479), kWhite);
    EXPECT_EQ(frame.Count(kTitleLastColumn), 0);
  }
  const Image frame = DrawWithMouseAt(0, 0);
  // 639 * 480 title pixels and 480 white ones make up the whole 640x480 frame.
  EXPECT_EQ(frame.Count(kTitleColour), 639 * 480);
  EXPECT_EQ(frame.Count(kWhite), 480);
}

TEST_F(TitleScreenTest, FaderIsAddedOverTheHighlight) {
  InitWithBitmaps();
  // The one update inside lowers the alpha to 254. A strip drawn over the fader would show green
  // and blue at 0.
  const Image frame = DrawWithMouseAt(kItems[0].hit.left, kItems[0].hit.top);
  // The red strip plus white at 254/255.
  const uint32_t c = frame.At(kItems[0].strip.x, kItems[0].strip.y);
  EXPECT_EQ(c >> 16, 0xFFu);
  EXPECT_GE((c >> 8) & 0xFF, 250u);
  EXPECT_GE(c & 0xFF, 250u);
}

TEST_F(TitleScreenTest, MissingBitmapsLeaveTheWhiteGround) {
  ASSERT_EQ(title_.Init(Device()), 0);
  // One box for each missing picture, yet Init still succeeds.
  EXPECT_EQ(screensHost_.boxes.size(), 2u);
  FinishFade();
  const Image frame = DrawWithMouseAt(kItems[1].hit.left, kItems[1].hit.top);
  EXPECT_EQ(frame.Count(kWhite), 640 * 480);
}

// The copies ask for 639 x 480 and 261 x 38 whatever the pictures hold: a
// smaller one fails, as the game's background does, and the white ground
// shows.
TEST_F(TitleScreenTest, SmallerBitmapsLeaveTheWhiteGround) {
  // The second case is one row short in both pictures and the third one column short, so each
  // dimension is tested alone.
  struct Case {
    int titleWidth, titleHeight, stripWidth, stripHeight;
  } cases[] = {{100, 50, 100, 38}, {639, 479, 261, 37}, {638, 480, 260, 152}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleWidth);
    WriteSolidBitmap(Root() / "data/title.bmp", c.titleWidth, c.titleHeight, kTitleColour);
    WriteSolidBitmap(Root() / "data/menuitem.bmp", c.stripWidth, c.stripHeight, kStripColours[0]);
    ASSERT_EQ(title_.Init(Device()), 0);
    FinishFade();
    const Image frame = DrawWithMouseAt(kItems[0].hit.left, kItems[0].hit.top);
    // All white means that a short picture is left out whole rather than copied in part.
    EXPECT_EQ(frame.Count(kWhite), 640 * 480);
    title_.Release();
  }
}

TEST_F(TitleScreenTest, InitAgainAfterReleaseRestartsTheFade) {
  InitWithBitmaps();
  FinishFade();
  MoveMouse(kItems[2].hit.left, kItems[2].hit.top);
  title_.Update();
  title_.Release();
  EXPECT_EQ(title_.titlePicture.surface, nullptr);
  EXPECT_EQ(title_.menuPicture.surface, nullptr);
  EXPECT_EQ(title_.fader.texture, nullptr);
  ASSERT_EQ(title_.Init(Device()), 0);
  // The mouse still rests on the third item, but Init clears the hover until the next update.
  EXPECT_EQ(title_.hovered, -1);
  EXPECT_EQ(title_.fader.mode, 2);
  EXPECT_EQ(title_.fader.fadeAlpha, 255);
  EXPECT_NE(title_.titlePicture.surface, nullptr);
}

TEST_F(TitleScreenTest, RestoreRefillsLostPicturesOnARecreatedDevice) {
  InitWithBitmaps();
  FinishFade();
  // Plays through a device loss in order: device objects released, surfaces marked lost, device
  // created again, and only then the title restored.
  Device().ReleaseAll();
  MarkAllSurfacesLost();
  ASSERT_GE(Device().Create(Window()), 0);
  EXPECT_EQ(title_.Restore(Device()), 0);
  const Image frame = DrawWithMouseAt(kItems[3].hit.left, kItems[3].hit.top);
  // The pure title colour also shows that Restore does not start the fade again.
  EXPECT_EQ(frame.At(100, 100), kTitleColour);
  EXPECT_EQ(frame.Count(kStripColours[3]), 261 * 38);
}

}  // namespace
}  // namespace screens_test
