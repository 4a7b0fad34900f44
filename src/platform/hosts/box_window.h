// The real host's own modal message box: an SDL window of its own,
// centred over the game's window (or the display), raised and focused,
// its text and buttons drawn with the game's font. Left, Right and Tab
// move the focus, Return and Space press the focused button, Escape and
// the close button answer the cancel button, Y and N answer Yes and No;
// a click on a button presses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/box_layout.h"

struct SDL_Window;
union SDL_Event;
class FontRenderer;

// What a box shows, and over which window: the owner's place on the
// display, or none.
struct BoxRequest {
  UINT type = MB_OK;
  std::string captionCp949;
  std::string textCp949;
  bool hasOwner = false;
  BoxRect owner;
};

class BoxWindow {
 public:
  // Null, with why in error, when the window or the font cannot be had.
  static std::unique_ptr<BoxWindow> Open(const BoxRequest& request, std::string* error);
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;
  ~BoxWindow();

  // Waits for the answer: IDYES, IDNO or IDOK.
  int Run();
  // One event; true once it answered the box, with the answer in answer.
  bool Take(const SDL_Event& event, int* answer);

  uint32_t WindowId() const;
  const BoxLayout& Layout() const { return layout_; }
  int Focused() const { return focused_; }
  // The box as drawn, 0x00RRGGBB, Layout().width wide.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

 private:
  BoxWindow(FontRenderer& font, BoxLayout layout, SDL_Window* window);
  bool OnKey(int key, int* answer);
  void Draw();
  void Present();
  void FillRect(const BoxRect& rect, uint32_t colour);
  void Frame(const BoxRect& rect, int thickness, uint32_t colour);
  void DrawText(int x, int y, const std::string& textCp949, uint32_t colour);

  FontRenderer& font_;
  BoxLayout layout_;
  SDL_Window* window_;
  int focused_;
  std::vector<uint32_t> pixels_;
};
