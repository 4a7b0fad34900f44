// Writes a presented frame as an 8-bit RGB PNG file (headless screenshots).
#pragma once

#include <string>

#include "platform/host.h"

// false with the reason in error when the file cannot be written.
bool WritePng(const std::string& path, const FrameView& frame, std::string* error);
