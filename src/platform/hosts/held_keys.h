// The keys and mouse buttons held down, as the game asks for them by
// virtual key, kept from SDL's key and button events.
#pragma once

#include <array>

#include "platform/win32.h"

union SDL_Event;

class HeldKeys {
 public:
  // A key or mouse button event; keys the game has no virtual key for are
  // ignored.
  void OnKey(const SDL_Event& event, bool down);
  void OnMouseButton(const SDL_Event& event, bool down);
  // A game controller's button (VK_GAMEPAD_*), and its left stick: past
  // the dead zone it holds the D-pad's direction, as the D-pad would.
  void OnPadButton(const SDL_Event& event, bool down);
  void OnPadAxis(const SDL_Event& event);
  // Set while the key is down, as the platform's asynchronous key state.
  SHORT AsyncState(int virtualKey) const;
  void ReleaseAll();

 private:
  std::array<bool, 256> down_{};
  int stickX_ = 0;  // -1 left, 1 right
  int stickY_ = 0;  // -1 up, 1 down
};
