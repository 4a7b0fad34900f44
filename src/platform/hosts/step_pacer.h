// Paces the game's steps to the frame rate asked for, and takes the
// display's events once a step rather than around every wake.
#pragma once

#include <cstdint>

#include "platform/hosts/event_translator.h"

class StepPacer {
 public:
  // fps 0 steps whenever the loop is idle.
  void Start(int fps);
  void PumpEvents(bool wait, EventTranslator& events);
  void AwaitStep(EventTranslator& events);

 private:
  void TakeEvents(EventTranslator& events);
  void UpdateGamepads(const EventTranslator& events);

  uint64_t nextStepAt_ = 0;
  bool justWaited_ = false;  // the step's wait has just taken the display's events
  uint64_t stepPeriod_ = 0;
  int takesSinceGamepadLook_ = 0;
};
