// Only the platform uses the machine's libraries.
#include <SDL.h>
#include <cstdint>
