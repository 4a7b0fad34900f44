// The platform never includes the game.
#include "platform/dmusic.h"
#include "music/music_player.h"
