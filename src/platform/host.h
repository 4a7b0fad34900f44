// The machine under the stand-in. Two hosts exist: the real one (an SDL2
// window, input, audio and message boxes) and the headless one (no window
// or devices, scripted input, logged message boxes, PNG capture). The
// Win32, DirectDraw and audio stand-ins reach the machine only through the
// current host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

// A composed frame in 0x00RRGGBB pixels.
struct FrameView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in pixels
};

// Produces interleaved stereo float samples. On the real host it is called
// from the audio thread; implementations lock what they share.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void RenderAudio(float* interleavedStereo, int frames) = 0;
};

inline constexpr int kAudioSampleRate = 44100;

class Host {
 public:
  virtual ~Host() = default;

  // The primary surface's content reached the window at destination.
  virtual void PresentFrame(const FrameView& frame, const RECT& destination) = 0;
  // A modal message box; CP949 text and caption; returns IDOK, IDYES or IDNO.
  virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
  // The platform's asynchronous key state for a virtual key.
  virtual SHORT AsyncKeyState(int virtualKey) = 0;
  // Starts pulling samples from source at kAudioSampleRate; false (with the
  // reason in error) when no audio device can be opened.
  virtual bool OpenAudio(AudioSource* source, std::string* error) = 0;
  virtual void CloseAudio() = 0;
  // Moves machine events into the thread's message queue. With wait set,
  // blocks until at least one event arrived (the headless host never
  // blocks: it delivers its next scripted events at once).
  virtual void PumpEvents(bool wait) = 0;
  // The window was created, shown, titled or destroyed.
  virtual void WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) = 0;
  virtual void WindowShown(HWND window) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
};

// The host the stand-in uses; a default headless host until one is set.
Host& CurrentHost();
void SetCurrentHost(Host* host);  // null restores the default

// Message boxes seen by any headless host, as "CAPTION: TEXT -> ANSWER"
// lines in UTF-8, for tests.
std::vector<std::string>& MessageBoxLog();
