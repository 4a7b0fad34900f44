/*
 * Queues copies and text for an owner surface, then either draws them into it in order or discards
 * them. A process-wide list holds the queues that have something in them: the first op added puts
 * a queue on it, and drawing or dropping takes it off. Before a surface changes, that list is
 * searched for queues that still have to copy from it.
 */
#include "platform/ddraw/deferred_drawing.h"

#include <algorithm>

#include "platform/ddraw/direct_draw_surface.h"

namespace {

// The drawings holding ops. Never destroyed: surfaces held by static
// objects are released after every other static has gone.
std::vector<DeferredDrawing*>& Listed() {
  static auto* drawings = new std::vector<DeferredDrawing*>;
  return *drawings;
}

}  // namespace

void DeferredDrawing::AddCopy(DirectDrawSurface& from, const RECT& area, int x, int y, bool keyed) {
  from.AddRef();
  Add(DeferredCopy{&from, area, x, y, keyed});
}

void DeferredDrawing::AddText(TextDrawing text) { Add(std::move(text)); }

void DeferredDrawing::Add(Op op) {
  // Tested before the push, so a queue is listed once however many ops follow.
  if (ops_.empty()) Listed().push_back(this);
  ops_.push_back(std::move(op));
}

void DeferredDrawing::Unlist() {
  auto& listed = Listed();
  // The queue must be listed, since erasing the end iterator is undefined; callers check that ops_
  // is not empty first.
  listed.erase(std::find(listed.begin(), listed.end(), this));
}

void DeferredDrawing::Draw() {
  deferring_ = false;
  if (ops_.empty()) return;
  Unlist();
  // The ops are moved out first, so code called while drawing finds this queue empty and no longer
  // deferring.
  auto ops = std::move(ops_);
  ops_.clear();
  for (auto& op : ops) {
    if (auto* copy = std::get_if<DeferredCopy>(&op)) {
      owner_.CopyFrom(*copy->from, copy->area, copy->x, copy->y, copy->keyed);
      copy->from->Release();
    } else {
      DrawTextDrawing(owner_.PixelsAsIs(), std::get<TextDrawing>(op));
    }
  }
}

void DeferredDrawing::Drop() {
  deferring_ = false;
  if (ops_.empty()) return;
  Unlist();
  for (auto& op : ops_) {
    if (auto* copy = std::get_if<DeferredCopy>(&op)) copy->from->Release();
  }
  ops_.clear();
}

bool DeferredDrawing::Reads(const DirectDrawSurface& surface) const {
  return std::any_of(ops_.begin(), ops_.end(), [&](const Op& op) {
    const auto* copy = std::get_if<DeferredCopy>(&op);
    return copy && copy->from == &surface;
  });
}

void DeferredDrawing::DrawReadersOf(const DirectDrawSurface& surface) {
  // Drawing changes the list: look again after each.
  for (bool drew = true; drew;) {
    drew = false;
    for (DeferredDrawing* reader : Listed()) {
      if (&reader->owner_ == &surface || !reader->Reads(surface)) continue;
      reader->owner_.Flush();
      drew = true;
      break;
    }
  }
}
