// The game's window on the display: an SDL window opened when the game
// shows its own, at the scale asked for or the largest that fits, with its
// class's icon, toggled to fullscreen on the desktop, and where the client
// area goes in it.
#pragma once

#include <string>

#include "platform/hosts/window_scaler.h"
#include "platform/win32.h"

struct SDL_Window;

class HostWindow {
 public:
  explicit HostWindow(ScaleFilter filter) : filter_(filter) {}
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  ~HostWindow() { Close(); }

  void Created(HWND window, const char* titleCp949, int clientWidth, int clientHeight);
  // Opens the SDL window for the game's window, once. scale 0 asks for the
  // largest that fits the desktop.
  void Open(HWND window, int scale);
  void Close();
  // Forgets the game's window (after Close).
  void Forget() { window_ = nullptr; }
  // False, with nothing done, without an SDL window.
  bool ToggleFullscreen();

  HWND Handle() const { return window_; }
  SDL_Window* Sdl() const { return sdlWindow_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  bool Fullscreen() const { return fullscreen_; }
  ScaleFilter Filter() const { return filter_; }
  WindowPlacement Placement() const;

 private:
  int Scale(int asked) const;
  void SetIcon(HWND window);

  ScaleFilter filter_;
  HWND window_ = nullptr;
  std::string titleUtf8_;
  SDL_Window* sdlWindow_ = nullptr;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  bool fullscreen_ = false;
};
