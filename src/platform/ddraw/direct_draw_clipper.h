// The clipper behind IDirectDrawClipper: it takes its window and clips
// nothing, as clipping to the window is the host's business.
#pragma once

#include "platform/ddraw.h"

class DirectDrawClipper final : public RefCounted<IDirectDrawClipper> {
 public:
  HRESULT SetHWnd(DWORD, HWND) override { return DD_OK; }
};
