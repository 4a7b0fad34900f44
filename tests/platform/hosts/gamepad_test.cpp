// A game controller on the real host's event path, made by SDL's virtual
// joystick: plugged in it is opened, its buttons and its stick hold the
// gamepad's virtual keys, and unplugged it lets them go; and the whole
// real host, which starts the controllers itself.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/hosts/event_translator.h"
#include "platform/hosts/held_keys.h"
#include "platform/hosts/host_window.h"
#include "platform/hosts/real_host.h"

namespace {

class GamepadTest : public testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  }
  void TearDown() override {
    events_.CloseGamepads();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) events_.Translate(event);
  }

  bool Held(int virtualKey) const { return keys_.AsyncState(virtualKey) != 0; }

  HostWindow window_{ScaleFilter::kSharp};
  HeldKeys keys_;
  EventTranslator events_{window_, keys_, [] {}};
};

TEST_F(GamepadTest, APluggedInControllersButtonsAndStickHoldThePadsKeysUntilItGoes) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  Pump();
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr) << "the host opened the controller as it came";

  const struct {
    SDL_GameControllerButton button;
    int virtualKey;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, VK_GAMEPAD_A},
      {SDL_CONTROLLER_BUTTON_B, VK_GAMEPAD_B},
      {SDL_CONTROLLER_BUTTON_START, VK_GAMEPAD_MENU},
      {SDL_CONTROLLER_BUTTON_BACK, VK_GAMEPAD_VIEW},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_GAMEPAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, VK_GAMEPAD_LEFT_SHOULDER},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.virtualKey);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, b.button, 1), 0) << SDL_GetError();
    Pump();
    EXPECT_TRUE(Held(b.virtualKey));
    EXPECT_FALSE(Held(VK_RETURN)) << "no key of the game's";
    SDL_JoystickSetVirtualButton(stick, b.button, 0);
    Pump();
    EXPECT_FALSE(Held(b.virtualKey));
  }

  // The left stick past its dead zone is the D-pad; a small tilt is nothing.
  const struct {
    SDL_GameControllerAxis axis;
    Sint16 value;
    int held;  // 0: no direction
  } tilts[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -30000, VK_GAMEPAD_DPAD_LEFT},
      {SDL_CONTROLLER_AXIS_LEFTX, 30000, VK_GAMEPAD_DPAD_RIGHT},
      {SDL_CONTROLLER_AXIS_LEFTY, 30000, VK_GAMEPAD_DPAD_DOWN},
      {SDL_CONTROLLER_AXIS_LEFTY, -30000, VK_GAMEPAD_DPAD_UP},
      {SDL_CONTROLLER_AXIS_LEFTX, 5000, 0},
  };
  for (const auto& tilt : tilts) {
    SCOPED_TRACE(tilt.value);
    SDL_JoystickSetVirtualAxis(stick, tilt.axis, tilt.value);
    Pump();
    for (const int direction :
         {VK_GAMEPAD_DPAD_LEFT, VK_GAMEPAD_DPAD_RIGHT, VK_GAMEPAD_DPAD_UP, VK_GAMEPAD_DPAD_DOWN}) {
      EXPECT_EQ(Held(direction), direction == tilt.held) << direction;
    }
    SDL_JoystickSetVirtualAxis(stick, tilt.axis, 0);
    Pump();
  }

  // Unplugged with A held: A is let go.
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  ASSERT_TRUE(Held(VK_GAMEPAD_A));
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  Pump();
  EXPECT_FALSE(Held(VK_GAMEPAD_A));
}

// The whole real host, on SDL's dummy video driver: it starts the
// controllers itself, and a pad plugged in while it runs presses through
// the key state the game and the layer poll.
TEST(RealHostGamepadTest, APadPluggedInWhileTheHostRunsReachesItsKeyState) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string previous = driver != nullptr ? driver : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  RealHost host(RealHostOptions{});
  std::string error;
  const bool started = host.Start(&error);
  if (driver != nullptr) {
    setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  ASSERT_TRUE(started) << error;
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  host.PumpEvents(false);
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr) << "opened as it was plugged in";
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
  host.PumpEvents(false);
  EXPECT_NE(host.AsyncKeyState(VK_GAMEPAD_MENU), 0);
  SDL_JoystickDetachVirtual(index);
  host.PumpEvents(false);
  EXPECT_EQ(host.AsyncKeyState(VK_GAMEPAD_MENU), 0);
}

}  // namespace
