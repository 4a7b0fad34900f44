// The player's layer knows the story through its face alone.
#include "platform/win32.h"
#include "script/game_screen.h"
#include "story/story_face.h"
