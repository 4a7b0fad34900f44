// The per-frame snapshot of every virtual key, with pending presses that a
// reader takes by clearing them.
#pragma once

#include <cstdint>

class KeyState {
 public:
  KeyState();
  virtual ~KeyState() = default;

  void Poll();
  void Clear();
  // Drops the pending presses only; held keeps following the keys, so a key
  // still down is not seen as a new press.
  void DropPresses();

  uint8_t held[256];
  uint8_t pressed[256];
};

extern KeyState g_keyState;
