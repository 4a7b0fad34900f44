/*
 * Drives a MessageWindow from SetText through Starting, Typing and Waiting back to Idle, one
 * Update at a time, and checks its results, input and drawing. Update returns -1 while a finished
 * text waits, but 0 when a held button or a hidden window pauses it. Presses live in the global
 * g_keyState.pressed and stay pending until an Update sets them back to 0. The drawing tests add
 * bitmaps and a device, then read pixels from the drawn frame.
 */
#include "message/message_window.h"

#include <gtest/gtest.h>

#include "script/story_fixture.h"

namespace {

using story_test::Image;
using story_test::StoryTest;

class MessageWindowTest : public StoryTest {
 protected:
  // A text brought to Waiting.
  void ShowComplete(const char* text) {
    // SetText is ignored unless the window is Idle. Called in any other state, this helper only
    // brings the old text to its end.
    window.SetText(text);
    // The limit stops a text that never completes. Eleven characters at 21 steps each are 231
    // steps, or about 120 updates at 2 steps an update, far below it.
    for (int i = 0; i < 10000 && window.state != Waiting; ++i) window.Update();
    ASSERT_EQ(window.state, Waiting);
  }

  MessageWindow window;
};

TEST_F(MessageWindowTest, StartingTurnsIntoTypingAndReturnsZero) {
  EXPECT_EQ(window.Update(), 0);  // Idle
  window.SetText("abc");
  EXPECT_EQ(window.Update(), 0);
  EXPECT_EQ(window.state, Typing);
  // The update that leaves Starting spends no typing steps.
  EXPECT_EQ(window.typedBytes[0], 0);
}

TEST_F(MessageWindowTest, WaitingReturnsMinusOneAlsoInTheDismissingUpdate) {
  ShowComplete("abc");
  EXPECT_EQ(window.Update(), -1);
  // A frame other than 0 makes the reset by the dismissal visible.
  window.waitFrame = 3;
  g_keyState.pressed[VK_LBUTTON] = 1;
  // The state is already Idle when this -1 comes back. The caller sees 0 only from the next update
  // on.
  EXPECT_EQ(window.Update(), -1);
  EXPECT_EQ(window.state, Idle);
  EXPECT_EQ(window.waitFrame, 0);
  EXPECT_EQ(g_keyState.pressed[VK_LBUTTON], 0);
  EXPECT_EQ(window.Update(), 0);
}

TEST_F(MessageWindowTest, EnterAndSpaceInOneFrameDismissOnceAndLeaveSpacePending) {
  ShowComplete("abc");
  g_keyState.pressed[VK_RETURN] = 1;
  g_keyState.pressed[VK_SPACE] = 1;
  EXPECT_EQ(window.Update(), -1);
  EXPECT_EQ(window.state, Idle);
  EXPECT_EQ(g_keyState.pressed[VK_RETURN], 0);
  // The update stops at the first key it finds, so Space is still there for a later one.
  EXPECT_EQ(g_keyState.pressed[VK_SPACE], 1);
}

TEST_F(MessageWindowTest, APendingPressCountsInTheFirstUpdateThatLooks) {
  g_keyState.pressed[VK_SPACE] = 1;  // left over from before the text
  window.SetText("abc");
  window.Update();  // Starting: keys are not looked at
  EXPECT_EQ(g_keyState.pressed[VK_SPACE], 1);
  window.Update();
  EXPECT_EQ(window.fastForward, 1);
  EXPECT_EQ(g_keyState.pressed[VK_SPACE], 0);
}

TEST_F(MessageWindowTest, AClickCountsOnlyOnceTheButtonIsUp) {
  ShowComplete("abc");
  Press(VK_LBUTTON);
  // A held button gives 0 even in Waiting, and the press is not used up. Once the button is
  // lifted, the same pending press dismisses the text.
  EXPECT_EQ(window.Update(), 0);
  EXPECT_EQ(window.state, Waiting);
  EXPECT_EQ(g_keyState.pressed[VK_LBUTTON], 1);
  Lift(VK_LBUTTON);
  EXPECT_EQ(window.Update(), -1);
  EXPECT_EQ(window.state, Idle);
}

TEST_F(MessageWindowTest, HoldingTheButtonPausesTypingAndTheWaitIcon) {
  window.SetText("abcdef");
  window.Update();
  window.Update();
  Press(VK_LBUTTON);
  const int delay = window.charDelay;
  // Fifty updates at 2 steps would be 100 steps, enough for four characters, so an unchanged delay
  // and count show a real pause.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(window.Update(), 0);
  EXPECT_EQ(window.charDelay, delay);
  EXPECT_EQ(window.typedBytes[0], 0);
  // Drops both the hold and the pending press, which would otherwise stop or speed up the typing
  // below.
  g_keyState.Clear();
  // The window is still typing abcdef, so the empty text is ignored and this call finishes the old
  // one. Setting Idle by hand then lets the next text in without a key press.
  ShowComplete("");
  window.state = Idle;
  ShowComplete("x");
  const int tick = window.waitTick;
  Press(VK_LBUTTON);
  for (int i = 0; i < 50; ++i) window.Update();
  EXPECT_EQ(window.waitTick, tick);
  EXPECT_EQ(window.state, Waiting);
}

TEST_F(MessageWindowTest, WaitIconChangesEvery17UpdatesThroughSixFrames) {
  ShowComplete("x");
  window.waitTick = 0;
  window.waitFrame = 0;
  std::vector<int> changes;
  // 17 * 6 is 102 updates, with changes due at 17, 34, 51, 68, 85 and 102. The sixth is the wrap
  // from 5 to 0.
  for (int update = 1; update <= 17 * 6; ++update) {
    const int frame = window.waitFrame;
    window.Update();
    if (window.waitFrame != frame) changes.push_back(update);
  }
  ASSERT_EQ(changes.size(), 6u);
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], static_cast<int>(17 * (i + 1)));
  EXPECT_EQ(window.waitFrame, 0);  // wrapped from 5
  // A dismissed text resets the frame but not the tick.
  for (int i = 0; i < 5; ++i) window.Update();
  g_keyState.pressed[VK_RETURN] = 1;
  window.Update();
  EXPECT_EQ(window.waitFrame, 0);
  // Five plain updates counted up to 5; the dismissing one neither counted nor cleared the tick.
  EXPECT_EQ(window.waitTick, 5);
}

