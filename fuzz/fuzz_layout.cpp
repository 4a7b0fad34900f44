// Lays out and types arbitrary bytes in the message window, with presses
// and the hide button driven by the input too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "message/message_window.h"
#include "shell/globals.h"
#include "shell/key_state.h"

namespace {

void CheckLines(const MessageWindow& window) {
  if (window.lastLine < 0 || window.lastLine > 3) __builtin_trap();
  if (window.currentLine < 0 || window.currentLine > window.lastLine) __builtin_trap();
  for (int i = 0; i < 4; ++i) {
    if (window.lineBytes[i] < 0 || window.lineBytes[i] > 63) __builtin_trap();
    if (window.typedBytes[i] < 0 || window.typedBytes[i] > window.lineBytes[i]) __builtin_trap();
    if (std::strlen(window.lines[i]) > 63) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first bytes steer the keys; the rest is the text.
  const size_t controls = size < 8 ? size : 8;
  const std::string text(reinterpret_cast<const char*>(data) + controls, size - controls);
  MessageWindow window;
  window.SetText(text.c_str());
  window.SetSpeaker(text.c_str());
  if (std::strlen(window.speaker) > 63) __builtin_trap();
  CheckLines(window);
  for (int update = 0; update < 3000 && window.state != Idle; ++update) {
    const uint8_t control = controls > 0 ? data[static_cast<size_t>(update) % controls] : 0;
    g_keyState.pressed[VK_RETURN] = control & 1;
    g_keyState.pressed[VK_RBUTTON] = (control >> 1) & 1;
    g_keyState.held[VK_LBUTTON] = (control & 0x0C) == 0x0C ? 0x80 : 0;
    g_mouseX = (control & 0x10) ? 570 : 100;
    g_mouseY = 375;
    window.Update();
    CheckLines(window);
  }
  g_keyState.Clear();
  return 0;
}
