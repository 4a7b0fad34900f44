// The host over SDL2: ties together the window (640x480 client area times
// the scale, letterboxed when fullscreen), the frames composed onto it,
// its events as window messages, the key and button state, message boxes,
// paced steps and the audio device.
#pragma once

#include <string>

#include "platform/host.h"
#include "platform/hosts/audio_device.h"
#include "platform/hosts/event_translator.h"
#include "platform/hosts/frame_composer.h"
#include "platform/hosts/held_keys.h"
#include "platform/hosts/host_window.h"
#include "platform/hosts/step_pacer.h"
#include "platform/hosts/window_painter.h"

struct RealHostOptions {
  int fps = 60;        // steps a second at most; 0 steps whenever the loop is idle
  int scale = 1;       // 0: the largest that fits the desktop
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
  SHORT AsyncKeyState(int virtualKey) override { return keys_.AsyncState(virtualKey); }
  bool OpenAudio(AudioSource* source, std::string* error) override { return audio_.Open(source, error); }
  void CloseAudio() override { audio_.Close(); }
  bool PullsAudioInRealTime() const override { return true; }
  void PumpEvents(bool wait) override;
  void AwaitStep() override;
  void WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) override;
  void WindowShown(HWND window) override;
  void WindowDestroyed(HWND window) override;

 private:
  static ScaleFilter FilterOf(const RealHostOptions& options);
  void Repaint();
  void CloseWindow();
  void ReportFirstFrame();

  RealHostOptions options_;
  bool started_ = false;
  bool reportFirstFrame_ = false;  // LIRAE_REPORT_FIRST_FRAME is set
  HostWindow window_;
  FrameComposer composer_;
  WindowPainter painter_;
  HeldKeys keys_;
  EventTranslator events_;
  StepPacer pacer_;
  AudioDevice audio_;
};
