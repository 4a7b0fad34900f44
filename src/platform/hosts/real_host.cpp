#include "platform/hosts/real_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>
#include <utility>

#include <unistd.h>

#include "platform/hosts/alsa_messages.h"
#include "platform/hosts/stop_signals.h"
#include "platform/text/cp949.h"
#include "platform/win32/icon_resource.h"

namespace {

// "예" / "아니요" / "확인"
constexpr const char* kYesCp949 = "\xBF\xB9";
constexpr const char* kNoCp949 = "\xBE\xC6\xB4\xCF\xBF\xE4";
constexpr const char* kOkCp949 = "\xC8\xAE\xC0\xCE";

int VirtualKey(SDL_Keycode key) {
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return VK_RETURN;
  if (key == SDLK_SPACE) return VK_SPACE;
  if (key == SDLK_ESCAPE) return VK_ESCAPE;
  if (key == SDLK_LCTRL || key == SDLK_RCTRL) return VK_CONTROL;
  if (key == SDLK_TAB) return VK_TAB;
  if (key == SDLK_PAGEUP) return VK_PRIOR;
  if (key == SDLK_PAGEDOWN) return VK_NEXT;
  if (key == SDLK_UP) return VK_UP;
  if (key == SDLK_DOWN) return VK_DOWN;
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  return 0;
}

int MouseKey(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) return VK_LBUTTON;
  if (button == SDL_BUTTON_RIGHT) return VK_RBUTTON;
  return 0;
}

struct BoxButtons {
  SDL_MessageBoxButtonData data[2];
  int count;
};

BoxButtons ButtonsFor(UINT type, const std::string& yes, const std::string& no, const std::string& ok) {
  constexpr Uint32 kBoth = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  if ((type & MB_TYPEMASK) != MB_YESNO) return BoxButtons{{{kBoth, IDOK, ok.c_str()}, {}}, 1};
  const bool noIsDefault = (type & MB_DEFMASK) == MB_DEFBUTTON2;
  const Uint32 yesFlags = noIsDefault ? 0 : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 noFlags =
      SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | (noIsDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0);
  return BoxButtons{{{yesFlags, IDYES, yes.c_str()}, {noFlags, IDNO, no.c_str()}}, 2};
}

// Escape, or closing the box, answers as its escape button.
int EscapeAnswer(UINT type) { return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK; }

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A text console (/dev/ttyN) is where the kernel's display may be taken.
bool OnConsole() {
  const char* terminal = isatty(STDIN_FILENO) ? ttyname(STDIN_FILENO) : nullptr;
  const std::string name = terminal ? terminal : "";
  return name.size() > 8 && name.rfind("/dev/tty", 0) == 0 && name[8] >= '0' && name[8] <= '9';
}

