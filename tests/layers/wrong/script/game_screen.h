// The engine sees the platform only through its public headers.
#include "platform/ddraw.h"
#include "platform/ddraw/direct_draw.h"
