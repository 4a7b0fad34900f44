#include "shell/key_state.h"

#include <cstring>

#include "platform/win32.h"

KeyState::KeyState() { Clear(); }

// A press is a poll that finds the key down after one that found it up.
void KeyState::Poll() {
  for (int key = 0; key < 256; ++key) {
    const auto high = static_cast<uint8_t>(static_cast<uint16_t>(GetAsyncKeyState(key)) >> 8);
    if (high != 0 && held[key] == 0) pressed[key] = 1;
    held[key] = high;
  }
}

void KeyState::Clear() {
  std::memset(held, 0, sizeof held);
  DropPresses();
}

void KeyState::DropPresses() { std::memset(pressed, 0, sizeof pressed); }
