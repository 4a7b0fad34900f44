// The engine knows neither the program nor the checker.
#include "app/game_app.h"
#include "main/trace.h"
