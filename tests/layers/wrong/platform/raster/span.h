// The rasterizer sees pixels, never the DirectDraw objects.
#include "platform/pixels/pixel_buffer.h"
#include "platform/ddraw/direct_draw.h"
