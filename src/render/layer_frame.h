// The layers' own surface: the marks of a step are kept as a list, and
// drawn at the present on a copy of the finished frame, which is shown in
// the frame's place. The back buffer (and every picture taken of it) never
// holds a layer's marks. When the frame under them repeats and the list is
// the step before's, the copy already shows them: it is shown again
// untouched, so that the present knows the repeat without comparing.
#pragma once

#include <string>
#include <vector>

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
  // frameRepeats: it is the frame the step before finished.
  void Begin(RenderDevice& device, bool frameRepeats);
  // Shows the marked copy, or the back buffer when nothing was marked.
  int Present();
  // Gives up the surface, before the device it was made with goes.
  void Release();

  void Shade(RECT area, int keep) override;
  void Picture(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) override;
  void Text(int x, int y, const std::string& textCp949, COLORREF colour) override;
  void LargeText(int x, int y, const std::string& textCp949, COLORREF colour) override;

 private:
  struct Mark {
    enum class Kind { Shade, Picture, Text, LargeText } kind;
    RECT area;  // a shade's, or a picture's place and size
    int keep = 0;
    std::vector<uint8_t> rgb;
    std::string text;
    COLORREF colour = 0;
    bool operator==(const Mark& other) const;
  };

  // The copy of the frame with the marks drawn; null when it cannot be made.
  IDirectDrawSurface7* Compose();
  void Draw(IDirectDrawSurface7* surface, const Mark& mark);

  RenderDevice* device_ = nullptr;
  IDirectDrawSurface7* surface_ = nullptr;
  bool frameRepeats_ = false;
  std::vector<Mark> marks_;
  std::vector<Mark> shown_;  // what surface_ shows, over the frame it was drawn on
  bool shownValid_ = false;
};
