/*
 * Pins down the input script format: one event per line, given as a step number, an event name and
 * its arguments, parsed into a list ordered by step. Accepted scripts are compared with events
 * built by Ev, and refused ones mostly by their exact message. Parse errors begin with the line
 * number, while the file errors of LoadInputScript begin with the path. The line length limit is
 * tested at its exact edge.
 */
#include <gtest/gtest.h>

#include "platform/hosts/input_script.h"
#include "platform/win32.h"

namespace {

struct ValidCase {
  const char* text;
  std::vector<InputEvent> expected;
};

// The meaning of a and b depends on the kind: a position for Move, otherwise a is the virtual key
// and b is ignored. Events without a key, such as Close, leave a at 0.
InputEvent Ev(int step, InputEventKind kind, int a = 0, int b = 0) {
  InputEvent event;
  event.step = step;
  event.kind = kind;
  if (kind == InputEventKind::Move) {
    event.x = a;
    event.y = b;
  } else {
    event.virtualKey = a;
  }
  return event;
}

// The wheel amount is not compared, so the wheel test checks that field itself.
bool Same(const InputEvent& a, const InputEvent& b) {
  return a.step == b.step && a.kind == b.kind && a.x == b.x && a.y == b.y && a.virtualKey == b.virtualKey;
}

using K = InputEventKind;

TEST(InputScriptTest, ParsesEveryEvent) {
  // "click" becomes a move and a press in its own step and a release in the next: "5 click 639
  // 479" gives Move and Down at 5, Up at 6. Events are ordered by step, and those of one step keep
  // the order of their lines, so steps 9, 2, 9 come out as 2, 9, 9. Letters give the upper-case
  // key code whichever case is written.
  const ValidCase cases[] = {
      {"", {}},
      {"# only a comment\n\n   \n", {}},
      {"3 move 10 20", {Ev(3, K::Move, 10, 20)}},
      {"1 down left\n2 up left", {Ev(1, K::Down, VK_LBUTTON), Ev(2, K::Up, VK_LBUTTON)}},
      {"5 click 639 479", {Ev(5, K::Move, 639, 479), Ev(5, K::Down, VK_LBUTTON), Ev(6, K::Up, VK_LBUTTON)}},
      {"7 key return", {Ev(7, K::Down, VK_RETURN), Ev(8, K::Up, VK_RETURN)}},
      {"1 key space\n1 key escape\n1 down right",
       {Ev(1, K::Down, VK_SPACE), Ev(1, K::Down, VK_ESCAPE), Ev(1, K::Down, VK_RBUTTON), Ev(2, K::Up, VK_SPACE),
        Ev(2, K::Up, VK_ESCAPE)}},
      {"1 down a\n1 down Z\n1 down 7", {Ev(1, K::Down, 'A'), Ev(1, K::Down, 'Z'), Ev(1, K::Down, '7')}},
      {"2 close\n3 minimize\n4 restore\n5 deactivate\n6 activate\n7 wait",
       {Ev(2, K::Close), Ev(3, K::Minimize), Ev(4, K::Restore), Ev(5, K::Deactivate), Ev(6, K::Activate),
        Ev(7, K::Wait)}},
      {"\t9   move\t1 2   # trailing comment\r\n", {Ev(9, K::Move, 1, 2)}},
      {"9 close\n2 activate\n9 restore", {Ev(2, K::Activate), Ev(9, K::Close), Ev(9, K::Restore)}},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.text, &events, &error)) << error;
    // Stops the test on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(events.size(), c.expected.size());
    for (size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(Same(events[i], c.expected[i])) << "event " << i;
  }
}

