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
  // Set while the key is down, as the platform's asynchronous key state.
  SHORT AsyncState(int virtualKey) const;
  void ReleaseAll() { down_.fill(false); }

 private:
  std::array<bool, 256> down_{};
};
