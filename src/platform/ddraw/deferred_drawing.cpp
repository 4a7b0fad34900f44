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

// The text's colour as the fade leaves it; fades only come over plain
// 32-bit targets, whose values a colour gives back exactly.
COLORREF FadedColour(const DDPIXELFORMAT& format, COLORREF colour, const UniformFade& fade) {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  UnpackRgb(format, fade.Pixel(PackRgb(format, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)), &r, &g,
            &b);
  return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

}  // namespace

std::vector<DeferredDrawing::Op>::iterator DeferredDrawing::FindFade(std::vector<Op>& ops) {
  return std::find_if(ops.begin(), ops.end(), [](const Op& op) { return std::holds_alternative<UniformFade>(op); });
}

void DeferredDrawing::AddCopy(DirectDrawSurface& from, const RECT& area, int x, int y, bool keyed) {
  from.AddRef();
  Add(DeferredCopy{&from, area, x, y, keyed});
}

void DeferredDrawing::AddText(TextDrawing text) { Add(std::move(text)); }

bool DeferredDrawing::AddFade(const UniformFade& fade) {
  // A fade held already: what it fades is drawn now, what came after it
  // stays deferred.
  if (auto held = FindFade(ops_); held != ops_.end()) {
    const bool deferring = deferring_;
    std::vector<Op> rest(std::make_move_iterator(held + 1), std::make_move_iterator(ops_.end()));
    ops_.erase(held + 1, ops_.end());
    Draw();
    deferring_ = deferring;
    for (Op& op : rest) Add(std::move(op));
  }
  if (ops_.empty()) return false;
  fadedDrawing_ = std::move(drawing_);
  drawing_.Clear();
  Add(fade);
  return true;
}

void DeferredDrawing::Add(Op op) {
  // Frames drawn but never shown would hold their drawing without end.
  if (ops_.size() >= kMostOps) {
    const bool deferring = deferring_;
    Draw();
    deferring_ = deferring;
  }
  if (const auto* copy = std::get_if<DeferredCopy>(&op)) {
    const DirectDrawSurface& from = *copy->from;
    drawing_.Add('B', from.Id(), from.Version(), copy->area, copy->x, copy->y, copy->keyed,
                 copy->keyed ? from.SourceKey() : 0u);
  } else if (const auto* text = std::get_if<TextDrawing>(&op)) {
    drawing_.Add('T', text->inRect, text->x, text->y, text->rect, text->format, text->colour, text->font);
    drawing_.AddText(text->text);
  }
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
  auto ops = std::move(ops_);
  ops_.clear();
  drawing_.Clear();
  auto op = ops.begin();
  if (const auto fadeAt = FindFade(ops); fadeAt != ops.end()) {
    DrawFaded(op, fadeAt, std::get<UniformFade>(*fadeAt), fadedDrawing_);
    op = fadeAt + 1;
  } else {
    // Not fading: the frame kept under the last fade is done with.
    kept_.Forget();
    lastFaded_.Clear();
  }
  for (; op != ops.end(); ++op) DrawOp(*op, nullptr);
}

// Copies, then text, each writing whole pixels: the copies are drawn a
// band of rows at a time and each band faded while it is at hand; text
// over them is written in the colour the fade gives it. Anything else is
// drawn, then faded. Drawn the same as under the fade before, over an
// opaque copy first, the frame is kept for the next time, and faded from
// there when it is the same again.
void DeferredDrawing::DrawFaded(std::vector<Op>::iterator begin, std::vector<Op>::iterator end, const UniformFade& fade,
                                const DrawingLog& drawing) {
  // Whatever copies the owner reads it before the fade's passes change it.
  DrawReadersOf(owner_);
  const PixelBuffer pixels = owner_.PixelsAsIs();
  auto fadeRows = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) fade.Row(reinterpret_cast<uint32_t*>(PixelAt(pixels, 0, y)), pixels.width);
  };
  auto release = [&] {
    for (auto op = begin; op != end; ++op) {
      if (auto* copy = std::get_if<DeferredCopy>(&*op)) copy->from->Release();
    }
  };
  // Kept only under a picture copied first, which leaves few stretches of
  // each row for the surface to give: text alone is cheaper drawn again.
  const auto* first = std::get_if<DeferredCopy>(&*begin);
  const bool again = drawing.bytes == lastFaded_.bytes && first && !first->keyed;
  lastFaded_ = drawing;
  if (again && kept_.Kept()) {
    kept_.FadeOnto(pixels, fade);
    return release();
  }
  if (again) {
    kept_.Keep(pixels, [&] { DrawAsTheyAre(begin, end); });
    fadeRows(0, pixels.height);
    return release();
  }
  kept_.Forget();
  auto isText = [](const Op& op) { return std::holds_alternative<TextDrawing>(op); };
  const auto firstText = std::find_if(begin, end, isText);
  if (!std::all_of(firstText, end, isText)) {
    for (auto op = begin; op != end; ++op) DrawOp(*op, nullptr);
    return fadeRows(0, pixels.height);
  }
  for (int top = 0; top < pixels.height; top += kBandRows) {
    const int bottom = std::min(pixels.height, top + kBandRows);
    for (auto op = begin; op != firstText; ++op) DrawCopyRows(std::get<DeferredCopy>(*op), top, bottom);
    fadeRows(top, bottom);
  }
  for (auto op = begin; op != firstText; ++op) std::get<DeferredCopy>(*op).from->Release();
  for (auto op = firstText; op != end; ++op) DrawOp(*op, &fade);
}

void DeferredDrawing::DrawAsTheyAre(std::vector<Op>::iterator begin, std::vector<Op>::iterator end) {
  for (auto op = begin; op != end; ++op) {
    if (const auto* copy = std::get_if<DeferredCopy>(&*op)) {
      owner_.CopyFrom(*copy->from, copy->area, copy->x, copy->y, copy->keyed);
    } else if (const auto* text = std::get_if<TextDrawing>(&*op)) {
      DrawTextDrawing(owner_.PixelsAsIs(), *text);
    }
  }
}

void DeferredDrawing::DrawCopyRows(const DeferredCopy& copy, int top, int bottom) {
  const int first = std::max(top, copy.y);
  const int last = std::min<int>(bottom, copy.y + copy.area.bottom - copy.area.top);
  if (first >= last) return;
  const RECT rows{copy.area.left, copy.area.top + first - copy.y, copy.area.right, copy.area.top + last - copy.y};
  owner_.CopyFrom(*copy.from, rows, copy.x, first, copy.keyed);
}

void DeferredDrawing::DrawOp(Op& op, const UniformFade* fade) {
  if (auto* copy = std::get_if<DeferredCopy>(&op)) {
    owner_.CopyFrom(*copy->from, copy->area, copy->x, copy->y, copy->keyed);
    copy->from->Release();
  } else if (auto* text = std::get_if<TextDrawing>(&op)) {
    if (fade) text->colour = FadedColour(owner_.Format(), text->colour, *fade);
    DrawTextDrawing(owner_.PixelsAsIs(), *text);
  }
}

void DeferredDrawing::Drop() {
  deferring_ = false;
  drawing_.Clear();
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
