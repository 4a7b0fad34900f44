/*
 * Turns SDL key, mouse and controller events into a table of held virtual keys that can be asked
 * at any moment. Each button handler maps SDL's code to a virtual key and writes one slot of
 * down_, so keyboard, mouse and pad share one table. The left stick is kept apart as a direction
 * per axis, joined with the table only when AsyncState is asked. The state follows events alone: a
 * release that never arrives leaves its key held until ReleaseAll.
 */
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
  // F1 to F12 are consecutive in both numberings, so the offset carries over: SDLK_F5 gives VK_F1
  // + 4, which is VK_F5.
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  // SDL's letter codes are lower-case ASCII, virtual keys upper-case.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  return 0;
}

int MouseKey(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) return VK_LBUTTON;
  if (button == SDL_BUTTON_RIGHT) return VK_RBUTTON;
  return 0;
}

int PadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return VK_GAMEPAD_A;
    case SDL_CONTROLLER_BUTTON_B:
      return VK_GAMEPAD_B;
    case SDL_CONTROLLER_BUTTON_X:
      return VK_GAMEPAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
      return VK_GAMEPAD_Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return VK_GAMEPAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return VK_GAMEPAD_RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return VK_GAMEPAD_DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return VK_GAMEPAD_DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return VK_GAMEPAD_DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return VK_GAMEPAD_DPAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_START:
      return VK_GAMEPAD_MENU;
    case SDL_CONTROLLER_BUTTON_BACK:
      return VK_GAMEPAD_VIEW;
    default:
      return 0;
  }
}

// Half the stick's travel: a resting stick that drifts stays still.
constexpr int kStickDeadZone = 16000;

// The bounds themselves count as rest: 16000 gives 0, 16001 gives 1 and -16001 gives -1.
int StickDirection(Sint16 value) {
  if (value < -kStickDeadZone) return -1;
  return value > kStickDeadZone ? 1 : 0;
}

}  // namespace

void HeldKeys::OnKey(const SDL_Event& event, bool down) {
  // 0 means no mapping; the test keeps such keys from writing slot 0.
  if (const int key = VirtualKey(event.key.keysym.sym)) down_[key] = down;
}

void HeldKeys::OnMouseButton(const SDL_Event& event, bool down) {
  if (const int key = MouseKey(event.button.button)) down_[key] = down;
}

void HeldKeys::OnPadButton(const SDL_Event& event, bool down) {
  if (const int key = PadKey(event.cbutton.button)) down_[key] = down;
}

void HeldKeys::OnPadAxis(const SDL_Event& event) {
  // A stick back inside the dead zone gives 0, which releases the direction; a D-pad button held
  // in down_ is not touched.
  if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = StickDirection(event.caxis.value);
  if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = StickDirection(event.caxis.value);
}

void HeldKeys::ReleaseAll() {
  down_.fill(false);
  stickX_ = 0;
  stickY_ = 0;
}

SHORT HeldKeys::AsyncState(int virtualKey) const {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  const bool stick =
      (virtualKey == VK_GAMEPAD_DPAD_LEFT && stickX_ < 0) || (virtualKey == VK_GAMEPAD_DPAD_RIGHT && stickX_ > 0) ||
      (virtualKey == VK_GAMEPAD_DPAD_UP && stickY_ < 0) || (virtualKey == VK_GAMEPAD_DPAD_DOWN && stickY_ > 0);
  // 0x8000 is the sign bit of a SHORT, so a held key reads as negative.
  return down_[virtualKey] || stick ? static_cast<SHORT>(0x8000) : 0;
}
