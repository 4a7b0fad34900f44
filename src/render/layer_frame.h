// The layers' own surface: on a step's first mark it takes a copy of the
// finished frame, the marks go on the copy, and the copy is shown in the
// frame's place. The back buffer (and every picture taken of it) never
// holds a layer's marks.
#pragma once

#include "platform/ddraw.h"
#include "story/story_layer.h"

class RenderDevice;

class LayerFrame : public LayerCanvas {
 public:
  LayerFrame() = default;
  ~LayerFrame() override;
  LayerFrame(const LayerFrame&) = delete;
  LayerFrame& operator=(const LayerFrame&) = delete;

  // A new frame finished on device's back buffer: no marks yet.
  void Begin(RenderDevice& device);
  // Shows the marked copy, or the back buffer when nothing was marked.
  int Present();
  // Gives up the surface, before the device it was made with goes.
  void Release();

  void Shade(RECT area, int keep) override;
  void Picture(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) override;
  void Text(int x, int y, const std::string& textCp949, COLORREF colour) override;
  void LargeText(int x, int y, const std::string& textCp949, COLORREF colour) override;

 private:
  // The copy to draw on, made at the step's first mark; null when it cannot be.
  IDirectDrawSurface7* Marked();

  RenderDevice* device_ = nullptr;
  IDirectDrawSurface7* surface_ = nullptr;
  bool marked_ = false;
};
