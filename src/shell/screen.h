// The interface of the three full-screen modes the controller switches
// between.
#pragma once

class RenderDevice;

class Screen {
 public:
  Screen() = default;
  virtual int Init(RenderDevice& device) = 0;
  virtual int Update() = 0;
  virtual void Release() = 0;
  virtual int Restore(RenderDevice& device) = 0;
  virtual int Draw(RenderDevice& device) = 0;
  virtual ~Screen() = default;

  int waiting = 0;
};