// Only drivers that show a window, unless the player named one: SDL would
// otherwise fall back to one that draws where nobody sees. X11 comes before
// Wayland when both are there, as SDL itself orders them.
std::vector<std::string> VideoDrivers() {
  if (IsSet("SDL_VIDEODRIVER")) return {std::getenv("SDL_VIDEODRIVER")};
  std::vector<std::string> drivers;
  if (IsSet("DISPLAY")) drivers.push_back("x11");
  if (IsSet("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty() && OnConsole()) drivers.push_back("kmsdrm");
  return drivers;
}

// The first of the drivers that starts; false with why none did.
bool StartVideo(std::string* error) {
  const std::vector<std::string> drivers = VideoDrivers();
  if (drivers.empty()) {
    *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set and this is no text console";
    return false;
  }
  std::string reasons;
  for (const std::string& driver : drivers) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reasons += (reasons.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  *error = "no display: " + reasons;
  return false;
}

}  // namespace

RealHost::RealHost(RealHostOptions options) : options_(std::move(options)) {
  if (!options_.filter.empty()) ParseScaleFilter(options_.filter, &filter_);
}

RealHost::~RealHost() {
  CloseAudio();
  DestroySdlWindow();
  if (started_) SDL_Quit();
}

bool RealHost::Start(std::string* error) {
  // The window's close button asks first; only a signal ends the run at once.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The frame is composed in memory already: copying it out in software
  // costs less than driving a GL rasterizer, which on machines without a
  // GPU is software too. The environment's SDL_RENDER_DRIVER and
  // SDL_FRAMEBUFFER_ACCELERATION still win.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  started_ = true;
  if (!StartVideo(error)) return false;
  reportFirstFrame_ = std::getenv("LIRAE_REPORT_FIRST_FRAME") != nullptr;
  if (options_.fps > 0) stepPeriod_ = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(options_.fps);
  return true;
}

void RealHost::WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) {
  window_ = window;
  titleUtf8_ = Cp949ToUtf8(titleCp949);
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
}

void RealHost::WindowShown(HWND window) {
  if (window != window_ || sdlWindow_ || !started_) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  clientWidth_ = client.right;
  clientHeight_ = client.bottom;
  const int scale = WindowScale();
  sdlWindow_ = SDL_CreateWindow(titleUtf8_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                clientWidth_ * scale, clientHeight_ * scale, 0);
  if (!sdlWindow_) {
    std::fprintf(stderr, "lirae: cannot open the window: %s\n", SDL_GetError());
    return;
  }
  SetIcon(window);
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(sdlWindow_, &x, &y);
  MoveWindowClient(window, x, y);
}

// Scale 0 asks for the largest that fits the usable desktop; a larger one
// than fits is brought down to it, as one line says.
int RealHost::WindowScale() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::max(1, options_.scale);
  const int fits = LargestFittingScale(clientWidth_, clientHeight_, usable.w, usable.h);
  if (options_.scale == 0) return fits;
  if (options_.scale <= fits) return options_.scale;
  std::fprintf(stderr, "lirae: --scale %d does not fit the %dx%d desktop: the window is at scale %d\n",
               options_.scale, usable.w, usable.h, fits);
  return fits;
}

void RealHost::SetIcon(HWND window) {
  const IconResource* icon = WindowIcon(window);
  if (!icon || icon->width <= 0 || icon->height <= 0 ||
      icon->argb.size() < static_cast<size_t>(icon->width) * icon->height) {
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->argb.data()), icon->width,
                                                            icon->height, 32, icon->width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(sdlWindow_, surface);
  SDL_FreeSurface(surface);
}

void RealHost::WindowDestroyed(HWND window) {
  if (window != window_) return;
  DestroySdlWindow();
  window_ = nullptr;
}

void RealHost::DestroySdlWindow() {
  if (stagingSurface_) SDL_FreeSurface(stagingSurface_);
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  stagingSurface_ = nullptr;
  sdlWindow_ = nullptr;
}

// ---- Frames -----------------------------------------------------------------

// The frame's serial tells a repeat without looking at its pixels.
bool RealHost::SameAsShown(const FrameView& frame, const RECT& destination) const {
  return frame.serial != 0 && frame.serial == shownSerial_ && frame.width == shownWidth_ &&
         frame.height == shownHeight_ && EqualRect(&destination, &shownDestination_);
}

void RealHost::Keep(const FrameView& frame, const RECT& destination) {
  shownSerial_ = frame.serial;
  shownWidth_ = frame.width;
  shownHeight_ = frame.height;
  shownDestination_ = destination;
}

// Most frames of a waiting line are the one already on screen: those are
// not handed to the display again, unless the window needs repainting;
// of the others, only the areas that changed are.
void RealHost::PresentFrame(const FrameView& frame, const RECT& destination) {
  if (!sdlWindow_ || !frame.pixels) return;
  if (!mustPresent_ && SameAsShown(frame, destination)) return;
  Keep(frame, destination);
  const std::vector<PixelArea> changed = Compose(frame, destination);
  if (mustPresent_) {
    Redraw();
  } else if (!changed.empty()) {
    DrawAreas(changed);
  }
  if (reportFirstFrame_) ReportFirstFrame();
}

