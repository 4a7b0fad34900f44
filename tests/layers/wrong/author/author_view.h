// The author's view sees the story through its face, never the engine.
#pragma once

#include "script/game_screen.h"
#include "story/story_face.h"
