// The real host shows its message box from a process of its own, a fresh
// copy of the program with an SDL of its own: a stop signal can then end
// the box at once (stop_signals), and the game's SDL state is untouched.
// The copy learns the request over a socket and answers over it; it
// shows the box before the program's own start would run.
#pragma once

#include <string>

#include "platform/hosts/box_window.h"

// Shows the box on videoDriver (SDL's name for it); true with the answer,
// false with why in error when the box could not be shown or was ended.
bool ShowBoxInProcess(const BoxRequest& request, const std::string& videoDriver, int* answer, std::string* error);
