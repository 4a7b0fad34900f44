// What every screen shares sits below the drawing.
#include "render/render_device.h"
#include "settings/game_settings.h"
