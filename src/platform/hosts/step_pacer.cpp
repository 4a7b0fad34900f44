#include "platform/hosts/step_pacer.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/host.h"

namespace {

// A quarter of a second at 60 steps a second.
constexpr int kTakesBetweenGamepadLooks = 15;

}  // namespace

// SDL looks for gamepads at every poll of its events unless told not to
// (the real host tells it at start): two more system calls a step. An open
// pad is read at every poll; with none, one plugged in is looked for a few
// times a second.
void StepPacer::UpdateGamepads(const EventTranslator& events) {
  if (!events.HasGamepads() && ++takesSinceGamepadLook_ < kTakesBetweenGamepadLooks) return;
  takesSinceGamepadLook_ = 0;
  SDL_JoystickUpdate();
}

void StepPacer::TakeEvents(EventTranslator& events) {
  UpdateGamepads(events);
  SDL_Event event;
  while (SDL_PollEvent(&event)) events.Translate(event);
}

void StepPacer::Start(int fps) {
  if (fps > 0) stepPeriod_ = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(fps);
}

// Right after the step's wait, which looked at the display last, the
// display has nothing new for this step: asking again would cost a round
// of the X connection each step for nothing.
void StepPacer::PumpEvents(bool wait, EventTranslator& events) {
  if (!wait && justWaited_) {
    justWaited_ = false;
    return;
  }
  justWaited_ = false;
  SDL_Event event;
  if (wait && SDL_WaitEvent(&event)) events.Translate(event);
  TakeEvents(events);
}

// Sleeps until the step is due, then takes the display's events once: a
// wait on the display would ask the X connection again around every wake,
// several times a step. The game reads its input at the step, so events
// that came meanwhile are in time; what they post is dispatched before the
// step, which comes at the next call. A late step does not make the next
// ones hurry to catch up.
void StepPacer::AwaitStep(EventTranslator& events) {
  if (stepPeriod_ == 0) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  for (uint64_t now = SDL_GetPerformanceCounter(); now < nextStepAt_; now = SDL_GetPerformanceCounter()) {
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(((nextStepAt_ - now) * 1000000000 + frequency - 1) / frequency));
  }
  TakeEvents(events);
  justWaited_ = true;
  if (!MessageQueueEmpty()) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  nextStepAt_ = now - nextStepAt_ > stepPeriod_ ? now + stepPeriod_ : nextStepAt_ + stepPeriod_;
}
