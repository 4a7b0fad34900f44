/*
 * Draws a message box into a pixel buffer of its own, shows it in an SDL window and runs a small
 * event loop until a button is chosen. Open lays the box out, draws it while the window is hidden,
 * then shows and presents it. Run passes events to Take, which turns keys, gamepad buttons and
 * clicks into an answer, and sets aside those the game should still get. Draw only changes the
 * buffer and Present only copies it to the window, so a change of focus needs both, in that order.
 */
#include "platform/hosts/box_window.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "platform/gdi/font_renderer.h"
#include "platform/hosts/sdl_error.h"
#include "platform/hosts/stop_signals.h"
#include "platform/text/cp949.h"

namespace {

// The game's own face, as the message window asks for it; the icon's
// mark in its bold.
constexpr const char* kFace = "GULIMCHE";
// Positive, so these are cell heights: a one-byte character is 8 pixels wide at 16, a two-byte one
// 16.
constexpr int kFontHeight = 16;
constexpr int kMarkHeight = 24;
constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;

// Colours are 0x00RRGGBB, the layout Present declares to SDL.
constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0x8C8C8C;
constexpr uint32_t kFocusFace = 0xD8E6F8;
constexpr uint32_t kFocusEdge = 0x2A64C8;
constexpr uint32_t kMarkInk = 0xFFFFFF;

// How often the box looks for events and a stop signal. It polls: a
// signal wakes no wait on the display, and SDL's wait asks another
// connection to wake it with an event sent to the window, which the X
// server may get after the box's window is gone, an error that ends the
// program.
constexpr uint32_t kPollMs = 10;

struct IconLook {
  uint32_t face;
  const char* mark;
};

IconLook LookOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kError:
      return {0xC42B1C, "X"};
    case BoxIcon::kQuestion:
      return {0x2A64C8, "?"};
    case BoxIcon::kInformation:
      break;
  }
  return {0x2A64C8, "i"};
}

// Gives -1 when the box has no such button, which is why Y and N do nothing in a box with only OK.
int IndexOf(const BoxLayout& layout, int answer) {
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    if (layout.buttons[i].answer == answer) return static_cast<int>(i);
  }
  return -1;
}

// The window an event happened in; 0 for events of no window.
uint32_t WindowOf(const SDL_Event& event) {
  // SDL gives no window the id 0, so events of no window, such as SDL_QUIT and gamepad buttons,
  // never match the box's id.
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTEDITING:
      return event.edit.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    default:
      return 0;
  }
}

bool IsInput(const SDL_Event& event) {
  // Relies on SDL numbering its event types in groups: keyboard, text and mouse types lie in one
  // range, a controller's axis and buttons in another. A controller being plugged in or removed
  // falls outside both and is kept for the game.
  const bool pad = event.type >= SDL_CONTROLLERAXISMOTION && event.type <= SDL_CONTROLLERBUTTONUP;
  return pad || (event.type >= SDL_KEYDOWN && event.type <= SDL_MOUSEWHEEL);
}

// A gamepad's button as the key it stands for in the box: the D-pad moves
// the focus, A answers with the focused button, B as Escape.
SDL_Keycode PadKey(Uint8 button) {
  // Other buttons become SDLK_UNKNOWN, which OnKey ignores.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B:
      return SDLK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return SDLK_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return SDLK_DOWN;
    default:
      return SDLK_UNKNOWN;
  }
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
  if (request.owner) {
    int ownerX = 0;
    int ownerY = 0;
    int ownerWidth = 0;
    int ownerHeight = 0;
    SDL_GetWindowPosition(request.owner, &ownerX, &ownerY);
    SDL_GetWindowSize(request.owner, &ownerWidth, &ownerHeight);
    // Centres the box on its owner: an owner at 100 and 800 wide puts a 276-wide box at 100 + 262
    // = 362. A box larger than its owner sticks out on both sides.
    x = ownerX + (ownerWidth - layout.width) / 2;
    y = ownerY + (ownerHeight - layout.height) / 2;
  }
  const std::string title = Cp949ToUtf8(request.captionCp949);
  // Clears any earlier error, so that the reason reported below belongs to this call.
  SDL_ClearError();
  // Created hidden so that nothing is seen before the picture is ready.
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, layout.width, layout.height, SDL_WINDOW_HIDDEN);
  if (!window) {
    *error = "the display refused the box's window: " + SdlErrorOr("SDL gave no reason");
    return nullptr;
  }
  // Where the display knows of it, the box stays above the game's window.
  if (request.owner) SDL_SetWindowModalFor(window, request.owner);
  // From here the BoxWindow owns the SDL window, and a failure further down destroys it with the
  // object.
  std::unique_ptr<BoxWindow> box(new BoxWindow(*font, std::move(layout), window, request.owner));
  box->Draw();
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  // The first Present is also the test of whether the window can be drawn into at all.
  if (!box->Present()) {
    *error = "cannot draw into the box's window: " + NoSurfaceReason();
    return nullptr;
  }
  return box;
}