// The areas where the frame differs from the client as shown, which then
// takes them.
std::vector<PixelArea> RealHost::Compose(const FrameView& frame, const RECT& destination) {
  const size_t size = static_cast<size_t>(clientWidth_) * clientHeight_;
  if (shown_.size() != size) {
    shown_.assign(size, 0);
    mustPresent_ = true;
  }
  const ImageView placed = Placed(frame, destination);
  std::vector<PixelArea> changed = ChangedAreas(ImageView{shown_.data(), clientWidth_, clientHeight_, clientWidth_}, placed);
  for (const PixelArea& area : changed) {
    for (int y = area.y; y < area.y + area.height; ++y) {
      std::copy_n(placed.pixels + static_cast<size_t>(y) * placed.pitch + area.x, area.width,
                  shown_.data() + static_cast<size_t>(y) * clientWidth_ + area.x);
    }
  }
  return changed;
}

// The frame goes where the device aimed it, relative to the client area,
// black around it; as it is when it covers the client exactly.
ImageView RealHost::Placed(const FrameView& frame, const RECT& destination) {
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  const int left = destination.left - origin.x;
  const int top = destination.top - origin.y;
  if (left == 0 && top == 0 && frame.width >= clientWidth_ && frame.height >= clientHeight_) {
    return ImageView{frame.pixels, clientWidth_, clientHeight_, frame.pitch};
  }
  composed_.assign(static_cast<size_t>(clientWidth_) * clientHeight_, 0);
  const int fromX = std::max(0, -left);
  const int fromY = std::max(0, -top);
  const int width = std::min(frame.width, clientWidth_ - left) - fromX;
  for (int y = fromY; y < frame.height && top + y < clientHeight_ && width > 0; ++y) {
    std::copy_n(frame.pixels + static_cast<size_t>(y) * frame.pitch + fromX, width,
                composed_.data() + static_cast<size_t>(top + y) * clientWidth_ + left + fromX);
  }
  return ImageView{composed_.data(), clientWidth_, clientHeight_, clientWidth_};
}

// For the start-up benchmark, which knows when it started the process: the
// wall-clock time at which the first frame reached the window.
void RealHost::ReportFirstFrame() {
  reportFirstFrame_ = false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "lirae: first frame presented at %lld.%09ld\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec);
}

WindowPlacement RealHost::Placement() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdlWindow_, &width, &height);
  return PlaceClient(clientWidth_, clientHeight_, width, height, filter_);
}

// The staging image has the window surface's size (which changes with
// fullscreen); true when it is ready to draw in.
bool RealHost::PrepareStaging() {
  SDL_Surface* window = SDL_GetWindowSurface(sdlWindow_);
  if (!window) {
    std::fprintf(stderr, "lirae: cannot draw into the window: %s\n", SDL_GetError());
    return false;
  }
  if (stagingSurface_ && stagingSurface_->w == window->w && stagingSurface_->h == window->h) return true;
  if (stagingSurface_) SDL_FreeSurface(stagingSurface_);
  staging_.assign(static_cast<size_t>(window->w) * window->h, 0);
  stagingSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), window->w, window->h, 32, window->w * 4,
                                                       SDL_PIXELFORMAT_RGB888);
  return stagingSurface_ != nullptr;
}

// Only the changed areas are enlarged and handed to the window, unless the
// enlargement is not whole: then the picture is scaled again whole.
void RealHost::DrawAreas(const std::vector<PixelArea>& areas) {
  const WindowPlacement placement = Placement();
  if (placement.factor == 0 || !PrepareStaging()) {
    Redraw();
    return;
  }
  const ImageView client{shown_.data(), clientWidth_, clientHeight_, clientWidth_};
  const int factor = placement.factor;
  const ImageTarget target{staging_.data() + static_cast<size_t>(placement.area.y) * stagingSurface_->w +
                               placement.area.x,
                           placement.area.width, placement.area.height, stagingSurface_->w};
  SDL_Surface* window = SDL_GetWindowSurface(sdlWindow_);
  std::vector<SDL_Rect> rects;
  for (const PixelArea& area : areas) {
    EnlargeArea(client, area, factor, target);
    SDL_Rect rect{placement.area.x + area.x * factor, placement.area.y + area.y * factor, area.width * factor,
                  area.height * factor};
    SDL_BlitSurface(stagingSurface_, &rect, window, &rect);
    rects.push_back(rect);
  }
  SDL_UpdateWindowSurfaceRects(sdlWindow_, rects.data(), static_cast<int>(rects.size()));
}

