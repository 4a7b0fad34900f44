// The title menu: a full-screen picture with four items, faded in from
// white, the item under the mouse highlighted. The player's layer may
// highlight and choose an item by the keyboard, as the mouse would.
#pragma once

#include "base/game_numbers.h"
#include "platform/win32.h"
#include "shell/screen.h"
#include "visual/picture.h"
#include "visual/sprite.h"

class TitleScreen : public Screen {
 public:
  int Init(RenderDevice& device) override;
  ScreenStep Update() override;
  void Release() override;
  int Restore(RenderDevice& device) override;
  int Draw(RenderDevice& device) override;
  ~TitleScreen() override = default;

  // The item a key highlighted while the mouse has neither moved nor
  // clicked since, else the item under the mouse; -1 for none.
  int HighlightedItem() const;
  // Shown highlighted from this step's update, as if the mouse hovered it.
  void HighlightItem(int item);
  // The next update acts as a click on the item a key highlighted.
  void ChooseHighlighted() { keyChosen = true; }

  ScreenFader fader;
  Picture titlePicture;
  Picture menuPicture;
  POINT itemPos[kTitleItemCount] = {};
  RECT itemRect[kTitleItemCount] = {};
  int hovered = -1;
  int keyItem = -1;     // highlighted by a key, -1 for none
  POINT keyMouse = {};  // where the mouse stood then
  bool keyChosen = false;
};
