#include "platform/hosts/box_window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "platform/gdi/font_renderer.h"
#include "platform/text/cp949.h"

namespace {

// The game's own face, as the message window asks for it.
constexpr const char* kFace = "GULIMCHE";
constexpr int kFontHeight = 16;
constexpr int kNormalWeight = 400;

constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0x8C8C8C;
constexpr uint32_t kFocusFace = 0xD8E6F8;
constexpr uint32_t kFocusEdge = 0x2A64C8;

int IndexOf(const BoxLayout& layout, int answer) {
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    if (layout.buttons[i].answer == answer) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::unique_ptr<BoxWindow> BoxWindow::Open(const BoxRequest& request, std::string* error) {
  FontRenderer* font = FindFontRenderer(kFace, kFontHeight, kNormalWeight);
  if (!font) {
    *error = "no font to draw the box's text with";
    return nullptr;
  }
  BoxLayout layout = LayOutBox(*font, request.textCp949, request.type);
  int x = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  int y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  if (request.hasOwner) {
    x = request.owner.x + (request.owner.width - layout.width) / 2;
    y = request.owner.y + (request.owner.height - layout.height) / 2;
  }
  const std::string title = Cp949ToUtf8(request.captionCp949);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, layout.width, layout.height, SDL_WINDOW_HIDDEN);
  if (!window) {
    *error = std::string("cannot open the box's window: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<BoxWindow> box(new BoxWindow(*font, std::move(layout), window));
  box->Draw();
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  box->Present();
  return box;
}

BoxWindow::BoxWindow(FontRenderer& font, BoxLayout layout, SDL_Window* window)
    : font_(font), layout_(std::move(layout)), window_(window), focused_(layout_.defaultButton) {}

BoxWindow::~BoxWindow() { SDL_DestroyWindow(window_); }

uint32_t BoxWindow::WindowId() const { return SDL_GetWindowID(window_); }

int BoxWindow::Run() {
  SDL_Event event;
  int answer = layout_.buttons[layout_.cancelButton].answer;
  while (SDL_WaitEvent(&event)) {
    if (Take(event, &answer)) return answer;
  }
  return answer;
}

bool BoxWindow::Take(const SDL_Event& event, int* answer) {
  const uint32_t id = WindowId();
  switch (event.type) {
    case SDL_QUIT:
      *answer = layout_.buttons[layout_.cancelButton].answer;
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id) return false;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        *answer = layout_.buttons[layout_.cancelButton].answer;
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_SHOWN) SDL_SetWindowInputFocus(window_);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Present();
      }
      return false;
    case SDL_KEYDOWN:
      return event.key.windowID == id && OnKey(event.key.keysym.sym, answer);
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT) return false;
      for (const BoxButton& button : layout_.buttons) {
        if (!button.rect.Contains(event.button.x, event.button.y)) continue;
        *answer = button.answer;
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool BoxWindow::OnKey(int key, int* answer) {
  const int count = static_cast<int>(layout_.buttons.size());
  const int byLetter = key == SDLK_y ? IndexOf(layout_, IDYES) : key == SDLK_n ? IndexOf(layout_, IDNO) : -1;
  if (byLetter >= 0) {
    *answer = layout_.buttons[byLetter].answer;
    return true;
  }
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
    *answer = layout_.buttons[focused_].answer;
    return true;
  }
  if (key == SDLK_ESCAPE) {
    *answer = layout_.buttons[layout_.cancelButton].answer;
    return true;
  }
  const int step = key == SDLK_LEFT ? count - 1 : key == SDLK_RIGHT || key == SDLK_TAB ? 1 : 0;
  if (step == 0) return false;
  focused_ = (focused_ + step) % count;
  Draw();
  Present();
  return false;
}

void BoxWindow::FillRect(const BoxRect& rect, uint32_t colour) {
  for (int y = std::max(0, rect.y); y < std::min(layout_.height, rect.y + rect.height); ++y) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(y) * layout_.width;
    std::fill(row + std::max(0, rect.x), row + std::min(layout_.width, rect.x + rect.width), colour);
  }
}

void BoxWindow::Frame(const BoxRect& r, int thickness, uint32_t colour) {
  FillRect(BoxRect{r.x, r.y, r.width, thickness}, colour);
  FillRect(BoxRect{r.x, r.y + r.height - thickness, r.width, thickness}, colour);
  FillRect(BoxRect{r.x, r.y, thickness, r.height}, colour);
  FillRect(BoxRect{r.x + r.width - thickness, r.y, thickness, r.height}, colour);
}

void BoxWindow::DrawText(int x, int y, const std::string& textCp949, uint32_t colour) {
  const std::string_view text = textCp949;
  for (size_t pos = 0, bytes; (bytes = Cp949DrawnLength(text, pos)) > 0; pos += bytes) {
    const Glyph& glyph = font_.GlyphFor(text.substr(pos, bytes));
    for (const InkRun& run : glyph.runs) {
      FillRect(BoxRect{x + glyph.left + run.left, y + glyph.top + run.row, run.length, 1}, colour);
    }
    x += font_.CellWidth(bytes);
  }
}

void BoxWindow::Draw() {
  pixels_.assign(static_cast<size_t>(layout_.width) * layout_.height, kBackground);
  const BoxRect& area = layout_.textArea;
  for (size_t i = 0; i < layout_.lines.size(); ++i) {
    DrawText(area.x, area.y + static_cast<int>(i) * layout_.lineHeight, layout_.lines[i], kInk);
  }
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    const BoxButton& button = layout_.buttons[i];
    const bool focused = static_cast<int>(i) == focused_;
    FillRect(button.rect, focused ? kFocusFace : kButtonFace);
    Frame(button.rect, focused ? 2 : 1, focused ? kFocusEdge : kButtonEdge);
    const int labelX = button.rect.x + (button.rect.width - BoxTextWidth(font_, button.labelCp949)) / 2;
    const int labelY = button.rect.y + (button.rect.height - font_.CellHeight()) / 2;
    DrawText(labelX, labelY, button.labelCp949, kInk);
  }
}

void BoxWindow::Present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), layout_.width, layout_.height, 32,
                                                          layout_.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!image) return;
  SDL_BlitSurface(image, nullptr, surface, nullptr);
  SDL_FreeSurface(image);
  SDL_UpdateWindowSurface(window_);
}
