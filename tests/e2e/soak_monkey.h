// A monkey at the keyboard and mouse: an input script of random moves,
// clicks, right clicks, Enter, Space, Escape, close requests, minimise and
// restore and focus changes, the same for the same seed on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace soak_test {

// One line of script per event, for steps 1 to `steps`. Clicks favour the
// places where something can be hit (the title's items, the choice boxes,
// the message window's buttons), so that the monkey plays as well as it
// pokes. Every minimise and focus loss is undone a few events later, so the
// run never waits for input that will not come.
std::string MonkeyScript(uint32_t seed, int steps);

}  // namespace soak_test
