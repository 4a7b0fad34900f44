/*
 * Surfaces here keep their pixels in memory while drawing may wait in a deferred list or a pending
 * depth fill. Code that needs real pixels goes through Pixels or MakeCurrent, which settle that
 * waiting work first; PixelsAsIs skips it. Each change of content raises version_, against which
 * the decoded copies are checked. A lock and a device context exclude each other, and both are
 * refused while the surface is lost.
 */
#include "platform/ddraw/direct_draw_surface.h"

#include <algorithm>

#include "base/reference.h"
#include "platform/ddraw/direct_draw.h"
#include "platform/ddraw/direct_draw_clipper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/gdi/gdi_internal.h"

namespace {

// Rows start on 16-byte boundaries, so callers must honour the pitch.
constexpr int kRowAlignment = 16;

// Never destroyed: surfaces held by static objects are released after
// every other static has gone.
std::vector<DirectDrawSurface*>& LiveSurfaces() {
  static auto* surfaces = new std::vector<DirectDrawSurface*>;
  return *surfaces;
}

int PitchFor(int width, const DDPIXELFORMAT& format) {
  const int bytes = width * BytesPerPixel(format);
  // Rounds up to the next multiple of 16: 9 pixels of 2 bytes take 18 bytes, and (18 + 15) / 16 *
  // 16 gives 32.
  return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

uint64_t NewSurfaceId() {
  // Ids start at 1 and are not reused, so a drawing log cannot mistake a new surface for a
  // destroyed one.
  static uint64_t last = 0;
  return ++last;
}

}  // namespace

DirectDrawSurface* AsSurface(IDirectDrawSurface7* surface) { return dynamic_cast<DirectDrawSurface*>(surface); }

void MarkAllSurfacesLost() { DirectDrawSurface::MarkAllLost(); }

void DirectDrawSurface::MarkAllLost() {
  for (DirectDrawSurface* surface : LiveSurfaces()) surface->MarkLost();
}

uint64_t DirectDrawSurface::LiveBytes() {
  uint64_t total = 0;
  // Counts row padding too, and lost surfaces, which keep their memory; the primary adds nothing.
  for (const DirectDrawSurface* surface : LiveSurfaces()) total += surface->memory_.size();
  return total;
}

DirectDrawSurface::DirectDrawSurface(DirectDraw* owner, SurfaceKind kind, const DDSCAPS2& caps, int width, int height,
                                     const DDPIXELFORMAT& format)
    : owner_(owner),
      kind_(kind),
      caps_(caps),
      width_(width),
      height_(height),
      pitch_(PitchFor(width, format)),
      format_(format),
      id_(NewSurfaceId()),
      deferred_(*this) {
  owner_->AddRef();
  // The primary's memory stays empty, which is what GetDC and Lock test to refuse it.
  if (kind_ != SurfaceKind::Primary) memory_.resize(static_cast<size_t>(pitch_) * height_);
  LiveSurfaces().push_back(this);
}

DirectDrawSurface::~DirectDrawSurface() {
  // Must come before the device context is destroyed, as it clears the context's recorder pointer
  // to this surface.
  DropDeferred();
  auto& live = LiveSurfaces();
  live.erase(std::find(live.begin(), live.end(), this));
  if (dc_) DestroySurfaceDC(dc_);
  ReleaseReference(clipper_);
  ReleaseReference(attachedZ_);
  owner_->Release();
}

PixelBuffer DirectDrawSurface::Pixels() {
  MakeCurrent();
  return PixelsAsIs();
}

void DirectDrawSurface::MakeCurrent() {
  // Copies waiting in other surfaces must read this one's pixels before its own deferred drawing
  // alters them.
  DeferredDrawing::DrawReadersOf(*this);
  Flush();
  WritePendingFill();
}

void DirectDrawSurface::FadedWhole() {
  fadedWhole_ = true;
  // An open device context or lock already has direct access to the memory, so deferring does not
  // begin under it.
  if (dc_ == nullptr && !locked_) deferred_.SetDeferring(true);
}

void DirectDrawSurface::Record(TextDrawing text) { deferred_.AddText(std::move(text)); }

void DirectDrawSurface::Flush() {
  // Without this, text from a context that is still open would go on being recorded instead of
  // landing on the drawn result.
  DetachRecorder();
  deferred_.Draw();
}

// The memory already shows what was deferred, or no longer needs to.
void DirectDrawSurface::DropDeferred() {
  DetachRecorder();
  deferred_.Drop();
}

// The device context draws into the memory again.
void DirectDrawSurface::DetachRecorder() {
  if (DeviceContext* context = FindDeviceContext(dc_)) context->recorder = nullptr;
}

void DirectDrawSurface::WritePendingFill() {
  if (!pendingDepth_) return;
  pendingDepth_->WriteOut();
  pendingDepth_.reset();
}

PixelBuffer DirectDrawSurface::PixelsAsIs() {
  PixelBuffer buffer;
  buffer.pixels = memory_.empty() ? nullptr : memory_.data();
  buffer.width = width_;
  buffer.height = height_;
  buffer.pitch = pitch_;
  buffer.format = format_;
  return buffer;
}

const ArgbImage& DirectDrawSurface::Texels() {
  // A deferred BltFast raises version_ when it is recorded, so the check needs no flush; only a
  // miss settles the memory through Pixels.
  if (!texels_.Holds(version_)) texels_.Decode(Pixels(), version_);
  return texels_.Texels();
}

const KeyedRuns& DirectDrawSurface::OpaqueRuns() {
  const uint32_t key = colourKey_.dwColorSpaceLowValue;
  // SetColorKey leaves version_ alone, so the key has to be part of the check. Only the low value
  // of the key counts.
  if (!keyedRuns_.Holds(version_, key)) keyedRuns_.Find(Pixels(), version_, key);
  return keyedRuns_.Runs();
}

HRESULT DirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = format_;
  desc->ddsCaps = caps_;
  desc->ddckCKSrcBlt = colourKey_;
  return DD_OK;
}

