/*
 * Drives the choice window through its whole cycle: SetChoices opens it, PollChoice reads the
 * mouse and key state and returns a box index or -1, and a choice closes it again. Input is faked
 * by writing the global key state and mouse position, which the tests share with the window. What
 * the player would see is checked by drawing a frame and looking at the fixture bitmaps' flat
 * colours in it.
 */
#include "script/selection_window.h"

#include <gtest/gtest.h>

#include "script/story_fixture.h"

namespace {

using story_test::Image;
using story_test::StoryTest;

class SelectionWindowTest : public StoryTest {
 protected:
  // The base class comes first because it supplies the device, and the bitmaps come before Init
  // because Init fails when one is missing.
  void SetUp() override {
    StoryTest::SetUp();
    WriteWindowBitmaps();
    window = std::make_unique<SelectionWindow>();
    ASSERT_EQ(window->Init(Device()), 0);
  }
  // The window goes before the base class takes down the device it was set up with.
  void TearDown() override {
    window.reset();
    StoryTest::TearDown();
  }

  // Clearing to black first means that a pixel the window leaves alone reads 0, also when it is
  // closed and draws nothing.
  Image DrawnFrame() {
    Clear(0x000000);
    EXPECT_EQ(window->Draw(Device()), 0);
    return Frame();
  }

  // Counts pixels that differ from the box colour, with right and bottom excluded. The area must
  // lie inside a drawn box, or the black background counts as ink too.
  int InkIn(const Image& frame, int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) ink += frame.At(x, y) != story_test::kBoxColour;
    }
    return ink;
  }

  std::unique_ptr<SelectionWindow> window;
};

// Each box is 30 right and 65 down from the one before. A hit rectangle is the 520x50 bitmap less
// 5 pixels on each side: for the first, 30 + 5 = 35 to 30 + 520 - 5 = 545.
TEST_F(SelectionWindowTest, LayoutOfTheThreeBoxes) {
  const int positions[3][2] = {{30, 100}, {60, 165}, {90, 230}};
  const RECT hits[3] = {{35, 105, 545, 145}, {65, 170, 575, 210}, {95, 235, 605, 275}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window->positions[i].x, positions[i][0]);
    EXPECT_EQ(window->positions[i].y, positions[i][1]);
    EXPECT_EQ(window->hitRects[i].left, hits[i].left);
    EXPECT_EQ(window->hitRects[i].top, hits[i].top);
    EXPECT_EQ(window->hitRects[i].right, hits[i].right);
    EXPECT_EQ(window->hitRects[i].bottom, hits[i].bottom);
  }
  EXPECT_EQ(window->closed, 1);
  EXPECT_EQ(window->hovered, -1);
}

// The text begins 16 pixels in from the box corner, at (46, 116) for the box at (30, 100), so the
// corner before it holds no ink. The third text is dropped because the count is 2.
TEST_F(SelectionWindowTest, TwoChoicesDrawTwoBoxesWithTheirTexts) {
  window->SetChoices(2, "YES", "NO", "NEVER");
  EXPECT_EQ(window->closed, 0);
  EXPECT_STREQ(window->texts[2], "");
  const Image frame = DrawnFrame();
  EXPECT_EQ(frame.At(30, 100), story_test::kBoxColour);
  EXPECT_EQ(frame.At(60, 165), story_test::kBoxColour);
  EXPECT_EQ(frame.At(95, 240), 0x000000u);  // no third box
  EXPECT_GT(InkIn(frame, 46, 116, 80, 130), 0);
  EXPECT_EQ(InkIn(frame, 30, 100, 46, 116), 0);
  EXPECT_GT(InkIn(frame, 76, 181, 100, 195), 0);
}

// Left and top edges belong to the rectangle, right and bottom do not: (544, 144) chooses and
// (545, 145) does not. (34, 105) is on the box picture but outside its hit area.
TEST_F(SelectionWindowTest, HitRectanglesFollowThePointRule) {
  const struct {
    int x, y, choice;
  } cases[] = {{35, 105, 0}, {544, 144, 0}, {545, 145, -1}, {300, 155, -1}, {65, 170, 1}, {34, 105, -1}};
  for (const auto& c : cases) {
    window->SetChoices(2, "a", "b", "");
    MoveMouse(c.x, c.y);
    Press(VK_LBUTTON);
    EXPECT_EQ(window->PollChoice(), c.choice) << c.x << "," << c.y;
    EXPECT_EQ(window->closed, c.choice == -1 ? 0 : 1);
  }
}

TEST_F(SelectionWindowTest, HoveringMarksTheBoxWithoutChoosing) {
  window->SetChoices(3, "a", "b", "c");
  MoveMouse(200, 190);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(window->PollChoice(), -1);
  EXPECT_EQ(window->hovered, 1);
  Image frame = DrawnFrame();
  // The 20x20 mark starts 5 left of and 16 above its box at (60, 165), so row 168 is its last.
  EXPECT_EQ(frame.At(55, 149), story_test::kCheckColour);
  EXPECT_EQ(frame.At(73, 168), story_test::kCheckColour);  // its last column is not drawn
  MoveMouse(300, 155);
  window->PollChoice();
  EXPECT_EQ(window->hovered, -1);
  frame = DrawnFrame();
  EXPECT_EQ(frame.Count(story_test::kCheckColour), 0);
}

