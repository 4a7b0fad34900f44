#include "platform/hosts/held_keys.h"

#include <SDL.h>

namespace {

int VirtualKey(SDL_Keycode key) {
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return VK_RETURN;
  if (key == SDLK_SPACE) return VK_SPACE;
  if (key == SDLK_ESCAPE) return VK_ESCAPE;
  if (key == SDLK_LCTRL || key == SDLK_RCTRL) return VK_CONTROL;
  if (key == SDLK_TAB) return VK_TAB;
  if (key == SDLK_PAGEUP) return VK_PRIOR;
  if (key == SDLK_PAGEDOWN) return VK_NEXT;
  if (key == SDLK_UP) return VK_UP;
  if (key == SDLK_DOWN) return VK_DOWN;
  if (key == SDLK_LEFT) return VK_LEFT;
  if (key == SDLK_RIGHT) return VK_RIGHT;
  if (key == SDLK_HOME) return VK_HOME;
  if (key == SDLK_END) return VK_END;
  if (key == SDLK_BACKSPACE) return VK_BACK;
  if (key == SDLK_DELETE) return VK_DELETE;
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  return 0;
}

int MouseKey(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) return VK_LBUTTON;
  if (button == SDL_BUTTON_RIGHT) return VK_RBUTTON;
  return 0;
}

}  // namespace

void HeldKeys::OnKey(const SDL_Event& event, bool down) {
  if (const int key = VirtualKey(event.key.keysym.sym)) down_[key] = down;
}

void HeldKeys::OnMouseButton(const SDL_Event& event, bool down) {
  if (const int key = MouseKey(event.button.button)) down_[key] = down;
}

SHORT HeldKeys::AsyncState(int virtualKey) const {
  if (virtualKey < 0 || virtualKey >= 256 || !down_[virtualKey]) return 0;
  return static_cast<SHORT>(0x8000);
}
