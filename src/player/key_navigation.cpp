#include "player/key_navigation.h"

#include <algorithm>

#include "base/game_numbers.h"

namespace {

// Up and Down step from the highlight shown (from the far end when none);
// -1 when neither is pressed. Both are taken: the game never reads them.
int Moved(StoryKeys& keys, int shown, int count) {
  const bool up = keys.Take(VK_UP);
  const bool down = keys.Take(VK_DOWN);
  if (up == down) return -1;
  if (shown < 0) return up ? count - 1 : 0;
  return std::clamp(shown + (down ? 1 : -1), 0, count - 1);
}

// Return or Space; both are taken, so the game sees neither.
bool TakeChoose(StoryKeys& keys) {
  const bool enter = keys.Take(VK_RETURN);
  const bool space = keys.Take(VK_SPACE);
  return enter || space;
}

}  // namespace

void KeyNavigation::Check(int shown) {
  if (shown != highlighted_) highlighted_ = -1;  // the mouse took it back
}

void KeyNavigation::Highlighted(int item, StoryKeys& keys) {
  if (highlighted_ < 0) TakeChoose(keys);
  highlighted_ = item;
}

void KeyNavigation::AtTitle(StoryFace& story, StoryKeys& keys) {
  Check(story.TitleItem());
  const int item = Moved(keys, story.TitleItem(), kTitleItemCount);
  if (item >= 0) {
    story.HighlightTitleItem(item);
    Highlighted(item, keys);
  }
  if (highlighted_ >= 0 && TakeChoose(keys)) story.ChooseTitleItem();
}

void KeyNavigation::AtChoice(StoryFace& story, StoryKeys& keys) {
  const int count = story.ChoiceCount();
  if (count == 0) return Forget();
  Check(story.ChoiceBox());
  int box = Moved(keys, story.ChoiceBox(), count);
  for (int digit = 0; digit < count; ++digit) {
    if (keys.Take('1' + digit)) box = digit;
  }
  if (box >= 0) {
    story.HighlightChoice(box);
    Highlighted(box, keys);
  }
  if (highlighted_ >= 0 && TakeChoose(keys)) story.Choose();
}