// The whole window: bars black, the client enlarged by the filter.
void RealHost::Redraw() {
  if (!sdlWindow_ || shown_.empty() || !PrepareStaging()) return;
  mustPresent_ = false;
  const WindowPlacement placement = Placement();
  std::fill(staging_.begin(), staging_.end(), 0);
  const ImageView client{shown_.data(), clientWidth_, clientHeight_, clientWidth_};
  const ImageTarget target{staging_.data() + static_cast<size_t>(placement.area.y) * stagingSurface_->w +
                               placement.area.x,
                           placement.area.width, placement.area.height, stagingSurface_->w};
  if (placement.factor > 0) {
    EnlargeArea(client, PixelArea{0, 0, clientWidth_, clientHeight_}, placement.factor, target);
  } else {
    ScaleImage(filter_, client, target);
  }
  SDL_BlitSurface(stagingSurface_, nullptr, SDL_GetWindowSurface(sdlWindow_), nullptr);
  SDL_UpdateWindowSurface(sdlWindow_);
}

void RealHost::ToggleFullscreen() {
  if (!sdlWindow_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(sdlWindow_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  mustPresent_ = true;
  Redraw();
}

// ---- Message boxes and keys ----------------------------------------------------

int RealHost::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (StopSignal() != 0) return EscapeAnswer(type);  // the run is ending
  const std::string textUtf8 = Cp949ToUtf8(text ? text : "");
  const std::string captionUtf8 = Cp949ToUtf8(caption ? caption : "");
  const std::string yes = Cp949ToUtf8(kYesCp949);
  const std::string no = Cp949ToUtf8(kNoCp949);
  const std::string ok = Cp949ToUtf8(kOkCp949);
  const BoxButtons buttons = ButtonsFor(type, yes, no, ok);
  SDL_MessageBoxData box{};
  box.flags = ((type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : 0) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = owner ? sdlWindow_ : nullptr;
  box.title = captionUtf8.c_str();
  box.message = textUtf8.c_str();
  box.numbuttons = buttons.count;
  box.buttons = buttons.data;
  int chosen = -1;
  BeginBoxProcess();
  const int shown = SDL_ShowMessageBox(&box, &chosen);
  EndBoxProcess();
  if (shown != 0 && StopSignal() == 0) {
    std::fprintf(stderr, "messagebox: %s: %s (cannot be shown: %s)\n", captionUtf8.c_str(), textUtf8.c_str(),
                 SDL_GetError());
  }
  // The box had the input: releases it saw never reached the window.
  ReleaseAllKeys();
  mustPresent_ = true;
  return chosen == IDYES || chosen == IDNO || chosen == IDOK ? chosen : EscapeAnswer(type);
}

SHORT RealHost::AsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256 || !keysDown_[virtualKey]) return 0;
  return static_cast<SHORT>(0x8000);
}

void RealHost::ReleaseAllKeys() { keysDown_.fill(false); }

void RealHost::OnKey(const SDL_Event& event, bool down) {
  const SDL_Keycode key = event.key.keysym.sym;
  const bool altEnter = key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT);
  if (down && (key == SDLK_F11 || altEnter)) {
    if (!event.key.repeat) ToggleFullscreen();
    return;
  }
  const int virtualKey = VirtualKey(key);
  if (virtualKey != 0) keysDown_[virtualKey] = down;
}

// ---- Events -------------------------------------------------------------------

void RealHost::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (window_) PostMessageA(window_, message, wParam, lParam);
}

