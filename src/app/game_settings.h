// Moved to settings/game_settings.h; kept while main/launcher.cpp includes it here.
#pragma once

#include "settings/game_settings.h"