HRESULT DirectDrawSurface::GetPixelFormat(DDPIXELFORMAT* format) {
  if (!format) return DDERR_INVALIDPARAMS;
  *format = format_;
  return DD_OK;
}

HRESULT DirectDrawSurface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (flags != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
  // Keyed copies look up the key when they are drawn, so those still waiting must run under the
  // old one. A null key then removes it.
  DeferredDrawing::DrawReadersOf(*this);
  hasColourKey_ = key != nullptr;
  colourKey_ = key ? *key : DDCOLORKEY{};
  return DD_OK;
}

HRESULT DirectDrawSurface::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

HRESULT DirectDrawSurface::Restore() {
  if (!lost_) return DD_OK;
  // Waiting copies elsewhere still get the old pixels; this surface's own deferred drawing and
  // fill are dropped, since zeros replace everything.
  DeferredDrawing::DrawReadersOf(*this);
  DropDeferred();
  pendingDepth_.reset();
  std::fill(memory_.begin(), memory_.end(), uint8_t{0});
  lost_ = false;
  ContentChanged();
  return DD_OK;
}

HRESULT DirectDrawSurface::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (lost_) return DDERR_SURFACELOST;
  if (memory_.empty() || dc_ || locked_ || kind_ == SurfaceKind::ZBuffer) return DDERR_CANTCREATEDC;
  // Text waits with the rest while drawing is deferred.
  const bool deferring = deferred_.Active();
  // While deferring, the context gets the memory unsettled and its text is recorded behind the
  // waiting copies, which keeps the drawing order.
  dc_ = CreateSurfaceDC(deferring ? PixelsAsIs() : Pixels());
  if (!dc_) return DDERR_CANTCREATEDC;
  if (deferring) FindDeviceContext(dc_)->recorder = this;
  *dc = dc_;
  return DD_OK;
}

HRESULT DirectDrawSurface::ReleaseDC(HDC dc) {
  if (!dc || dc != dc_) return DDERR_INVALIDPARAMS;
  // The context's log is read before the context is destroyed. Without a context the drawing
  // counts as unknown.
  if (const DeviceContext* context = FindDeviceContext(dc_)) {
    ContentDrawn(context->drawing);
  } else {
    ContentChanged();
  }
  DestroySurfaceDC(dc_);
  dc_ = nullptr;
  return DD_OK;
}

bool DirectDrawSurface::RectInside(const RECT& rect) const {
  // Right and bottom are exclusive and empty rectangles fail: on a 640 x 480 surface {0, 0, 640,
  // 480} passes and {0, 0, 641, 480} does not.
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom && rect.right <= width_ &&
         rect.bottom <= height_;
}

HRESULT DirectDrawSurface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  const RECT area = rect ? *rect : WholeRect();
  if (memory_.empty() || locked_ || dc_ || !RectInside(area)) return DDERR_INVALIDPARAMS;
  MakeCurrent();
  // Resets the whole description, so lpSurface can only be set afterwards.
  GetSurfaceDesc(desc);
  // With 16-bit pixels and a pitch of 1280, an area at left 10, top 2 starts at byte 2 * 1280 + 10
  // * 2 = 2580. Rows remain a full pitch apart, however narrow the area.
  desc->lpSurface = memory_.data() + static_cast<size_t>(area.top) * pitch_ + area.left * BytesPerPixel(format_);
  locked_ = true;
  return DD_OK;
}

HRESULT DirectDrawSurface::Unlock(RECT*) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  // Writes through the pointer leave no trace, so the whole content counts as changed, even after
  // a lock used just for reading.
  ContentChanged();
  return DD_OK;
}

HRESULT DirectDrawSurface::SetClipper(IDirectDrawClipper* clipper) {
  if (DriverCallFails("IDirectDrawSurface7::SetClipper")) return E_FAIL;
  DirectDrawClipper* ours = clipper ? dynamic_cast<DirectDrawClipper*>(clipper) : nullptr;
  if (clipper && !ours) return DDERR_INVALIDPARAMS;
  ShareReference(clipper_, ours);
  return DD_OK;
}

HRESULT DirectDrawSurface::AddAttachedSurface(IDirectDrawSurface7* surface) {
  if (DriverCallFails("IDirectDrawSurface7::AddAttachedSurface")) return E_FAIL;
  DirectDrawSurface* z = surface ? AsSurface(surface) : nullptr;
  // A surface takes one z-buffer; a second attachment fails, even of the same one.
  if (!z || z->kind_ != SurfaceKind::ZBuffer || kind_ == SurfaceKind::ZBuffer || attachedZ_) {
    return DDERR_INVALIDPARAMS;
  }
  // The z-buffer may be larger than the surface: 800 x 600 suits a 640 x 480 target, but not the
  // reverse.
  if (z->width_ < width_ || z->height_ < height_) return DDERR_INVALIDPARAMS;
  ShareReference(attachedZ_, z);
  return DD_OK;
}

HRESULT DirectDrawSurface::GetDDInterface(void** ddraw) {
  if (!ddraw) return DDERR_INVALIDPARAMS;
  // The caller receives a reference of its own and must release it.
  owner_->AddRef();
  *ddraw = static_cast<IDirectDraw7*>(owner_);
  return DD_OK;
}
