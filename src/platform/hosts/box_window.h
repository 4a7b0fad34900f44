// The real host's own modal message box: a second SDL window of the
// game's process, centred over the game's window (or the display), raised
// and focused, its icon, text and buttons drawn with the game's font.
// Left, Right, Up, Down and Tab move the focus, Return and Space press the
// focused button, Escape and the close button answer the cancel button, Y
// and N answer Yes and No; a button pressed and released under the mouse
// answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/box_layout.h"

struct SDL_Window;
union SDL_Event;
class FontRenderer;

// What a box shows, and over which window: the game's, or none.
struct BoxRequest {
  UINT type = MB_OK;
  std::string captionCp949;
  std::string textCp949;
  SDL_Window* owner = nullptr;
};

class BoxWindow {
 public:
  // Null, with why in error, when the window, its surface or the font
  // cannot be had.
  static std::unique_ptr<BoxWindow> Open(const BoxRequest& request, std::string* error);
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;
  ~BoxWindow();

  // Waits for the answer, IDYES, IDNO or IDOK; a stop signal ends the
  // wait with the cancel answer. Meanwhile every key is the box's, the
  // other windows' clicks and close buttons are dropped, as a modal box's
  // owner takes none; their other events wait for the game, and the owner
  // is repainted when it needs it.
  int Run(const std::function<void()>& repaintOwner = {});
  // One event of the box's window, a key or the quit event; true once it
  // answered the box, with the answer in answer.
  bool Take(const SDL_Event& event, int* answer);

  uint32_t WindowId() const;
  const BoxLayout& Layout() const { return layout_; }
  int Focused() const { return focused_; }
  // The box as drawn, 0x00RRGGBB, Layout().width wide.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

 private:
  BoxWindow(FontRenderer& font, BoxLayout layout, SDL_Window* window, SDL_Window* owner);
  void KeepForTheGame(const SDL_Event& event, const std::function<void()>& repaintOwner,
                      std::vector<SDL_Event>& kept) const;
  int CancelAnswer() const;
  int ButtonAt(int x, int y) const;
  bool OnKey(int key, bool backwards, int* answer);
  void Draw();
  bool Present();
  void FillRect(const BoxRect& rect, uint32_t colour);
  void Frame(const BoxRect& rect, int thickness, uint32_t colour);
  void DrawText(int x, int y, const std::string& textCp949, uint32_t colour);
  void DrawIcon();

  FontRenderer& font_;
  BoxLayout layout_;
  SDL_Window* window_;
  SDL_Window* owner_;
  int focused_;
  int pressed_ = -1;  // the button the left mouse button went down on
  std::vector<uint32_t> pixels_;
};
