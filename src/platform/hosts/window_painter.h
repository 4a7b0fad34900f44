// Puts the client as shown onto the SDL window: enlarged by the filter
// into a staging image of the window surface's size, black bars around
// it, the whole window or only the areas that changed. A window that
// cannot be drawn into is said once, with why.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/hosts/host_window.h"
#include "platform/hosts/window_scaler.h"

struct SDL_Surface;

class WindowPainter {
 public:
  WindowPainter() = default;
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;
  ~WindowPainter() { Release(); }

  // The window needs repainting whole at the next frame.
  void Invalidate() { mustPresent_ = true; }
  bool MustPresent() const { return mustPresent_; }
  void Redraw(const HostWindow& window, const ImageView& client);
  // Whole-number enlargements only: otherwise the whole picture again.
  void DrawAreas(const HostWindow& window, const ImageView& client, const std::vector<PixelArea>& areas);
  void Release();

 private:
  bool PrepareStaging(const HostWindow& window);

  // The window's pixels, drawn here and copied to its surface by area.
  std::vector<uint32_t> staging_;
  SDL_Surface* stagingSurface_ = nullptr;
  bool mustPresent_ = true;
  bool failureSaid_ = false;  // a window that cannot be drawn into is said once
};
