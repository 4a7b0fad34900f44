/*
 * Records a step's drawing requests as marks and carries them out only when the frame is shown.
 * Begin supplies the device and empties the list, the drawing calls append to it, and Present has
 * Compose copy the back buffer and draw the marks over the copy in the order they were added.
 * Begin must therefore run before Present in each step. The list last composed is kept beside the
 * surface, so an equal list over a repeated frame costs neither a copy nor any drawing.
 */
#include "render/layer_frame.h"

#include "render/frame_pixels.h"
#include "render/render_device.h"

// Compares all the fields, picture bytes included, because a difference missed here would leave an
// outdated copy on the screen.
bool LayerFrame::Mark::operator==(const Mark& other) const {
  return kind == other.kind && EqualRect(&area, &other.area) && keep == other.keep && rgb == other.rgb &&
         text == other.text && colour == other.colour;
}

LayerFrame::~LayerFrame() { Release(); }

void LayerFrame::Begin(RenderDevice& device, bool frameRepeats) {
  device_ = &device;
  frameRepeats_ = frameRepeats;
  marks_.clear();
}

void LayerFrame::Release() {
  if (surface_ != nullptr) surface_->Release();
  surface_ = nullptr;
  shownValid_ = false;
}

IDirectDrawSurface7* LayerFrame::Compose() {
  if (device_ == nullptr || device_->backBuffer == nullptr) return nullptr;
  if (frameRepeats_ && shownValid_ && marks_ == shown_) return surface_;
  // Stays false through the failures below, so a copy that was only begun is not taken for a
  // finished one.
  shownValid_ = false;
  if (surface_ == nullptr) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    if (FAILED(device_->backBuffer->GetSurfaceDesc(&description))) return nullptr;
    // The size comes from the back buffer's description. The pixel format is left unflagged, so
    // DirectDraw gives the surface the display's format.
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    if (FAILED(device_->ddraw->CreateSurface(&description, &surface_, nullptr))) {
      surface_ = nullptr;
      return nullptr;
    }
  }
  if (FAILED(surface_->Blt(nullptr, device_->backBuffer, nullptr, DDBLT_WAIT, nullptr))) return nullptr;
  for (const Mark& mark : marks_) Draw(surface_, mark);
  // After the swap marks_ holds the older list, which Begin has to clear before new marks are
  // added.
  shown_.swap(marks_);
  shownValid_ = true;
  return surface_;
}

// Without marks the back buffer is shown; a copy that cannot be made
// leaves the frame unmarked.
int LayerFrame::Present() {
  if (device_ == nullptr) return E_FAIL;
  if (marks_.empty()) {
    // frameRepeats_ speaks only of the step before, so after an unmarked step the old copy may lie
    // over an older frame.
    shownValid_ = false;
    return device_->PresentFrom(device_->backBuffer);
  }
  IDirectDrawSurface7* composed = Compose();
  return device_->PresentFrom(composed != nullptr ? composed : device_->backBuffer);
}

void LayerFrame::Draw(IDirectDrawSurface7* surface, const Mark& mark) {
  const RECT& area = mark.area;
  switch (mark.kind) {
    case Mark::Kind::Shade:
      // The temporary unlocks the surface at the end of the statement. A text mark that follows
      // needs it unlocked to get a device context.
      FramePixels(surface).Darken(area.left, area.top, area.right, area.bottom, mark.keep);
      return;
    case Mark::Kind::Picture:
      FramePixels(surface).DrawRgb(area.left, area.top, area.right - area.left, area.bottom - area.top, mark.rgb);
      return;
    case Mark::Kind::Text:
    case Mark::Kind::LargeText:
      device_->PrintTextOn(surface, area.left, area.top, mark.text.c_str(), mark.colour,
                           mark.kind == Mark::Kind::LargeText);
      return;
  }
}

void LayerFrame::Shade(RECT area, int keep) { marks_.push_back(Mark{Mark::Kind::Shade, area, keep, {}, {}, 0}); }

void LayerFrame::Picture(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) {
  marks_.push_back(Mark{Mark::Kind::Picture, RECT{x, y, x + width, y + height}, 0, rgb, {}, 0});
}

void LayerFrame::Text(int x, int y, const std::string& textCp949, COLORREF colour) {
  marks_.push_back(Mark{Mark::Kind::Text, RECT{x, y, x, y}, 0, {}, textCp949, colour});
}

void LayerFrame::LargeText(int x, int y, const std::string& textCp949, COLORREF colour) {
  marks_.push_back(Mark{Mark::Kind::LargeText, RECT{x, y, x, y}, 0, {}, textCp949, colour});
}