// The keys the player's layer reads, and the wheel, which is no key.
TEST(InputScriptTest, ReadsThePlayersKeysAndTheWheel) {
  // "left" and "right" are mouse buttons, so those two arrow keys are "arrowleft" and
  // "arrowright", while "up" and "down" name the arrows directly. "F5" shows that function keys
  // may be written in either case.
  const std::pair<const char*, int> keys[] = {
      {"ctrl", VK_CONTROL}, {"tab", VK_TAB},       {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT},
      {"up", VK_UP},        {"down", VK_DOWN},     {"arrowleft", VK_LEFT}, {"arrowright", VK_RIGHT},
      {"home", VK_HOME},    {"end", VK_END},       {"backspace", VK_BACK}, {"delete", VK_DELETE},
      {"f1", VK_F1},        {"F5", VK_F5},         {"f9", VK_F9},          {"f12", VK_F1 + 11},
      {"left", VK_LBUTTON}, {"right", VK_RBUTTON},
  };
  for (const auto& [word, virtualKey] : keys) {
    SCOPED_TRACE(word);
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::string("4 down ") + word, &events, &error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(Same(events[0], Ev(4, K::Down, virtualKey)));
  }
  std::vector<InputEvent> events;
  std::string error;
  // The later step is written first, so the wheel events must be sorted too: wheelup at step 2
  // ends up in front, with a positive amount.
  ASSERT_TRUE(ParseInputScript("3 wheeldown\n2 wheelup", &events, &error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, K::Wheel);
  EXPECT_EQ(events[0].step, 2);
  EXPECT_EQ(events[0].wheel, WHEEL_DELTA);
  EXPECT_EQ(events[1].wheel, -WHEEL_DELTA);
  // f0 and f13 lie just outside f1 to f12, and f1x has a valid start with something left over.
  // "arrowup" is refused because that key is plain "up".
  for (const char* bad : {"1 key f13", "1 key f0", "1 key fx", "1 key f1x", "1 wheelup 2", "1 key arrowup"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseInputScript(bad, &events, &error));
  }
}

// A game controller's buttons: "key" presses one for a step, as a key.
TEST(InputScriptTest, ReadsTheGamepadsButtons) {
  // Start and back map to the keys that Windows calls menu and view.
  const std::pair<const char*, int> buttons[] = {
      {"pad-a", VK_GAMEPAD_A},
      {"pad-b", VK_GAMEPAD_B},
      {"pad-x", VK_GAMEPAD_X},
      {"pad-y", VK_GAMEPAD_Y},
      {"pad-start", VK_GAMEPAD_MENU},
      {"pad-back", VK_GAMEPAD_VIEW},
      {"pad-up", VK_GAMEPAD_DPAD_UP},
      {"pad-down", VK_GAMEPAD_DPAD_DOWN},
      {"pad-left", VK_GAMEPAD_DPAD_LEFT},
      {"pad-right", VK_GAMEPAD_DPAD_RIGHT},
      {"pad-l", VK_GAMEPAD_LEFT_SHOULDER},
      {"pad-r", VK_GAMEPAD_RIGHT_SHOULDER},
  };
  for (const auto& [word, virtualKey] : buttons) {
    SCOPED_TRACE(word);
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::string("7 key ") + word, &events, &error)) << error;
    // One line gives two events, the press at step 7 and the release at step 8.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(Same(events[0], Ev(7, K::Down, virtualKey)));
    EXPECT_TRUE(Same(events[1], Ev(8, K::Up, virtualKey)));
  }
  std::vector<InputEvent> events;
  std::string error;
  // Case counts here: PAD-A is refused, though F5 is accepted above. "pad-start2" shows that a
  // known name with more behind it does not match.
  for (const char* bad : {"1 key pad-z", "1 key pad", "1 key PAD-A", "1 key pad-", "1 key pad-start2"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseInputScript(bad, &events, &error));
    EXPECT_NE(error.find("unknown key"), std::string::npos) << error;
  }
}

TEST(InputScriptTest, RefusesMalformedLinesWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"0 close", "line 1: step must be a number from 1 to 1000000000"},
      {"-3 close", "line 1: step must be a number from 1 to 1000000000"},
      {"1000000001 close", "line 1: step must be a number from 1 to 1000000000"},
      {"99999999999999999999 close", "line 1: step must be a number from 1 to 1000000000"},
      {"x close", "line 1: step must be a number from 1 to 1000000000"},
      {"1 close\n\n3", "line 3: event missing"},
      {"1 jump", "line 1: unknown event 'jump'"},
      {"1 CLOSE", "line 1: unknown event 'CLOSE'"},
      {"1 close now", "line 1: close takes no arguments"},
      {"1 wait 5", "line 1: wait takes no arguments"},
      {"1 move 10", "line 1: move needs X Y"},
      {"1 move 10 20 30", "line 1: move needs X Y"},
      {"1 click 640 0", "line 1: position must lie in the 640x480 client area"},
      {"1 move 0 480", "line 1: position must lie in the 640x480 client area"},
      {"1 move -1 0", "line 1: position must lie in the 640x480 client area"},
      {"1 move 1x 0", "line 1: position must lie in the 640x480 client area"},
      {"1 key", "line 1: key needs one KEY"},
      {"1 down shift", "line 1: unknown key 'shift'"},
      {"1 up !", "line 1: unknown key '!'"},
      {"# header\n2 key return\n2 key return return", "line 3: key needs one KEY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with one event in the list, so that clearing or adding to it on failure would show in
    // the count.
    std::vector<InputEvent> events{Ev(1, K::Close)};
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(events.size(), 1u) << "a refused script leaves the events alone";
  }
}

TEST(InputScriptTest, TheLastStepStillHasRoomForARelease) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("1000000000 key a", &events, &error)) << error;
  ASSERT_EQ(events.size(), 2u);
  // The release lands one past the highest step a line may name; 1000000001 still fits in a 32-bit
  // int.
  EXPECT_EQ(events[1].step, 1000000001);
}

TEST(InputScriptTest, MissingFileIsNamed) {
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_FALSE(LoadInputScript("/nonexistent/input.txt", &events, &error));
  // Nothing was parsed, so the message carries the path and no line number.
  EXPECT_EQ(error, "/nonexistent/input.txt: cannot be read");
}

TEST(InputScriptTest, WhatIsNoScriptIsRefusedByItsName) {
  // A directory can be opened on some systems, so it gets its own message. /dev/zero has no end,
  // so the size limit must stop the reading itself.
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"/", "/: is a directory, not an input script"},
      {"/dev/zero", "/dev/zero: larger than 16 MB, more than an input script holds"},
  };
  for (const auto& c : cases) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(LoadInputScript(c.path, &events, &error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

TEST(InputScriptTest, LinesAreBoundedEvenInComments) {
  // "1 close #" is 9 bytes, so the filler brings the line to exactly kMaxInputLineBytes. The
  // newline added below does not count.
  const std::string atLimit = "1 close #" + std::string(kMaxInputLineBytes - 9, 'x');
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(atLimit + "\n", &events, &error)) << error;
  EXPECT_FALSE(ParseInputScript("2 close\n" + atLimit + "x\n", &events, &error));
  EXPECT_EQ(error, "line 2: longer than 4096 bytes");
}

}  // namespace
