#include "render/layer_frame.h"

#include "render/frame_pixels.h"
#include "render/render_device.h"

LayerFrame::~LayerFrame() { Release(); }

void LayerFrame::Begin(RenderDevice& device) {
  device_ = &device;
  marked_ = false;
}

void LayerFrame::Release() {
  if (surface_ != nullptr) surface_->Release();
  surface_ = nullptr;
  marked_ = false;
}

IDirectDrawSurface7* LayerFrame::Marked() {
  if (device_ == nullptr || device_->backBuffer == nullptr) return nullptr;
  if (marked_) return surface_;
  if (surface_ == nullptr) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    if (FAILED(device_->backBuffer->GetSurfaceDesc(&description))) return nullptr;
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    if (FAILED(device_->ddraw->CreateSurface(&description, &surface_, nullptr))) {
      surface_ = nullptr;
      return nullptr;
    }
  }
  if (FAILED(surface_->Blt(nullptr, device_->backBuffer, nullptr, DDBLT_WAIT, nullptr))) return nullptr;
  marked_ = true;
  return surface_;
}

int LayerFrame::Present() {
  if (device_ == nullptr) return E_FAIL;
  return device_->PresentFrom(marked_ ? surface_ : device_->backBuffer);
}

void LayerFrame::Shade(RECT area, int keep) {
  if (IDirectDrawSurface7* surface = Marked())
    FramePixels(surface).Darken(area.left, area.top, area.right, area.bottom, keep);
}

void LayerFrame::Picture(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) {
  if (IDirectDrawSurface7* surface = Marked()) FramePixels(surface).DrawRgb(x, y, width, height, rgb);
}

void LayerFrame::Text(int x, int y, const std::string& textCp949, COLORREF colour) {
  if (IDirectDrawSurface7* surface = Marked()) device_->PrintTextOn(surface, x, y, textCp949.c_str(), colour);
}

void LayerFrame::LargeText(int x, int y, const std::string& textCp949, COLORREF colour) {
  if (IDirectDrawSurface7* surface = Marked()) device_->PrintTextOn(surface, x, y, textCp949.c_str(), colour, true);
}
