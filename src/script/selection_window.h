// Two or three stacked choice boxes; the box under the mouse is marked and
// chosen while the left button is down over it. The player's layer may
// mark and choose a box by the keyboard, as the mouse would.
#pragma once

#include "base/frame_look.h"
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
  // Adds what Draw shows.
  void AddLook(FrameLook* look) const;
  int Restore(RenderDevice& device);
  // Closes the window and gives up its pictures; Init loads them again.
  void Release();

  // The box a key marked while the mouse has neither moved nor been held
  // down since, else the box under the mouse; -1 for none.
  int HighlightedBox() const;
  // Marked from this step's poll, as if the mouse hovered it.
  void HighlightBox(int box);
  // The next poll chooses the box a key marked, as the button would.
  void ChooseHighlighted() { keyChosen = true; }

  int closed = 1;
  int count = 0;
  int hovered = -1;
  int keyBox = -1;      // marked by a key, -1 for none
  POINT keyMouse = {};  // where the mouse stood then
  bool keyChosen = false;
  Picture box;
  Picture checkMark;
  POINT positions[3];
  RECT hitRects[3];
  char texts[3][kSceneLineBytes];

 private:
  void ForgetKeys();
};
