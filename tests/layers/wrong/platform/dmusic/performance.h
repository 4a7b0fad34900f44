// The platform never includes the game.
#include "music/music_player.h"
#include "platform/dmusic.h"
