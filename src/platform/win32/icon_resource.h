// The pixels behind an HICON, for the real host's window icon.
#pragma once

#include <cstdint>
#include <vector>

struct IconResource {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, rows top-down
};
