// Drawing a surface defers until its memory is needed. A back buffer whose
// last present repeated the frame before defers the next frame's copies
// and text: when that frame is drawn exactly the same again, its memory
// already holds it and nothing needs doing; anything else that needs the
// memory draws what was deferred first, in order.
#pragma once

#include <variant>
#include <vector>

#include "platform/gdi/gdi_internal.h"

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
  // Stops deferring and draws what was deferred into the owner, in order.
  void Draw();
  // Stops deferring and forgets what was deferred: the memory already
  // shows it, or it no longer matters.
  void Drop();
  // Has every other surface that deferred a copy from surface draw, so
  // that surface may change.
  static void DrawReadersOf(const DirectDrawSurface& surface);

 private:
  using Op = std::variant<DeferredCopy, TextDrawing>;

  void Add(Op op);
  void Unlist();
  bool Reads(const DirectDrawSurface& surface) const;

  DirectDrawSurface& owner_;
  bool deferring_ = false;
  std::vector<Op> ops_;
};
