// The drawn elements know nothing of the story that places them.
#include "render/texture.h"
#include "script/game_screen.h"