// focused_ reads the member layout_, because the parameter has been moved from; layout_ therefore
// has to be declared before it.
BoxWindow::BoxWindow(FontRenderer& font, BoxLayout layout, SDL_Window* window, SDL_Window* owner)
    : font_(font), layout_(std::move(layout)), window_(window), owner_(owner), focused_(layout_.defaultButton) {}

BoxWindow::~BoxWindow() { SDL_DestroyWindow(window_); }

uint32_t BoxWindow::WindowId() const { return SDL_GetWindowID(window_); }

// LayOutBox sets cancelButton to No in a Yes/No box and leaves it at 0, the only button,
// otherwise.
int BoxWindow::CancelAnswer() const { return layout_.buttons[layout_.cancelButton].answer; }

int BoxWindow::Run(const std::function<void()>& repaintOwner) {
  // Events for the game wait here until the loop ends; pushed back at once, they would be polled
  // again straight away.
  std::vector<SDL_Event> kept;
  // This stands as the answer when a stop signal ends the loop.
  int answer = CancelAnswer();
  SDL_Event event;
  while (StopSignal() == 0) {
    if (!SDL_PollEvent(&event)) {
      SDL_Delay(kPollMs);
      continue;
    }
    // Such an event still goes on to Take, which accepts keys, gamepad buttons and SDL_QUIT
    // whatever their window. A quit is thus both kept for the game and answered here.
    if (WindowOf(event) != WindowId()) KeepForTheGame(event, repaintOwner, kept);
    if (Take(event, &answer)) break;
  }
  // Pushed back in the order they came, before anything newer is taken.
  for (SDL_Event& waiting : kept) SDL_PushEvent(&waiting);
  return answer;
}

void BoxWindow::KeepForTheGame(const SDL_Event& event, const std::function<void()>& repaintOwner,
                               std::vector<SDL_Event>& kept) const {
  // Input made while the box is up is dropped, so that it does not act in the game afterwards.
  if (IsInput(event)) return;
  if (event.type == SDL_WINDOWEVENT) {
    const uint8_t what = event.window.event;
    // Closing another window is ignored while the box waits for its answer.
    if (what == SDL_WINDOWEVENT_CLOSE) return;
    const bool ownerShows = owner_ && event.window.windowID == SDL_GetWindowID(owner_) &&
                            (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED);
    // Repaints the owner at once, since the game's own loop does not run meanwhile; the event is
    // kept as well.
    if (ownerShows && repaintOwner) repaintOwner();
  }
  kept.push_back(event);
}

// Returns true once answer is set and the box is done, false to go on.
bool BoxWindow::Take(const SDL_Event& event, int* answer) {
  if (event.type == SDL_QUIT) {  // a stop signal, which ends the game too
    *answer = CancelAnswer();
    return true;
  }
  // The keyboard is the box's while it shows, whichever window the window
  // library still takes to have it while the focus moves. A key held since
  // before the box answers nothing.
  if (event.type == SDL_KEYDOWN) {
    return !event.key.repeat && OnKey(event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0, answer);
  }
  if (event.type == SDL_CONTROLLERBUTTONDOWN) return OnKey(PadKey(event.cbutton.button), false, answer);
  // Past this point only the box's own window and mouse events count.
  if (WindowOf(event) != WindowId()) return false;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        *answer = CancelAnswer();
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_SHOWN) SDL_SetWindowInputFocus(window_);
      // The picture has not changed, so the stored pixels are presented again without a new Draw.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Present();
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
      // Remembers the button under the press, or -1 for none; the answer waits for the release.
      if (event.button.button == SDL_BUTTON_LEFT) pressed_ = ButtonAt(event.button.x, event.button.y);
      return false;
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      const int released = ButtonAt(event.button.x, event.button.y);
      // A click needs press and release on the same button, so sliding off one cancels it. The
      // check for released >= 0 matters because both are -1 when neither hit a button.
      const bool clicked = released >= 0 && released == pressed_;
      pressed_ = -1;
      if (clicked) *answer = layout_.buttons[released].answer;
      return clicked;
    }
    default:
      return false;
  }
}

int BoxWindow::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    if (layout_.buttons[i].rect.Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

// Letters, Enter, Space and Escape answer at once; arrows and Tab only move the focus and return
// false.
bool BoxWindow::OnKey(int key, bool backwards, int* answer) {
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
    *answer = CancelAnswer();
    return true;
  }
  const bool back = key == SDLK_LEFT || key == SDLK_UP || (key == SDLK_TAB && backwards);
  const bool forward = key == SDLK_RIGHT || key == SDLK_DOWN || (key == SDLK_TAB && !backwards);
  if (!back && !forward) return false;
  // Adding count - 1 steps back without a negative remainder: with two buttons, back from 0 gives
  // (0 + 1) % 2 = 1. A single button keeps the focus.
  focused_ = (focused_ + (back ? count - 1 : 1)) % count;
  Draw();
  Present();
  return false;
}

