// The rasterizer sees pixels, never the DirectDraw objects.
#include "platform/ddraw/direct_draw.h"
#include "platform/pixels/pixel_buffer.h"
