/*
 * Enlarges the client into a staging image in memory, copies that to the window surface and has
 * SDL show it. Redraw and DrawAreas both rely on PrepareStaging, which fits the staging image to
 * the surface's current size. DrawAreas handles the changed areas alone and hands over to Redraw
 * when the placement has no whole factor. mustPresent_ stays set until a Redraw gets as far as
 * drawing.
 */
#include "platform/hosts/window_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/hosts/sdl_error.h"

// The staging image has the window surface's size (which changes with
// fullscreen); true when it is ready to draw in.
bool WindowPainter::PrepareStaging(const HostWindow& window) {
  SDL_ClearError();
  SDL_Surface* surface = SDL_GetWindowSurface(window.Sdl());
  if (!surface) {
    if (!failureSaid_) std::fprintf(stderr, "lirae: cannot draw into the window: %s\n", NoSurfaceReason().c_str());
    failureSaid_ = true;
    return false;
  }
  if (stagingSurface_ && stagingSurface_->w == surface->w && stagingSurface_->h == surface->h) return true;
  // The SDL surface only points into staging_, so it is freed before assign may move that memory.
  if (stagingSurface_) SDL_FreeSurface(stagingSurface_);
  staging_.assign(static_cast<size_t>(surface->w) * surface->h, 0);
  stagingSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), surface->w, surface->h, 32, surface->w * 4,
                                                       SDL_PIXELFORMAT_RGB888);
  return stagingSurface_ != nullptr;
}

void WindowPainter::DrawAreas(const HostWindow& window, const ImageView& client, const std::vector<PixelArea>& areas) {
  const WindowPlacement placement = window.Placement();
  if (placement.factor == 0 || !PrepareStaging(window)) {
    Redraw(window, client);
    return;
  }
  const int factor = placement.factor;
  const ImageTarget target{
      staging_.data() + static_cast<size_t>(placement.area.y) * stagingSurface_->w + placement.area.x,
      placement.area.width, placement.area.height, stagingSurface_->w};
  SDL_Surface* surface = SDL_GetWindowSurface(window.Sdl());
  std::vector<SDL_Rect> rects;
  for (const PixelArea& area : areas) {
    EnlargeArea(client, area, factor, target);
    // Staging image and surface have the same size, so one rect serves both. With the client at x
    // 80 and factor 2, an area at x 10 lands at 80 + 10 * 2 = 100.
    SDL_Rect rect{placement.area.x + area.x * factor, placement.area.y + area.y * factor, area.width * factor,
                  area.height * factor};
    SDL_BlitSurface(stagingSurface_, &rect, surface, &rect);
    rects.push_back(rect);
  }
  SDL_UpdateWindowSurfaceRects(window.Sdl(), rects.data(), static_cast<int>(rects.size()));
}

// The whole window: bars black, the client enlarged by the filter.
void WindowPainter::Redraw(const HostWindow& window, const ImageView& client) {
  if (!window.Sdl() || client.width <= 0 || client.height <= 0 || !PrepareStaging(window)) return;
  // Cleared only once the staging image is ready, so a failed attempt leaves the request for a
  // whole repaint standing.
  mustPresent_ = false;
  const WindowPlacement placement = window.Placement();
  std::fill(staging_.begin(), staging_.end(), 0);
  const ImageTarget target{
      staging_.data() + static_cast<size_t>(placement.area.y) * stagingSurface_->w + placement.area.x,
      placement.area.width, placement.area.height, stagingSurface_->w};
  if (placement.factor > 0) {
    EnlargeArea(client, PixelArea{0, 0, client.width, client.height}, placement.factor, target);
  } else {
    ScaleImage(window.Filter(), client, target);
  }
  SDL_BlitSurface(stagingSurface_, nullptr, SDL_GetWindowSurface(window.Sdl()), nullptr);
  SDL_UpdateWindowSurface(window.Sdl());
}

// Frees SDL's wrapper, not the pixels in staging_. The null pointer makes a second call do nothing
// and the next PrepareStaging build the wrapper anew.
void WindowPainter::Release() {
  if (stagingSurface_) SDL_FreeSurface(stagingSurface_);
  stagingSurface_ = nullptr;
}