TEST_F(MessageWindowTest, HideButtonHidesAndARightClickShowsAgain) {
  ShowComplete("x");
  MoveMouse(568, 371);
  Press(VK_LBUTTON);
  // The button acts on the press itself, while the mouse button is still down.
  EXPECT_EQ(window.Update(), 0);
  EXPECT_EQ(window.visible, 0);
  Lift(VK_LBUTTON);
  // Hidden: nothing moves, the script stays paused.
  const int tick = window.waitTick;
  // Twenty updates are more than the 17 that would change the wait icon, so a running tick would
  // be noticed.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(window.Update(), 0);
  EXPECT_EQ(window.waitTick, tick);
  EXPECT_EQ(g_keyState.pressed[VK_LBUTTON], 1);
  // Only the right click is taken while hidden. Afterwards the pointer still lies on the hide
  // button, but with the left button up it does not hide the window again.
  Click(VK_RBUTTON);
  EXPECT_EQ(window.Update(), 0);
  EXPECT_EQ(window.visible, 1);
  EXPECT_EQ(g_keyState.pressed[VK_RBUTTON], 0);
  // The hiding click is still pending and now dismisses the text.
  EXPECT_EQ(window.Update(), -1);
  EXPECT_EQ(window.state, Idle);
}

TEST_F(MessageWindowTest, ButtonHitAreasFollowThePointRule) {
  // The hide button covers x 568 to 579 and y 371 to 382, both ends included, so 580, 567 and 383
  // just miss. The point at 590 lies on the second button, which does not hide the window.
  const struct {
    int x, y;
    int visible;
  } cases[] = {{568, 371, 0}, {579, 382, 0}, {580, 371, 1}, {567, 371, 1}, {568, 383, 1}, {590, 375, 1}};
  for (const auto& c : cases) {
    // A hit in the previous row leaves the window hidden.
    window.visible = 1;
    MoveMouse(c.x, c.y);
    Press(VK_LBUTTON);
    window.Update();
    EXPECT_EQ(window.visible, c.visible) << c.x << "," << c.y;
  }
}

TEST_F(MessageWindowTest, ARightClickWhileVisibleStaysPending) {
  ShowComplete("x");
  Click(VK_RBUTTON);
  window.Update();
  EXPECT_EQ(g_keyState.pressed[VK_RBUTTON], 1);
}

TEST_F(MessageWindowTest, SpeakerNamesAreCutAtACharacterBoundary) {
  window.SetSpeaker("\xB3\xAA");  // 나
  EXPECT_STREQ(window.speaker, "\xB3\xAA");
  // The two-byte character fills bytes 62 and 63, but only 63 bytes fit beside the terminator.
  // Keeping its first byte would split it, so the name ends at 62.
  const std::string longName = std::string(62, 'a') + "\xB0\xA1" + "tail";
  window.SetSpeaker(longName.c_str());
  EXPECT_EQ(std::string(window.speaker), std::string(62, 'a'));
  window.SetSpeaker(std::string(100, 'b').c_str());
  EXPECT_EQ(std::string(window.speaker), std::string(63, 'b'));
  window.ClearSpeaker();
  // The whole array is cleared, not just its first byte.
  for (char byte : window.speaker) EXPECT_EQ(byte, 0);
}

