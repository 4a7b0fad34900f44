// The program's two static objects, defined together so that they are
// constructed in this order and destroyed in the reverse one.
#include "app/game_app.h"
#include "shell/key_state.h"

GameApp g_gameApp;
KeyState g_keyState;
