// The face shows plain values, never the engine behind it.
#include "app/game_app.h"
#include "story/story_layer.h"