void RealHost::OnMouseMotion(const SDL_Event& event) {
  // Only moves over the client area reach the window (not the bars), in
  // its own pixels.
  const PixelArea area = Placement().area;
  if (area.width <= 0 || area.height <= 0) return;
  const int x = static_cast<int>(static_cast<int64_t>(event.motion.x - area.x) * clientWidth_ / area.width);
  const int y = static_cast<int>(static_cast<int64_t>(event.motion.y - area.y) * clientHeight_ / area.height);
  if (event.motion.x < area.x || event.motion.y < area.y || x >= clientWidth_ || y >= clientHeight_) return;
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void RealHost::OnWindowEvent(const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Post(WM_CLOSE, 0, 0);
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Post(WM_ACTIVATEAPP, 1, 0);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      ReleaseAllKeys();
      Post(WM_ACTIVATEAPP, 0, 0);
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      Post(WM_SIZE, SIZE_MINIMIZED, 0);
      return;
    case SDL_WINDOWEVENT_RESTORED:
      if (!minimized_) return;
      minimized_ = false;
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth_, clientHeight_));
      return;
    case SDL_WINDOWEVENT_MOVED:
      if (fullscreen_) return;
      MoveWindowClient(window_, event.window.data1, event.window.data2);
      Post(WM_MOVE, 0, MAKELPARAM(event.window.data1, event.window.data2));
      return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
      mustPresent_ = true;
      Redraw();
      Post(WM_PAINT, 0, 0);
      return;
    default:
      return;
  }
}

void RealHost::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // a signal: end as if the window were destroyed
      if (window_) DestroyWindow(window_);
      return;
    case SDL_WINDOWEVENT:
      OnWindowEvent(event);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(event, event.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const int key = MouseKey(event.button.button)) keysDown_[key] = event.type == SDL_MOUSEBUTTONDOWN;
      return;
    case SDL_MOUSEMOTION:
      OnMouseMotion(event);
      return;
    case SDL_MOUSEWHEEL:
      if (event.wheel.y != 0) {
        const int distance = std::clamp(event.wheel.y, -200, 200) * WHEEL_DELTA;
        Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(distance)) << 16, 0);
      }
      return;
    default:
      return;
  }
}

// Right after the step's wait, which looked at the display last, the
// display has nothing new for this step: asking again would cost a round
// of the X connection each step for nothing.
void RealHost::PumpEvents(bool wait) {
  if (!started_) return;
  if (!wait && justWaited_) {
    justWaited_ = false;
    return;
  }
  justWaited_ = false;
  SDL_Event event;
  if (wait && SDL_WaitEvent(&event)) Translate(event);
  while (SDL_PollEvent(&event)) Translate(event);
}

// Sleeps until the step is due, then takes the display's events once: a
// wait on the display would ask the X connection again around every wake,
// several times a step. The game reads its input at the step, so events
// that came meanwhile are in time; what they post is dispatched before the
// step, which comes at the next call. A late step does not make the next
// ones hurry to catch up.
void RealHost::AwaitStep() {
  if (stepPeriod_ == 0 || !started_) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  for (uint64_t now = SDL_GetPerformanceCounter(); now < nextStepAt_; now = SDL_GetPerformanceCounter()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(((nextStepAt_ - now) * 1000000000 + frequency - 1) / frequency));
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) Translate(event);
  justWaited_ = true;
  if (!MessageQueueEmpty()) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  nextStepAt_ = now - nextStepAt_ > stepPeriod_ ? now + stepPeriod_ : nextStepAt_ + stepPeriod_;
}

// ---- Audio ----------------------------------------------------------------------

namespace {

void PullAudio(void* source, Uint8* stream, int bytes) {
  static_cast<AudioSource*>(source)->RenderAudio(reinterpret_cast<float*>(stream),
                                                 bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

bool RealHost::OpenAudio(AudioSource* source, std::string* error) {
  CloseAudio();
  if (!source) {
    *error = "no audio source";
    return false;
  }
  SilenceAlsaMessages();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = PullAudio;
  wanted.userdata = source;
  SDL_AudioSpec obtained{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audioDevice_ == 0) {
    *error = std::string("no audio device: ") + SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(audioDevice_, 0);
  return true;
}

void RealHost::CloseAudio() {
  if (audioDevice_ == 0) return;
  SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
}
