/*
 * Checks how polling turns the host's key levels into two tables: held follows the key, while
 * pressed is set when a key goes from up to down and stays set until a reader clears it. The tests
 * move keys on a headless host and call Poll once per imagined frame.
 */
#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/hosts/headless_host.h"
#include "shell/key_state.h"

namespace {

class KeyStateTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentHost(&host_); }
  // The current host is a plain pointer to a member of this fixture, so it is unset before that
  // member is destroyed.
  void TearDown() override { SetCurrentHost(nullptr); }

  HeadlessHost host_;
  KeyState keys_;
};

TEST_F(KeyStateTest, StartsCleared) {
  for (int key = 0; key < 256; ++key) {
    EXPECT_EQ(keys_.held[key], 0);
    EXPECT_EQ(keys_.pressed[key], 0);
  }
}

// A new press needs a poll that sees the key up: five polls while it is held add none, and one
// poll after the release makes the next press count.
TEST_F(KeyStateTest, HeldKeyIsPressedOnceUntilSeenUp) {
  host_.SetKeyDown(VK_RETURN, true);
  keys_.Poll();
  EXPECT_EQ(keys_.held[VK_RETURN], 0x80);
  EXPECT_EQ(keys_.pressed[VK_RETURN], 1);
  keys_.pressed[VK_RETURN] = 0;  // a reader takes it
  for (int frame = 0; frame < 5; ++frame) keys_.Poll();
  EXPECT_EQ(keys_.pressed[VK_RETURN], 0) << "holding is not pressing again";
  EXPECT_EQ(keys_.held[VK_RETURN], 0x80);

  host_.SetKeyDown(VK_RETURN, false);
  keys_.Poll();
  EXPECT_EQ(keys_.held[VK_RETURN], 0);
  host_.SetKeyDown(VK_RETURN, true);
  keys_.Poll();
  EXPECT_EQ(keys_.pressed[VK_RETURN], 1);
}

// Poll compares levels at the moment it runs, so a key that went down and up between two polls
// leaves no trace.
TEST_F(KeyStateTest, PressBetweenPollsIsNotSeen) {
  keys_.Poll();
  host_.SetKeyDown(VK_SPACE, true);
  host_.SetKeyDown(VK_SPACE, false);
  keys_.Poll();
  EXPECT_EQ(keys_.pressed[VK_SPACE], 0);
}

TEST_F(KeyStateTest, UntakenPressStaysPendingAndTakingClearsOnlyThatKey) {
  host_.SetKeyDown(VK_LBUTTON, true);
  host_.SetKeyDown('A', true);
  keys_.Poll();
  host_.SetKeyDown(VK_LBUTTON, false);
  for (int frame = 0; frame < 10; ++frame) keys_.Poll();
  EXPECT_EQ(keys_.pressed[VK_LBUTTON], 1) << "still pending after the release";
  keys_.pressed[static_cast<int>('A')] = 0;
  EXPECT_EQ(keys_.pressed[VK_LBUTTON], 1);
  EXPECT_EQ(keys_.held[static_cast<int>('A')], 0x80);
}

// DropPresses keeps the held table, which the next Poll compares against; Clear empties it, so a
// button still down looks newly pressed.
TEST_F(KeyStateTest, ClearForgetsHeldKeysButDropPressesKeepsThem) {
  host_.SetKeyDown(VK_LBUTTON, true);
  keys_.Poll();
  keys_.DropPresses();
  EXPECT_EQ(keys_.pressed[VK_LBUTTON], 0);
  EXPECT_EQ(keys_.held[VK_LBUTTON], 0x80);
  keys_.Poll();
  EXPECT_EQ(keys_.pressed[VK_LBUTTON], 0) << "a button still down is no new press";

  keys_.Clear();
  EXPECT_EQ(keys_.held[VK_LBUTTON], 0);
  keys_.Poll();
  EXPECT_EQ(keys_.pressed[VK_LBUTTON], 1) << "after Clear the held button counts again";
}

}  // namespace
