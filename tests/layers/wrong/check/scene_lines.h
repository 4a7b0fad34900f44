// The checker asks what the game asks.
#include "platform/services.h"
#include "render/bitmap_surface.h"
