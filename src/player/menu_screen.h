// The layer's menu, opened by F10: a small panel of items over the frame,
// the story's (save, load, settings, history, quick save and load, back to
// the title, quit) or the title's (continue, load, settings, quit). Up/Down,
// Home/End or the pointer highlight; Return, Space or a click choose;
// Escape, a right click or F10 close it. It only decides: the layer does
// what the item says.
#pragma once

#include <optional>
#include <vector>

#include "story/story_layer.h"

inline constexpr int kMenuKey = VK_F1 + 9;  // F10

enum class MenuItem { Continue, Save, Load, Settings, History, QuickSave, QuickLoad, Title, Quit };

class MenuScreen {
 public:
  struct Step {
    bool closed = false;
    std::optional<MenuItem> chosen;
  };

  // Opens with the first item highlighted; the pointer where it stands
  // highlights nothing until it moves.
  void Open(bool atTitle, POINT mouse);
  Step Run(StoryKeys& keys);
  void Draw(LayerCanvas& canvas) const;

 private:
  RECT Panel() const;
  RECT Row(int index) const;
  int RowAt(POINT point) const;  // -1 off the items

  std::vector<MenuItem> items_{MenuItem::Quit};
  bool atTitle_ = false;
  int highlighted_ = 0;
  POINT mouse_{0, 0};
};
