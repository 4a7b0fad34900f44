// The program alone picks a host.
#include "check/story_check.h"
#include "platform/hosts/headless_host.h"
#include "script/game_screen.h"
