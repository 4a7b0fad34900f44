/*
 * Turns each SDL event into a posted window message, a change of key state or a direct call on the
 * window. Translate picks the handler by event type. Keys, mouse buttons and pad input go to
 * keys_, while moves, the wheel and window changes go through Post, so the game meets them when it
 * takes messages from its queue. Losing the focus or a pad releases all held keys, because their
 * own releases may not arrive.
 */
#include "platform/hosts/event_translator.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/host.h"

// With no window handle there is nobody to address, so the message is dropped.
void EventTranslator::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (window_.Handle()) PostMessageA(window_.Handle(), message, wParam, lParam);
}

void EventTranslator::OnKey(const SDL_Event& event, bool down) {
  const SDL_Keycode key = event.key.keysym.sym;
  const bool altEnter = key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT);
  // The press is kept from keys_, so the game does not see Return or F11 go down; the release
  // still goes there. Auto-repeat is swallowed too, or holding the keys would flip the mode back
  // and forth.
  if (down && (key == SDLK_F11 || altEnter)) {
    if (!event.key.repeat && window_.ToggleFullscreen()) repaint_();
    return;
  }
  keys_.OnKey(event, down);
}

void EventTranslator::OnMouseMotion(const SDL_Event& event) {
  // Only moves over the client area reach the window (not the bars), in
  // its own pixels.
  const PixelArea area = window_.Placement().area;
  const int clientWidth = window_.ClientWidth();
  const int clientHeight = window_.ClientHeight();
  // Keeps the divisions below from dividing by zero.
  if (area.width <= 0 || area.height <= 0) return;
  // Scaled from the drawn area to client pixels, in 64 bits so the product cannot overflow. With
  // the area at 240, 1440 wide, and a client 640 wide, 960 gives 720 * 640 / 1440 = 320.
  const int x = static_cast<int>(static_cast<int64_t>(event.motion.x - area.x) * clientWidth / area.width);
  const int y = static_cast<int>(static_cast<int64_t>(event.motion.y - area.y) * clientHeight / area.height);
  // The left and top edges are tested before scaling, as integer division rounds towards zero: one
  // pixel left of that area gives -640 / 1440 = 0, which would pass for column 0.
  if (event.motion.x < area.x || event.motion.y < area.y || x >= clientWidth || y >= clientHeight) return;
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void EventTranslator::OnWindowEvent(const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Post(WM_CLOSE, 0, 0);
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Post(WM_ACTIVATEAPP, 1, 0);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      keys_.ReleaseAll();
      Post(WM_ACTIVATEAPP, 0, 0);
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      Post(WM_SIZE, SIZE_MINIMIZED, 0);
      return;
    case SDL_WINDOWEVENT_RESTORED:
      // SDL also reports a restore when a maximized window goes back to its normal size; only one
      // that follows a minimize is passed on.
      if (!minimized_) return;
      minimized_ = false;
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(window_.ClientWidth(), window_.ClientHeight()));
      return;
    case SDL_WINDOWEVENT_MOVED:
      if (window_.Fullscreen()) return;
      MoveWindowClient(window_.Handle(), event.window.data1, event.window.data2);
      Post(WM_MOVE, 0, MAKELPARAM(event.window.data1, event.window.data2));
      return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
      repaint_();
      Post(WM_PAINT, 0, 0);
      return;
    default:
      return;
  }
}

void EventTranslator::OnGamepadAdded(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // The device index shifts as devices come and go, so pads are compared by instance id, which is
  // also what the removal event carries.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : gamepads_) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;  // listed at start and added
  }
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) gamepads_.push_back(pad);
}

// A button held on the pad that went is let go.
void EventTranslator::OnGamepadRemoved(int instanceId) {
  for (auto it = gamepads_.begin(); it != gamepads_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instanceId) continue;
    SDL_GameControllerClose(*it);
    // Erasing invalidates the iterator, so the loop has to be left here.
    gamepads_.erase(it);
    keys_.ReleaseAll();
    return;
  }
}

void EventTranslator::CloseGamepads() {
  for (SDL_GameController* pad : gamepads_) SDL_GameControllerClose(pad);
  gamepads_.clear();
}

void EventTranslator::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // a signal: end as if the window were destroyed
      if (window_.Handle()) DestroyWindow(window_.Handle());
      return;
    case SDL_WINDOWEVENT:
      OnWindowEvent(event);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(event, event.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      keys_.OnMouseButton(event, event.type == SDL_MOUSEBUTTONDOWN);
      return;
    case SDL_MOUSEMOTION:
      OnMouseMotion(event);
      return;
    case SDL_CONTROLLERDEVICEADDED:
      OnGamepadAdded(event.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      OnGamepadRemoved(event.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      keys_.OnPadButton(event, event.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_CONTROLLERAXISMOTION:
      keys_.OnPadAxis(event);
      return;
    case SDL_MOUSEWHEEL:
      if (event.wheel.y != 0) {
        // The clamp keeps the distance within a signed 16-bit word: 200 * 120 = 24000. The 16-bit
        // cast stops a negative sign from spreading above the high word, so one notch down, -120,
        // becomes 0xFF88.
        const int distance = std::clamp(event.wheel.y, -200, 200) * WHEEL_DELTA;
        Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(distance)) << 16, 0);
      }
      return;
    default:
      return;
  }
}
