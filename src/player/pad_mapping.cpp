#include "player/pad_mapping.h"

namespace {

struct PadKey {
  int button;
  int key;
};

constexpr PadKey kPadKeys[] = {
    {VK_GAMEPAD_DPAD_UP, VK_UP},       {VK_GAMEPAD_DPAD_DOWN, VK_DOWN}, {VK_GAMEPAD_DPAD_LEFT, VK_LEFT},
    {VK_GAMEPAD_DPAD_RIGHT, VK_RIGHT}, {VK_GAMEPAD_B, VK_ESCAPE},       {VK_GAMEPAD_Y, VK_PRIOR},
    {VK_GAMEPAD_MENU, VK_F10},         {VK_GAMEPAD_VIEW, 'V'},          {VK_GAMEPAD_LEFT_SHOULDER, VK_TAB},
    {VK_GAMEPAD_RIGHT_SHOULDER, 'A'},
};

// A in the story: the line typed whole, passed, or its hidden window shown.
void PressAtLine(StoryFace& story) {
  if (!story.MessageShown()) return story.ToggleMessageWindow();
  const StoryRest rest = story.Place().rest;
  if (rest == StoryRest::Typing) story.FinishLine();
  if (rest == StoryRest::Waiting) story.AdvanceLine();
}

void PressA(StoryFace& story, StoryKeys& keys, PadPlace place) {
  const bool choosing = story.AtTitle() || story.Place().AtChoice();
  if (place.screenOpen || (choosing && place.keysHighlighted)) return keys.PressForLayers(VK_RETURN);
  if (choosing) return keys.PressForLayers(VK_DOWN);
  if (story.InStory()) return PressAtLine(story);
  story.CutOpening();
}

}  // namespace

void MapPadButtons(StoryFace& story, StoryKeys& keys, PadPlace place) {
  for (const PadKey& pad : kPadKeys) {
    if (keys.Take(pad.button)) keys.PressForLayers(pad.key);
  }
  if (keys.Take(VK_GAMEPAD_X) && !place.screenOpen) story.ToggleMessageWindow();
  if (keys.Take(VK_GAMEPAD_A)) PressA(story, keys, place);
}
