// The windows' pictures: loaded, then keyed so that full green is
// transparent; either step failing is a failed load.
#pragma once

#include "platform/win32.h"
#include "visual/picture.h"

inline int LoadKeyedPicture(Picture& picture, RenderDevice& device, const char* fileName) {
  if (picture.Load(device, fileName) < 0 || picture.UseColourKey() < 0) return E_FAIL;
  return 0;
}
