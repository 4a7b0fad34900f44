#include "platform/hosts/real_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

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

RealHost::RealHost(RealHostOptions options) : options_(options) {}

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
  sdlWindow_ = SDL_CreateWindow(titleUtf8_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                clientWidth_ * options_.scale, clientHeight_ * options_.scale, 0);
  if (!sdlWindow_) {
    std::fprintf(stderr, "lirae: cannot open the window: %s\n", SDL_GetError());
    return;
  }
  SetIcon(window);
  renderer_ = SDL_CreateRenderer(sdlWindow_, -1, 0);
  if (renderer_) {
    SDL_RenderSetLogicalSize(renderer_, clientWidth_, clientHeight_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, clientWidth_,
                                 clientHeight_);
  }
  if (!texture_) std::fprintf(stderr, "lirae: cannot draw into the window: %s\n", SDL_GetError());
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(sdlWindow_, &x, &y);
  MoveWindowClient(window, x, y);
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
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  texture_ = nullptr;
  renderer_ = nullptr;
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
// not handed to the display again, unless the window needs repainting.
void RealHost::PresentFrame(const FrameView& frame, const RECT& destination) {
  if (!texture_ || !frame.pixels) return;
  if (!mustPresent_ && SameAsShown(frame, destination)) return;
  mustPresent_ = false;
  Keep(frame, destination);
  const SDL_Rect area{0, 0, std::min(frame.width, clientWidth_), std::min(frame.height, clientHeight_)};
  SDL_UpdateTexture(texture_, &area, frame.pixels, frame.pitch * static_cast<int>(sizeof(uint32_t)));
  Redraw();
  if (reportFirstFrame_) ReportFirstFrame();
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

// The frame goes where the device aimed it, relative to the client area.
void RealHost::Redraw() {
  if (!renderer_ || !texture_ || shownWidth_ == 0) return;
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  const SDL_Rect source{0, 0, std::min(shownWidth_, clientWidth_), std::min(shownHeight_, clientHeight_)};
  const SDL_Rect target{shownDestination_.left - origin.x, shownDestination_.top - origin.y, source.w, source.h};
  // Clearing costs as much as the copy: only bars around the frame need it.
  const bool coversWindow = !fullscreen_ && target.x == 0 && target.y == 0 && target.w == clientWidth_ &&
                            target.h == clientHeight_;
  if (!coversWindow) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, &source, &target);
  SDL_RenderPresent(renderer_);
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
  const int x = event.motion.x;
  const int y = event.motion.y;
  // Only moves over the client area reach the window (not the bars).
  if (x < 0 || y < 0 || x >= clientWidth_ || y >= clientHeight_) return;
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

void RealHost::PumpEvents(bool wait) {
  if (!started_) return;
  SDL_Event event;
  if (wait && SDL_WaitEvent(&event)) Translate(event);
  while (SDL_PollEvent(&event)) Translate(event);
}

// Sleeps in the event wait until the step is due, so no core spins and
// window events are still answered. A late step does not make the next
// ones hurry to catch up.
void RealHost::AwaitStep() {
  if (stepPeriod_ == 0 || !started_) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  for (;;) {
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now >= nextStepAt_) {
      nextStepAt_ = now - nextStepAt_ > stepPeriod_ ? now + stepPeriod_ : nextStepAt_ + stepPeriod_;
      return;
    }
    const uint64_t waitMs = ((nextStepAt_ - now) * 1000 + frequency - 1) / frequency;
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, static_cast<int>(waitMs))) continue;
    Translate(event);
    while (SDL_PollEvent(&event)) Translate(event);
    if (!MessageQueueEmpty()) return;
  }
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
