// The clipper behind IDirectDrawClipper: it only remembers its window, as
// clipping to the window is the host's business.
#pragma once

#include "platform/ddraw.h"

class DirectDrawClipper final : public RefCounted<IDirectDrawClipper> {
 public:
  HRESULT SetHWnd(DWORD, HWND window) override {
    window_ = window;
    return DD_OK;
  }
  HWND BoundWindow() const { return window_; }

 private:
  HWND window_ = nullptr;
};
