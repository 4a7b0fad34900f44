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
  // The same while the pixels stay the same, new when they may have
  // changed; 0 when not known.
  uint64_t serial = 0;
};

// Copies the frame's rows into out, packed at its width.
void PackFrame(const FrameView& frame, std::vector<uint32_t>* out);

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
  // True when the device pulls samples on its own clock (a real device),
  // false when the host pulls them step by step.
  virtual bool PullsAudioInRealTime() const { return false; }
  // Moves machine events into the thread's message queue. With wait set,
  // blocks until at least one event arrived (the headless host never
  // blocks: it delivers its next scripted events at once).
  virtual void PumpEvents(bool wait) = 0;
  // The message loop is idle and about to run a step. Returns once the step
  // is due, or earlier when events brought messages into the queue. The
  // real host paces steps here; the headless host applies the next step's
  // scripted input and counts the step.
  virtual void AwaitStep() {}
  // The window was created, shown, titled or destroyed.
  virtual void WindowCreated(HWND window, const char* titleCp949, int clientWidth, int clientHeight) = 0;
  virtual void WindowShown(HWND window) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
};

// The host the stand-in uses; a default headless host until one is set.
Host& CurrentHost();
void SetCurrentHost(Host* host);  // null restores the default

// Message boxes seen by any headless host, as "CAPTION: TEXT -> ANSWER"
// lines in UTF-8, for tests; only the first thousand of a run are kept.
std::vector<std::string>& MessageBoxLog();

// ---- What hosts use of the window stand-in ---------------------------------

// Calls the window's procedure at once, as the platform does for messages
// it sends rather than posts. 0 for a window that does not exist.
LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool MessageQueueEmpty();
// Forgets every queued message and a pending quit, for tests.
void ClearMessageQueue();
// The window manager moved the window: its client area now starts at (x, y).
void MoveWindowClient(HWND window, int x, int y);
// The large icon of the window's class, or null.
HICON WindowIcon(HWND window);
bool IsLiveWindow(HWND window);
