/*
 * Ties the game's window handle to one SDL window. Created only records the handle, title and
 * size; Open, called later for the same handle, makes the SDL window, gives it its icon and
 * reports its position back. Placement then works out where the client area lies in the window's
 * current size, windowed or fullscreen.
 */
#include "platform/hosts/host_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/hosts/sdl_error.h"
#include "platform/text/cp949.h"
#include "platform/win32/icon_resource.h"

void HostWindow::Created(HWND window, const char* titleCp949, int clientWidth, int clientHeight) {
  window_ = window;
  titleUtf8_ = Cp949ToUtf8(titleCp949);
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
}

void HostWindow::Open(HWND window, int scale) {
  // Other windows of the game get no SDL window. After a failed open sdlWindow_ is still null, so
  // a later call tries again.
  if (window != window_ || sdlWindow_) return;
  RECT client{0, 0, 0, 0};
  // The client size is read afresh, as it may differ from the one given to Created.
  GetClientRect(window, &client);
  clientWidth_ = client.right;
  clientHeight_ = client.bottom;
  const int factor = Scale(scale);
  SDL_ClearError();
  sdlWindow_ = SDL_CreateWindow(titleUtf8_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                clientWidth_ * factor, clientHeight_ * factor, 0);
  if (!sdlWindow_) {
    std::fprintf(stderr, "lirae: the display refused the window: %s\n", SdlErrorOr("SDL gave no reason").c_str());
    return;
  }
  SetIcon(window);
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(sdlWindow_, &x, &y);
  MoveWindowClient(window, x, y);
}

// Scale 0 asks for the largest that fits the usable desktop; a larger one
// than fits is brought down to it, as one line says.
int HostWindow::Scale(int asked) const {
  SDL_Rect usable{0, 0, 0, 0};
  // Without the desktop's bounds nothing can be checked: 3 stays 3, and 0 becomes 1.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::max(1, asked);
  const int fits = LargestFittingScale(clientWidth_, clientHeight_, usable.w, usable.h);
  if (asked == 0) return fits;
  if (asked <= fits) return asked;
  std::fprintf(stderr, "lirae: --scale %d does not fit the %dx%d desktop: the window is at scale %d\n", asked, usable.w,
               usable.h, fits);
  return fits;
}

void HostWindow::SetIcon(HWND window) {
  const IconResource* icon = WindowIcon(window);
  // The pixel array must cover the full width times height, because SDL reads that much through
  // the bare pointer below.
  if (!icon || icon->width <= 0 || icon->height <= 0 ||
      icon->argb.size() < static_cast<size_t>(icon->width) * icon->height) {
    return;
  }
  // The surface borrows the icon's pixels, and SDL_SetWindowIcon makes its own copy, so the
  // surface can be freed at once while the icon keeps its data.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->argb.data()), icon->width, icon->height, 32,
                                         icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(sdlWindow_, surface);
  SDL_FreeSurface(surface);
}

void HostWindow::Close() {
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  // Cleared so that Close can be called again, as the destructor does, and Open can make a new
  // window.
  sdlWindow_ = nullptr;
}

bool HostWindow::ToggleFullscreen() {
  if (!sdlWindow_) return false;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(sdlWindow_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  return true;
}

WindowPlacement HostWindow::Placement() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdlWindow_, &width, &height);
  return PlaceClient(clientWidth_, clientHeight_, width, height, filter_);
}
