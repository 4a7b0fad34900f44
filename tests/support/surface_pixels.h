// A locked surface's memory as a pixel buffer, for tests that read or
// write pixels themselves.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"
#include "platform/pixels/pixel_buffer.h"

inline PixelBuffer LockedBuffer(const DDSURFACEDESC2& desc) {
  return PixelBuffer{static_cast<uint8_t*>(desc.lpSurface), static_cast<int>(desc.dwWidth),
                     static_cast<int>(desc.dwHeight), desc.lPitch, desc.ddpfPixelFormat};
}
