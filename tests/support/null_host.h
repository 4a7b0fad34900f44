// A host with no screen, keys or sound that answers every box with OK;
// tests and tools override the few calls they watch.
#pragma once

#include <string>

#include "platform/host.h"

class NullHost : public Host {
 public:
  void PresentFrame(const FrameView&, const RECT&) override {}
  int ShowMessageBox(HWND, const char*, const char*, UINT) override { return IDOK; }
  SHORT AsyncKeyState(int) override { return 0; }
  bool OpenAudio(AudioSource*, std::string*) override { return false; }
  void CloseAudio() override {}
  void PumpEvents(bool) override {}
  void WindowCreated(HWND, const char*, int, int) override {}
  void WindowShown(HWND) override {}
  void WindowDestroyed(HWND) override {}
};
