// What the engine offers a layer of the player's own on top of the game:
// a look at each step before the game runs it, the finished frame before
// it is shown, and the window's messages. With none set (the default) the
// game runs as it always has.
#pragma once

#include "platform/win32.h"

class RenderDevice;

class Overlay {
 public:
  virtual ~Overlay() = default;
  // After the keyboard poll, before the game's step. True while a screen of
  // the layer is open: the game then stands still for this step.
  virtual bool BeforeStep() = 0;
  // The step's frame is finished on the back buffer and about to be shown.
  virtual void AfterDraw(RenderDevice& device) = 0;
  // Every message the main window gets, before the game handles it.
  virtual void OnWindowMessage(UINT message, WPARAM wParam) = 0;
};

extern Overlay* g_overlay;  // null: no layer
