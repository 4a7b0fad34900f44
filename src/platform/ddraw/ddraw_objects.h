// The objects behind the DirectDraw interfaces. Only the stand-in's own
// files include this: the Direct3D part reaches surface memory through it.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/pixels/argb_image.h"
#include "platform/pixels/drawing_log.h"
#include "platform/pixels/pixel_buffer.h"

class DirectDraw;

inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr int kMaxTextureSide = 4096;
inline constexpr uint64_t kMaxSurfaceBytes = uint64_t{256} << 20;

enum class SurfaceKind { Primary, BackBuffer, Offscreen, Texture, ZBuffer };

// A colour-keyed surface's rows as runs of pixels that differ from the key,
// so that keyed copies skip the transparent parts without looking at them.
struct OpaqueRun {
  int left;
  int right;  // exclusive
};

struct KeyedRuns {
  std::vector<OpaqueRun> runs;
  std::vector<uint32_t> rowStarts;  // row y's runs are runs[rowStarts[y]..rowStarts[y + 1])
};

class DirectDrawClipper final : public RefCounted<IDirectDrawClipper> {
 public:
  HRESULT SetHWnd(DWORD flags, HWND window) override;
  HWND BoundWindow() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// A surface whose last present repeated the frame before puts the next
// frame's copies and text off: when that frame is drawn exactly the same
// again, its memory already holds it and nothing needs doing; anything
// else that needs the memory draws what was put off first, in order.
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
  // A value the whole memory holds in effect without it being written yet:
  // a cleared or evenly written z-buffer costs nothing until its memory is
  // needed. PixelsAsIs gives the memory without writing it, for code that
  // honours PendingFill itself.
  const std::optional<uint32_t>& PendingFill() const { return pendingFill_; }
  void SetPendingFill(std::optional<uint32_t> value) { pendingFill_ = value; }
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
  void MarkLost() { lost_ = true; }
  // Every surface alive, for surface loss.
  static void MarkAllLost();

  // Text from this surface's device context while its drawing is put off.
  void Record(TextDrawing text) override;
  // Draws what was put off.
  void Flush() override;

 private:
  // Drawing put off; the copies hold a reference to their source.
  struct DeferredCopy {
    DirectDrawSurface* from;
    RECT area;
    int x;
    int y;
    bool keyed;
  };
  using DeferredOp = std::variant<DeferredCopy, TextDrawing>;

  HRESULT PresentFrom(const RECT* destRect, DirectDrawSurface& source, const RECT& sourceRect);
  HRESULT StretchFrom(const RECT& destRect, DirectDrawSurface& source, const RECT& sourceRect);
  bool RectInside(const RECT& rect) const;
  void WritePendingFill();
  // Makes the memory hold everything drawn: what this surface and those
  // reading it put off, and a pending fill.
  void MakeCurrent();
  void CopyFrom(DirectDrawSurface& from, const RECT& area, int x, int y, bool keyed);
  bool PutsOff() const { return deferring_ || !deferred_.empty(); }
  void PutOff(DeferredOp op);

  void DropDeferred();
  static void FlushReadersOf(const DirectDrawSurface* surface);
  bool RepeatsShownFrame(const DirectDrawSurface& source, const RECT& sourceRect) const;
  RECT WholeRect() const { return RECT{0, 0, width_, height_}; }

  DirectDraw* owner_;
  SurfaceKind kind_;
  DDSCAPS2 caps_;
  int width_;
  int height_;
  int pitch_;
  DDPIXELFORMAT format_;
  std::vector<uint8_t> memory_;
  bool lost_ = false;
  bool locked_ = false;
  bool hasColourKey_ = false;
  DDCOLORKEY colourKey_{};
  HDC dc_ = nullptr;
  DirectDrawClipper* clipper_ = nullptr;
  DirectDrawSurface* attachedZ_ = nullptr;
  uint64_t id_;
  uint64_t version_ = 0;
  DrawingLog drawing_;  // since this surface was last presented
  uint64_t presents_ = 0;
  uint64_t texelsVersion_ = ~uint64_t{0};
  ArgbImage texels_;
  uint64_t keyedRunsVersion_ = ~uint64_t{0};
  uint32_t keyedRunsKey_ = 0;
  KeyedRuns keyedRuns_;
  std::optional<uint32_t> pendingFill_;
  uint64_t frameSerial_ = 0;
  // The primary's: how the frame it holds was drawn, from which source and
  // area, after that source's how manieth present; and whether that frame
  // was the same as the one before it.
  DrawingLog shownDrawing_;
  uint64_t shownSource_ = 0;
  uint64_t shownSourcePresents_ = 0;
  RECT shownSourceRect_{0, 0, 0, 0};
  bool shownRepeat_ = false;
  bool deferring_ = false;
  std::vector<DeferredOp> deferred_;  // the primary's: changes whenever the frame it hands on does
  std::vector<uint32_t> frame_;  // the primary's conversion buffer for the host
};

class DirectDraw final : public RefCounted<IDirectDraw7> {
 public:
  DirectDraw();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
  HRESULT TestCooperativeLevel() override;

  const DDPIXELFORMAT& DisplayFormat() const { return displayFormat_; }

 private:
  DDPIXELFORMAT displayFormat_;
  HWND window_ = nullptr;
  DWORD cooperativeLevel_ = 0;
};

// The Direct3D object that DirectDraw's QueryInterface hands out.
IUnknown* NewDirect3D(DirectDraw* ddraw);

// Our own surface behind an interface pointer, or null for a foreign one.
DirectDrawSurface* AsSurface(IDirectDrawSurface7* surface);
