// Two or three stacked choice boxes; the box under the mouse is marked and
// chosen while the left button is down over it.
#pragma once

#include "base/game_numbers.h"
#include "platform/win32.h"
#include "visual/picture.h"

class RenderDevice;

class SelectionWindow {
 public:
  SelectionWindow();
  virtual ~SelectionWindow();

  int Init(RenderDevice& device);
  void SetChoices(int newCount, const char* first, const char* second, const char* third);
  int PollChoice();
  int Draw(RenderDevice& device);
  int Restore(RenderDevice& device);
  // Closes the window and gives up its pictures; Init loads them again.
  void Release();

  int closed = 1;
  int count = 0;
  int hovered = -1;
  Picture box;
  Picture checkMark;
  POINT positions[3];
  RECT hitRects[3];
  char texts[3][kSceneLineBytes];
};
