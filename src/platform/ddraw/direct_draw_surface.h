// The surface behind IDirectDrawSurface7: pixel memory (none for the
// primary, which hands its frames to the host), locks and device contexts,
// a source colour key, decoded copies of the content, the drawing log and
// the drawing it defers. The Direct3D part reaches surface memory through
// it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/ddraw/deferred_drawing.h"
#include "platform/ddraw/keyed_runs_cache.h"
#include "platform/ddraw/primary_present.h"
#include "platform/ddraw/texel_cache.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/pixels/argb_image.h"
#include "platform/pixels/drawing_log.h"
#include "platform/pixels/pixel_buffer.h"
#include "platform/raster/pending_depth.h"

class DirectDraw;
class DirectDrawClipper;

// Zeroed memory from calloc, which takes large blocks as fresh pages from
// the system: pages nothing has drawn on (a z-buffer kept as one value)
// cost no resident memory. Elements made without a value keep the zeros.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* memory = std::calloc(n, sizeof(T))) return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* memory, size_t) { std::free(memory); }
  template <class U>
  void construct(U*) {}
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const { return true; }
};

enum class SurfaceKind { Primary, BackBuffer, Offscreen, Texture, ZBuffer };

class DirectDrawSurface final : public RefCounted<IDirectDrawSurface7>, public DrawingRecorder {
 public:
  // format is the surface's own format (the display's for the primary).
  DirectDrawSurface(DirectDraw* owner, SurfaceKind kind, const DDSCAPS2& caps, int width, int height,
                    const DDPIXELFORMAT& format);
  ~DirectDrawSurface() override;
  DirectDrawSurface(const DirectDrawSurface&) = delete;
  DirectDrawSurface& operator=(const DirectDrawSurface&) = delete;

  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, void* fx) override;
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT IsLost() override;
  HRESULT Restore() override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT Unlock(RECT* rect) override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override;
  HRESULT GetDDInterface(void** ddraw) override;

  SurfaceKind Kind() const { return kind_; }
  bool Lost() const { return lost_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const DDPIXELFORMAT& Format() const { return format_; }
  // The pixel memory; empty (null pixels) for the primary surface. A
  // pending fill is written first.
  PixelBuffer Pixels();
  // What the memory holds in effect without it being written yet: a
  // cleared z-buffer and the flat quads drawn over it cost nothing until
  // its memory is needed. PixelsAsIs gives the memory without writing it,
  // for code that honours the pending depth itself.
  PendingDepth* Pending() const { return pendingDepth_.get(); }
  void SetPendingFill(uint32_t value) { pendingDepth_ = std::make_unique<PendingDepth>(value, PixelsAsIs()); }
  // After drawing: the pending depth given up once its memory holds it.
  void SettlePending() {
    if (pendingDepth_ && !pendingDepth_->Settle()) pendingDepth_.reset();
  }
  PixelBuffer PixelsAsIs();
  DirectDrawSurface* AttachedZBuffer() const { return attachedZ_; }
  // Texels decoded for sampling; rebuilt after any change of the content.
  const ArgbImage& Texels();
  // The runs of pixels that differ from the source colour key; rebuilt
  // after any change of the content or the key.
  const KeyedRuns& OpaqueRuns();
  // Called by whoever wrote into the memory, so that decoded copies go
  // stale; ContentDrawn also says what was drawn, for the drawing log.
  void ContentChanged() {
    ++version_;
    drawing_.unknown = true;
  }
  template <class... Fields>
  void ContentDrawn(const Fields&... fields) {
    ++version_;
    drawing_.Add(fields...);
  }
  void ContentDrawn(const DrawingLog& log) {
    ++version_;
    drawing_.Append(log);
  }
  // Names the surface and its content in other surfaces' drawing logs.
  uint64_t Id() const { return id_; }
  uint64_t Version() const { return version_; }
  uint32_t SourceKey() const { return colourKey_.dwColorSpaceLowValue; }
  void MarkLost() { lost_ = true; }
  // Every surface alive, for surface loss.
  static void MarkAllLost();
  // The pixel memory of every surface alive, for the video memory budget.
  static uint64_t LiveBytes();
  // Copies the area of from to (x, y) now, deferring nothing; the caller
  // has checked both rectangles.
  void CopyFrom(DirectDrawSurface& from, const RECT& area, int x, int y, bool keyed);
  // A fade over the whole surface: taken into the copies and text deferred
  // before it, when there are any; false, with nothing done, otherwise.
  bool DeferFade(const UniformFade& fade) { return deferred_.AddFade(fade); }
  // After a fade over the whole surface, drawn or deferred: the next
  // frame's drawing is deferred, so that its fade can be too.
  void FadedWhole();

  // Text from this surface's device context while its drawing is deferred.
  void Record(TextDrawing text) override;
  // Draws what was deferred.
  void Flush() override;

 private:
  HRESULT PresentFrom(const RECT* destRect, DirectDrawSurface& source, const RECT& sourceRect);
  HRESULT StretchFrom(const RECT& destRect, DirectDrawSurface& source, const RECT& sourceRect);
  bool RectInside(const RECT& rect) const;
  void WritePendingFill();
  // Makes the memory hold everything drawn: what this surface and those
  // reading it deferred, and a pending fill.
  void MakeCurrent();
  void DropDeferred();
  void DetachRecorder();
  FrameSource AsFrameSource(const RECT& area) const { return FrameSource{id_, presents_, area, version_}; }
  RECT WholeRect() const { return RECT{0, 0, width_, height_}; }

  DirectDraw* owner_;
  SurfaceKind kind_;
  DDSCAPS2 caps_;
  // The pixel memory.
  int width_;
  int height_;
  int pitch_;
  DDPIXELFORMAT format_;
  std::vector<uint8_t, ZeroedAllocator<uint8_t>> memory_;
  std::unique_ptr<PendingDepth> pendingDepth_;
  bool lost_ = false;
  // Locks, device contexts and attachments.
  bool locked_ = false;
  HDC dc_ = nullptr;
  DirectDrawClipper* clipper_ = nullptr;
  DirectDrawSurface* attachedZ_ = nullptr;
  // The colour key.
  bool hasColourKey_ = false;
  DDCOLORKEY colourKey_{};
  // The content, what drew it since this surface was last presented, and
  // how often it was.
  uint64_t id_;
  uint64_t version_ = 0;
  DrawingLog drawing_;
  uint64_t presents_ = 0;
  TexelCache texels_;
  KeyedRunsCache keyedRuns_;
  DeferredDrawing deferred_;
  bool fadedWhole_ = false;  // since the last present
  PrimaryPresent present_;   // the primary's
};

// Our own surface behind an interface pointer, or null for a foreign one.
DirectDrawSurface* AsSurface(IDirectDrawSurface7* surface);
