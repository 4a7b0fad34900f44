// The host over SDL2: the window (640x480 client area times the scale,
// letterboxed when fullscreen), its events as window messages, the key and
// button state, message boxes, paced steps and the audio device.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/window_scaler.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

struct RealHostOptions {
  int fps = 60;  // steps a second at most; 0 steps whenever the loop is idle
  int scale = 1;  // 0: the largest that fits the desktop
  std::string filter;  // "nearest", "sharp" or "linear"; empty: sharp
};

class RealHost : public Host {
 public:
  explicit RealHost(RealHostOptions options);
  RealHost(const RealHost&) = delete;
  RealHost& operator=(const RealHost&) = delete;
  ~RealHost() override;

  // Starts SDL's video; false with the reason in error.
  bool Start(std::string* error);

  void PresentFrame(const FrameView& frame, const RECT& destination) override;
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
  SHORT AsyncKeyState(int virtualKey) override;
  bool OpenAudio(AudioSource* source, std::string* error) override;
  void CloseAudio() override;
  bool PullsAudioInRealTime() const override { return true; }
  void PumpEvents(bool wait) override;
  void AwaitStep() override;
  void WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) override;
  void WindowShown(HWND window) override;
  void WindowDestroyed(HWND window) override;

 private:
  void Translate(const SDL_Event& event);
  void OnWindowEvent(const SDL_Event& event);
  void OnKey(const SDL_Event& event, bool down);
  void OnMouseMotion(const SDL_Event& event);
  void Post(UINT message, WPARAM wParam, LPARAM lParam);
  void ReleaseAllKeys();
  void ToggleFullscreen();
  void SetIcon(HWND window);
  int WindowScale();
  bool SameAsShown(const FrameView& frame, const RECT& destination) const;
  void Keep(const FrameView& frame, const RECT& destination);
  std::vector<PixelArea> Compose(const FrameView& frame, const RECT& destination);
  ImageView Placed(const FrameView& frame, const RECT& destination);
  WindowPlacement Placement() const;
  bool PrepareStaging();
  void DrawAreas(const std::vector<PixelArea>& areas);
  void Redraw();
  void ReportFirstFrame();
  void DestroySdlWindow();

  RealHostOptions options_;
  bool started_ = false;
  HWND window_ = nullptr;
  std::string titleUtf8_;
  SDL_Window* sdlWindow_ = nullptr;
  ScaleFilter filter_ = ScaleFilter::kSharp;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  bool minimized_ = false;
  bool fullscreen_ = false;

  std::array<bool, 256> keysDown_{};

  uint64_t shownSerial_ = 0;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
  RECT shownDestination_{0, 0, 0, 0};
  // The client area as on the window, and a frame that does not cover it
  // exactly, placed.
  std::vector<uint32_t> shown_;
  std::vector<uint32_t> composed_;
  // The window's pixels, drawn here and copied to its surface by area.
  std::vector<uint32_t> staging_;
  SDL_Surface* stagingSurface_ = nullptr;
  bool mustPresent_ = true;
  bool reportFirstFrame_ = false;  // LIRAE_REPORT_FIRST_FRAME is set

  uint32_t audioDevice_ = 0;

  uint64_t nextStepAt_ = 0;
  bool justWaited_ = false;  // the step's wait has just taken the display's events
  uint64_t stepPeriod_ = 0;
};
