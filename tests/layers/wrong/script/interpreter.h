// A floor of the engine never includes one above it: the controller is the top.
#include "app/game_app.h"
#include "message/message_window.h"
