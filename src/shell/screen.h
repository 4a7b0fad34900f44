// The interface of the three full-screen modes the controller switches
// between.
#pragma once

#include "base/frame_look.h"

class RenderDevice;

// What one frame of a screen asks of the controller.
enum class ScreenStep {
  Stay,   // the screen goes on
  Leave,  // on to the next screen: the opening to the title, the title to a new game, the game to the title
  Quit,   // the player asks to end the program (the title's quit item)
};

class Screen {
 public:
  Screen() = default;
  virtual int Init(RenderDevice& device) = 0;
  virtual ScreenStep Update() = 0;
  virtual void Release() = 0;
  virtual int Restore(RenderDevice& device) = 0;
  virtual int Draw(RenderDevice& device) = 0;
  // Adds all that Draw shows now to look; false when the screen cannot
  // tell, and it is drawn every step.
  virtual bool Look(FrameLook*) const { return false; }
  virtual ~Screen() = default;

  int waiting = 0;
};