TEST_F(MessageWindowTest, ReleaseResetsStateAndKeepsTheTexts) {
  ShowComplete("hello");
  window.SetSpeaker("me");
  window.visible = 0;
  window.fastForward = 1;
  window.Release();
  EXPECT_EQ(window.state, Idle);
  EXPECT_EQ(window.visible, 1);
  EXPECT_EQ(window.stepBudget, 2);
  EXPECT_EQ(window.charDelay, 20);
  EXPECT_EQ(window.fastForward, 0);
  // The counts go to 0 although the text stays in lines, so the lines alone do not tell whether a
  // text is active.
  EXPECT_EQ(window.lineBytes[0], 0);
  EXPECT_EQ(window.typedBytes[0], 0);
  EXPECT_STREQ(window.lines[0], "hello");
  EXPECT_STREQ(window.speaker, "me");
}

// Drawing, on a real back buffer.
class MessageWindowDrawTest : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    // Init fails when a bitmap is missing, so the files have to be written first.
    WriteWindowBitmaps();
    ASSERT_EQ(window.Init(Device()), 0);
  }

  // Pixels of the text rows that are not the window colour.
  int InkIn(const Image& frame, int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      // The range ends at 560, left of the buttons that start at 567, so a highlight never counts
      // as ink.
      for (int x = 96; x < 560; ++x) ink += frame.At(x, y) != story_test::kWindowColour;
    }
    return ink;
  }

  Image DrawnFrame() {
    // Black shows where the window did not draw, and nothing from an earlier frame can be mistaken
    // for this one.
    Clear(0x000000);
    EXPECT_EQ(window.Draw(Device()), 0);
    return Frame();
  }
};

TEST_F(MessageWindowDrawTest, InitFailsOnAMissingBitmap) {
  MessageWindow other;
  std::filesystem::remove("data/textwnd_btn.bmp");
  EXPECT_LT(other.Init(Device()), 0);
}

TEST_F(MessageWindowDrawTest, FrameHighlightsAndWaitIcon) {
  MoveMouse(570, 375);
  Image frame = DrawnFrame();
  EXPECT_EQ(frame.At(34, 364), story_test::kWindowColour);
  EXPECT_EQ(frame.At(33, 364), 0u);
  EXPECT_EQ(frame.At(567, 370), story_test::kHideHighlight);
  // Two opposite corners are checked. The highlight reaches from 567,370 to 582,383 and is thus
  // larger than the area that reacts to a click.
  EXPECT_EQ(frame.At(582, 383), story_test::kHideHighlight);
  MoveMouse(590, 375);
  frame = DrawnFrame();
  EXPECT_EQ(frame.At(584, 370), story_test::kSecondHighlight);
  EXPECT_NE(frame.At(567, 370), story_test::kHideHighlight);
  EXPECT_EQ(frame.At(578, 444), story_test::kWindowColour);  // no wait icon outside Waiting
  ShowComplete("x");
  window.waitFrame = 2;
  frame = DrawnFrame();
  EXPECT_EQ(frame.At(577, 443), story_test::kWaitColours[2]);
  EXPECT_EQ(frame.At(605, 466), story_test::kWaitColours[2]);
}

TEST_F(MessageWindowDrawTest, TextShowsOnlyWhileTypingOrWaitingAndNotWhenHidden) {
  window.SetSpeaker("NAME");
  window.SetText("HELLO WORLD");
  EXPECT_EQ(InkIn(DrawnFrame(), 371, 470), 0);  // Starting
  // HELLO WORLD is still pending, so this finishes it rather than setting an empty text. Idle then
  // allows the same text to be set afresh.
  ShowComplete("");
  window.state = Idle;
  ShowComplete("HELLO WORLD");
  Image frame = DrawnFrame();
  // These rows hold the speaker, the next range the first text line, and the third the empty line
  // below.
  EXPECT_GT(InkIn(frame, 371, 385), 0);
  EXPECT_GT(InkIn(frame, 396, 410), 0);
  EXPECT_EQ(InkIn(frame, 414, 440), 0);
  window.visible = 0;
  frame = DrawnFrame();
  EXPECT_EQ(frame.At(34, 364), 0u);
}

TEST_F(MessageWindowDrawTest, TypingShowsOnlyTheRevealedBytes) {
  window.SetText((std::string(63, 'W') + "WW").c_str());
  window.Update();
  window.Update();
  EXPECT_EQ(InkIn(DrawnFrame(), 396, 432), 0);  // nothing revealed yet
  // Progress is set by hand to avoid typing 64 characters: the first line full and one of the
  // second line's two shown.
  window.currentLine = 1;
  window.typedBytes[0] = 63;
  window.typedBytes[1] = 1;
  const Image frame = DrawnFrame();
  EXPECT_GT(InkIn(frame, 396, 410), 0);
  EXPECT_GT(InkIn(frame, 414, 428), 0);
  int inkRight = 0;
  for (int y = 414; y < 428; ++y) {
    for (int x = 110; x < 200; ++x) inkRight += frame.At(x, y) != story_test::kWindowColour;
  }
  EXPECT_EQ(inkRight, 0);  // one 7-pixel character only
}

}  // namespace
