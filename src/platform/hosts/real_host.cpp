#include "platform/hosts/real_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/hosts/host_message_box.h"
#include "platform/hosts/video_drivers.h"

ScaleFilter RealHost::FilterOf(const RealHostOptions& options) {
  ScaleFilter filter = ScaleFilter::kSharp;
  if (!options.filter.empty()) ParseScaleFilter(options.filter, &filter);
  return filter;
}

RealHost::RealHost(RealHostOptions options)
    : options_(std::move(options)), window_(FilterOf(options_)), events_(window_, keys_, [this] { Repaint(); }) {}

RealHost::~RealHost() {
  audio_.Close();
  CloseWindow();
  events_.CloseGamepads();
  if (started_) SDL_Quit();
}

bool RealHost::Start(std::string* error) {
  // The window's close button asks first; only a signal ends the run at once.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // As on Windows, the click that activates a window reaches it: a message
  // box's button answers at the first click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The step pacer reads the gamepads itself, less often while none is open.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  started_ = true;
  if (!StartVideo(error)) return false;
  // Without the controller subsystem the game plays on without a gamepad;
  // those plugged in already arrive as added devices.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "lirae: no gamepads: %s\n", SDL_GetError());
  }
  reportFirstFrame_ = std::getenv("LIRAE_REPORT_FIRST_FRAME") != nullptr;
  pacer_.Start(options_.fps);
  return true;
}

void RealHost::WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) {
  window_.Created(window, titleCp949, clientWidth, clientHeight);
}

void RealHost::WindowShown(HWND window) {
  if (started_) window_.Open(window, options_.scale);
}

void RealHost::WindowDestroyed(HWND window) {
  if (window != window_.Handle()) return;
  CloseWindow();
  window_.Forget();
}

void RealHost::CloseWindow() {
  painter_.Release();
  window_.Close();
}

// Most frames of a waiting line are the one already on screen: those are
// not handed to the display again, unless the window needs repainting;
// of the others, only the areas that changed are.
void RealHost::PresentFrame(const FrameView& frame, const RECT& destination) {
  if (!window_.Sdl() || !frame.pixels) return;
  if (!painter_.MustPresent() && composer_.SameAsShown(frame, destination)) return;
  composer_.Keep(frame, destination);
  if (composer_.Resize(window_.ClientWidth(), window_.ClientHeight())) painter_.Invalidate();
  const std::vector<PixelArea> changed = composer_.Compose(frame, destination, window_.Handle());
  if (painter_.MustPresent()) {
    painter_.Redraw(window_, composer_.Shown());
  } else if (!changed.empty()) {
    painter_.DrawAreas(window_, composer_.Shown(), changed);
  }
  if (reportFirstFrame_) ReportFirstFrame();
}

void RealHost::Repaint() {
  painter_.Invalidate();
  painter_.Redraw(window_, composer_.Shown());
}

// For the start-up benchmark, which knows when it started the process: the
// wall-clock time at which the first frame reached the window.
void RealHost::ReportFirstFrame() {
  reportFirstFrame_ = false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "lirae: first frame presented at %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
}

// Over the game's window whenever it is open, whichever window asks.
int RealHost::ShowMessageBox(HWND, const char* text, const char* caption, UINT type) {
  const int answer = ShowHostMessageBox(window_.Sdl(), text, caption, type, [this] { Repaint(); });
  // The box had the input: releases it saw never reached the window.
  keys_.ReleaseAll();
  painter_.Invalidate();
  return answer;
}

void RealHost::PumpEvents(bool wait) {
  if (started_) pacer_.PumpEvents(wait, events_);
}

void RealHost::AwaitStep() {
  if (started_) pacer_.AwaitStep(events_);
}
