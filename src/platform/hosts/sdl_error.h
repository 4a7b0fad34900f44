// SDL's reason for a call that failed. SDL leaves the text of an earlier
// failure in place when it gives none, so it is cleared before the call.
#pragma once

#include <SDL.h>

#include <string>

// The reason the calls since the last SDL_ClearError gave, or otherwise.
inline std::string SdlErrorOr(const std::string& otherwise) {
  const char* reason = SDL_GetError();
  return reason && *reason ? reason : otherwise;
}

// Why SDL_GetWindowSurface, called after SDL_ClearError, gave none.
inline std::string NoSurfaceReason() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return SdlErrorOr(std::string("the ") + (driver ? driver : "video") + " driver gave the window no surface");
}
