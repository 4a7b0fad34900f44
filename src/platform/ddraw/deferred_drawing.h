// Drawing a surface defers until its memory is needed. A back buffer whose
// last present repeated the frame before defers the next frame's copies
// and text: when that frame is drawn exactly the same again, its memory
// already holds it and nothing needs doing; anything else that needs the
// memory draws what was deferred first, in order. So does one that a fade
// over the whole of it ended: the next fade over copies and text then
// writes each of them faded instead of fading the frame after them; and
// when the drawing under the fade repeats, the frame it made is kept and
// only faded again.
#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "platform/ddraw/kept_frame.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/pixels/drawing_log.h"
#include "platform/raster/uniform_fade.h"

class DirectDrawSurface;

// A copy deferred; it holds a reference to its source until drawn or
// dropped.
struct DeferredCopy {
  DirectDrawSurface* from;
  RECT area;
  int x;
  int y;
  bool keyed;
};

class DeferredDrawing {
 public:
  // owner is the surface the drawing is for.
  explicit DeferredDrawing(DirectDrawSurface& owner) : owner_(owner) {}
  ~DeferredDrawing() { Drop(); }
  DeferredDrawing(const DeferredDrawing&) = delete;
  DeferredDrawing& operator=(const DeferredDrawing&) = delete;

  // Whether new drawing is deferred.
  bool Deferring() const { return deferring_; }
  void SetDeferring(bool deferring) { deferring_ = deferring; }
  // Deferring, or holding drawing deferred before: either way new drawing
  // waits its turn.
  bool Active() const { return deferring_ || !ops_.empty(); }
  void AddCopy(DirectDrawSurface& from, const RECT& area, int x, int y, bool keyed);
  void AddText(TextDrawing text);
  // A fade over the whole owner after what was deferred so far, when
  // something was and no fade is held yet; false, with nothing taken,
  // otherwise.
  bool AddFade(const UniformFade& fade);
  // Stops deferring and draws what was deferred into the owner, in order.
  void Draw();
  // Stops deferring and forgets what was deferred: the memory already
  // shows it, or it no longer matters.
  void Drop();
  // Has every other surface that deferred a copy from surface draw, so
  // that surface may change.
  static void DrawReadersOf(const DirectDrawSurface& surface);

 private:
  using Op = std::variant<DeferredCopy, TextDrawing, UniformFade>;

  static std::vector<Op>::iterator FindFade(std::vector<Op>& ops);
  void Add(Op op);
  // Draws an op, text in the colour fade gives it when there is one.
  void DrawOp(Op& op, const UniformFade* fade);
  // Draws the ops from begin to end, then the fade over the whole owner;
  // drawing says what the ops draw.
  void DrawFaded(std::vector<Op>::iterator begin, std::vector<Op>::iterator end, const UniformFade& fade,
                 const DrawingLog& drawing);
  // Draws the ops from begin to end as they are, keeping their references.
  void DrawAsTheyAre(std::vector<Op>::iterator begin, std::vector<Op>::iterator end);
  // The rows top..bottom-1 of the owner that the copy writes.
  void DrawCopyRows(const DeferredCopy& copy, int top, int bottom);

  // Rows drawn and faded together: a band of a 640-pixel frame stays in
  // the processor's second-level cache between the two.
  static constexpr int kBandRows = 32;
  // Ops held at most: more are drawn first.
  static constexpr size_t kMostOps = 1024;
  void Unlist();
  bool Reads(const DirectDrawSurface& surface) const;

  DirectDrawSurface& owner_;
  bool deferring_ = false;
  std::vector<Op> ops_;
  // What the ops held draw, from the last fade's on; what those before the
  // fade held draw; and what the last fade drawn faded.
  DrawingLog drawing_;
  DrawingLog fadedDrawing_;
  DrawingLog lastFaded_;
  KeptFrame kept_;
};
