/*
 * Each step takes the pad's presses out of StoryKeys and hands them on as key presses for the
 * layer or as calls on the story face. Directions go through Repeat's counters, the other plain
 * buttons through a table; X and A come last, as what they do depends on the place.
 */
#include "player/pad_mapping.h"

#include "base/game_numbers.h"

namespace {

struct PadKey {
  int button;
  int key;
};

// Indexed as PadMapping's held steps.
constexpr PadKey kDirections[] = {
    {VK_GAMEPAD_DPAD_UP, VK_UP},
    {VK_GAMEPAD_DPAD_DOWN, VK_DOWN},
    {VK_GAMEPAD_DPAD_LEFT, VK_LEFT},
    {VK_GAMEPAD_DPAD_RIGHT, VK_RIGHT},
};
// A held direction presses again after 0.4 s, then every 0.1 s.
constexpr int kRepeatDelay = kDefaultStepsPerSecond * 2 / 5;
// Whole steps: at 60 steps a second, 24 and 6. Below 10 a second this would be 0, and Repeat
// divides by it.
constexpr int kRepeatEvery = kDefaultStepsPerSecond / 10;

constexpr PadKey kPadKeys[] = {
    {VK_GAMEPAD_B, VK_ESCAPE}, {VK_GAMEPAD_Y, VK_PRIOR},           {VK_GAMEPAD_MENU, VK_F10},
    {VK_GAMEPAD_VIEW, 'V'},    {VK_GAMEPAD_LEFT_SHOULDER, VK_TAB}, {VK_GAMEPAD_RIGHT_SHOULDER, 'A'},
};

// A in the story: the line typed whole, passed, or its hidden window shown.
void PressAtLine(StoryFace& story) {
  if (!story.MessageShown()) return story.ToggleMessageWindow();
  // Read once, so a press that finishes the line does not also pass it.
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

void PadMapping::Repeat(StoryKeys& keys, int direction, int button, int key) {
  int& held = heldSteps_[direction];
  held = keys.Held(button) ? held + 1 : 0;
  if (keys.Take(button)) {
    held = 0;
    return keys.PressForLayers(key);
  }
  // With 24 and 6, held presses fall at counts 24, 30, 36; letting go sets the count to 0, below
  // the delay.
  if (held >= kRepeatDelay && (held - kRepeatDelay) % kRepeatEvery == 0) keys.PressForLayers(key);
}

void PadMapping::Map(StoryFace& story, StoryKeys& keys, PadPlace place) {
  for (int direction = 0; direction < 4; ++direction) {
    Repeat(keys, direction, kDirections[direction].button, kDirections[direction].key);
  }
  for (const PadKey& pad : kPadKeys) {
    if (keys.Take(pad.button)) keys.PressForLayers(pad.key);
  }
  if (keys.Take(VK_GAMEPAD_X) && !place.screenOpen) story.ToggleMessageWindow();
  if (keys.Take(VK_GAMEPAD_A)) PressA(story, keys, place);
}
