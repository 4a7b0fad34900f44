// Which of SDL's video drivers the real host tries, and starting the
// first that works: only drivers that show a window, unless the player
// named one, each with the way its windows' pictures go out.
#pragma once

#include <string>

// Starts SDL's video on the first driver that starts; false with why none
// did.
bool StartVideo(std::string* error);
