// SDL's events as the game's window messages: the window's close button,
// focus, minimizing, moves and repaints, keys and buttons into the key
// state, mouse moves over the client area in its own pixels, the wheel,
// and F11 or Alt+Return toggling fullscreen.
#pragma once

#include <functional>

#include "platform/hosts/held_keys.h"
#include "platform/hosts/host_window.h"

union SDL_Event;

class EventTranslator {
 public:
  // repaint draws the whole window again.
  EventTranslator(HostWindow& window, HeldKeys& keys, std::function<void()> repaint)
      : window_(window), keys_(keys), repaint_(std::move(repaint)) {}

  void Translate(const SDL_Event& event);

 private:
  void OnWindowEvent(const SDL_Event& event);
  void OnKey(const SDL_Event& event, bool down);
  void OnMouseMotion(const SDL_Event& event);
  void Post(UINT message, WPARAM wParam, LPARAM lParam);

  HostWindow& window_;
  HeldKeys& keys_;
  std::function<void()> repaint_;
  bool minimized_ = false;
};
