// Writes a presented frame as an 8-bit RGB PNG file (headless screenshots).
#pragma once

#include <cstdint>
#include <string>

// false with the reason in error when the file cannot be written.
// pixels: width x height in 0x00RRGGBB, rows top-down and packed.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);