void BoxWindow::FillRect(const BoxRect& rect, uint32_t colour) {
  for (int y = std::max(0, rect.y); y < std::min(layout_.height, rect.y + rect.height); ++y) {
    // Rows are layout_.width pixels long with the top one first; Draw has to size pixels_ before
    // anything is filled.
    uint32_t* row = pixels_.data() + static_cast<size_t>(y) * layout_.width;
    std::fill(row + std::max(0, rect.x), row + std::min(layout_.width, rect.x + rect.width), colour);
  }
}

// The edge lies inside the rectangle, so a thicker one covers more of the face and does not grow
// outwards.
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
    // Moves on by the cell, not by the ink, so the drawn width agrees with BoxTextWidth and with
    // the wrapping.
    x += font_.CellWidth(bytes);
  }
}

// A disc of the icon's colour with its mark in the middle.
void BoxWindow::DrawIcon() {
  const IconLook look = LookOf(layout_.icon);
  const BoxRect& area = layout_.iconArea;
  // Working in half pixels puts the centre exactly between pixels. For a width of 32, dx takes odd
  // values from -31 to 31 and the limit is 1024: a corner gives 961 + 961 = 1922 and is left out,
  // while the middle of an edge gives 961 + 1 = 962 and is filled.
  const int radius2 = area.width * area.width;  // in half pixels, squared
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const int dx = 2 * x + 1 - area.width;
      const int dy = 2 * y + 1 - area.height;
      if (dx * dx + dy * dy <= radius2) FillRect(BoxRect{area.x + x, area.y + y, 1, 1}, look.face);
    }
  }
  FontRenderer* markFont = FindFontRenderer(kFace, kMarkHeight, kBoldWeight);
  // Without a font for the mark the icon stays a plain disc.
  if (!markFont) return;
  const Glyph& glyph = markFont->GlyphFor(look.mark);
  if (glyph.runs.empty()) return;
  // Finds the box around the ink itself, as a glyph need not sit in the middle of its cell. Right
  // and bottom are one past the last pixel.
  int left = INT_MAX;
  int right = INT_MIN;
  int top = INT_MAX;
  int bottom = INT_MIN;
  for (const InkRun& run : glyph.runs) {
    left = std::min(left, run.left);
    right = std::max(right, run.left + run.length);
    top = std::min(top, run.row);
    bottom = std::max(bottom, run.row + 1);
  }
  // Subtracting left moves the ink, not the glyph's origin, to the middle. In an area at 16 that
  // is 32 wide, ink from 2 to 10 gives x = 16 + 12 - 2 = 26, so it covers 28 to 35.
  const int x = area.x + (area.width - (right - left)) / 2 - left;
  const int y = area.y + (area.height - (bottom - top)) / 2 - top;
  for (const InkRun& run : glyph.runs) FillRect(BoxRect{x + run.left, y + run.row, run.length, 1}, kMarkInk);
}

void BoxWindow::Draw() {
  // Each Draw starts again from a full background, so no trace of the former focus remains.
  pixels_.assign(static_cast<size_t>(layout_.width) * layout_.height, kBackground);
  DrawIcon();
  const BoxRect& area = layout_.textArea;
  for (size_t i = 0; i < layout_.lines.size(); ++i) {
    DrawText(area.x, area.y + static_cast<int>(i) * layout_.lineHeight, layout_.lines[i], kInk);
  }
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    const BoxButton& button = layout_.buttons[i];
    // The focused button differs by its face and by an edge two pixels thick instead of one.
    const bool focused = static_cast<int>(i) == focused_;
    FillRect(button.rect, focused ? kFocusFace : kButtonFace);
    Frame(button.rect, focused ? 2 : 1, focused ? kFocusEdge : kButtonEdge);
    // The OK label is two two-byte characters, 32 pixels at a 16-pixel cell, so it starts (88 -
    // 32) / 2 = 28 inside the button.
    const int labelX = button.rect.x + (button.rect.width - BoxTextWidth(font_, button.labelCp949)) / 2;
    const int labelY = button.rect.y + (button.rect.height - font_.CellHeight()) / 2;
    DrawText(labelX, labelY, button.labelCp949, kInk);
  }
}

// False, with SDL's reason set, when the window cannot be drawn into.
bool BoxWindow::Present() {
  // Callers read SDL's error after a failure, so an older one must not linger.
  SDL_ClearError();
  // Fetched on each call, because SDL's window surface becomes invalid when the window changes
  // size.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  // The surface borrows pixels_ without copying, so it must be freed before the buffer is
  // reassigned; freeing it leaves the buffer alone. A row is four bytes per pixel, and the blit
  // converts to the window's format.
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), layout_.width, layout_.height, 32,
                                                          layout_.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!image) return false;
  SDL_BlitSurface(image, nullptr, surface, nullptr);
  SDL_FreeSurface(image);
  return SDL_UpdateWindowSurface(window_) == 0;
}