// Presses of unrelated keys go too, so none is left over for the next reader. Held states must
// stay, or the next key poll would take a button still down for a new press.
TEST_F(SelectionWindowTest, AChoiceDropsThePressesKeepsHeldAndCloses) {
  window->SetChoices(2, "a", "b", "");
  g_keyState.pressed[VK_RETURN] = 1;
  g_keyState.pressed[VK_ESCAPE] = 1;
  g_keyState.held[VK_SPACE] = 0x80;
  MoveMouse(100, 120);
  Press(VK_LBUTTON);
  EXPECT_EQ(window->PollChoice(), 0);
  for (int key = 0; key < 256; ++key) EXPECT_EQ(g_keyState.pressed[key], 0) << key;
  EXPECT_EQ(g_keyState.held[VK_LBUTTON], 0x80);
  EXPECT_EQ(g_keyState.held[VK_SPACE], 0x80);
  EXPECT_EQ(window->PollChoice(), -1);
  EXPECT_EQ(DrawnFrame().Count(story_test::kBoxColour), 0);
}

TEST_F(SelectionWindowTest, AKeysMarkLooksAndChoosesAsTheMouseWould) {
  const POINT over[3] = {{100, 120}, {200, 190}, {300, 250}};
  for (int box = 0; box < 3; ++box) {
    SCOPED_TRACE(box);
    window->SetChoices(3, "a", "b", "c");
    MoveMouse(over[box].x, over[box].y);
    window->PollChoice();
    const Image hovered = DrawnFrame();
    MoveMouse(0, 0);
    // Lets the window see the mouse off the boxes, so that only HighlightBox can light the box in
    // the frame compared below.
    window->PollChoice();
    window->HighlightBox(box);
    EXPECT_EQ(window->PollChoice(), -1);
    EXPECT_EQ(window->hovered, box);
    EXPECT_EQ(DrawnFrame().pixels, hovered.pixels);
    g_keyState.pressed[VK_ESCAPE] = 1;
    window->ChooseHighlighted();
    EXPECT_EQ(window->PollChoice(), box);
    EXPECT_EQ(window->closed, 1);
    EXPECT_EQ(g_keyState.pressed[VK_ESCAPE], 0) << "the presses go, as with a click";
  }
}

// The mouse wins over a key's mark: moving onto box 0 cancels the pending choice of box 1 as well
// as its mark. SetChoices also drops a choice made but not yet polled.
TEST_F(SelectionWindowTest, TheMouseTakesAKeysMarkBackAndANewChoiceForgetsIt) {
  window->SetChoices(2, "a", "b", "");
  window->HighlightBox(2);
  EXPECT_EQ(window->HighlightedBox(), -1) << "no third box";
  window->HighlightBox(1);
  MoveMouse(100, 120);
  window->ChooseHighlighted();
  EXPECT_EQ(window->PollChoice(), -1);
  EXPECT_EQ(window->hovered, 0);

  MoveMouse(0, 0);
  window->HighlightBox(1);
  g_keyState.held[VK_LBUTTON] = 0x80;  // held down away from the boxes
  EXPECT_EQ(window->PollChoice(), -1);
  EXPECT_EQ(window->hovered, -1);
  // Without this the held button would go on clearing the key's mark, and the last part would not
  // test SetChoices.
  Lift(VK_LBUTTON);

  window->HighlightBox(1);
  window->ChooseHighlighted();
  window->SetChoices(2, "c", "d", "");
  EXPECT_EQ(window->PollChoice(), -1);
  EXPECT_EQ(window->hovered, -1);
}

TEST_F(SelectionWindowTest, MovingOntoABoxWithTheButtonDownChoosesIt) {
  window->SetChoices(3, "a", "b", "c");
  Press(VK_LBUTTON);
  MoveMouse(10, 10);
  EXPECT_EQ(window->PollChoice(), -1);
  MoveMouse(100, 250);
  EXPECT_EQ(window->PollChoice(), 2);
}

TEST_F(SelectionWindowTest, CountsOtherThanTwoOrThreeAreRefused) {
  const std::string kChoiceError =
      "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xC0\xB7\xF9: \xBC\xB1\xC5\xC3\xC1\xF6 \xBF\xC0\xB7\xF9";
  for (int count : {0, 1, 4, 65535, -1}) {
    // Emptied on each pass so that the size check below counts the message of this count alone.
    host_.boxes.clear();
    window->SetChoices(count, "a", "b", "c");
    EXPECT_EQ(window->closed, 1) << count;
    ASSERT_EQ(host_.boxes.size(), 1u) << count;
    EXPECT_EQ(host_.boxes[0], kChoiceError);
    EXPECT_EQ(window->PollChoice(), -1);
  }
}

TEST_F(SelectionWindowTest, InitFailsOnAMissingBitmap) {
  // A second window is needed because SetUp has already initialised the fixture's own with the
  // bitmap in place.
  SelectionWindow other;
  std::filesystem::remove("data/selwnd.bmp");
  EXPECT_LT(other.Init(Device()), 0);
}

}  // namespace
