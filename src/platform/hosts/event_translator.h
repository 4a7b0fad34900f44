// SDL's events as the game's window messages: the window's close button,
// focus, minimizing, moves and repaints, keys and buttons into the key
// state, mouse moves over the client area in its own pixels, the wheel,
// F11 or Alt+Return toggling fullscreen, and game controllers, opened as
// they are plugged in and closed as they go, with their buttons.
#pragma once

#include <functional>
#include <vector>

#include "platform/hosts/held_keys.h"
#include "platform/hosts/host_window.h"

union SDL_Event;
struct _SDL_GameController;

class EventTranslator {
 public:
  // repaint draws the whole window again.
  EventTranslator(HostWindow& window, HeldKeys& keys, std::function<void()> repaint)
      : window_(window), keys_(keys), repaint_(std::move(repaint)) {}

  ~EventTranslator() { CloseGamepads(); }
  EventTranslator(const EventTranslator&) = delete;
  EventTranslator& operator=(const EventTranslator&) = delete;

  void Translate(const SDL_Event& event);
  bool HasGamepads() const { return !gamepads_.empty(); }
  // Before SDL quits.
  void CloseGamepads();

 private:
  void OnWindowEvent(const SDL_Event& event);
  void OnKey(const SDL_Event& event, bool down);
  void OnMouseMotion(const SDL_Event& event);
  void Post(UINT message, WPARAM wParam, LPARAM lParam);
  void OnGamepadAdded(int deviceIndex);
  void OnGamepadRemoved(int instanceId);

  HostWindow& window_;
  HeldKeys& keys_;
  std::function<void()> repaint_;
  bool minimized_ = false;
  std::vector<_SDL_GameController*> gamepads_;
};
