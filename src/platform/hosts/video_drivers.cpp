#include "platform/hosts/video_drivers.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A text console (/dev/ttyN) is where the kernel's display may be taken.
bool OnConsole() {
  const char* terminal = isatty(STDIN_FILENO) ? ttyname(STDIN_FILENO) : nullptr;
  const std::string name = terminal ? terminal : "";
  return name.size() > 8 && name.rfind("/dev/tty", 0) == 0 && name[8] >= '0' && name[8] <= '9';
}

// SDL would otherwise fall back to a driver that draws where nobody sees.
// X11 comes before Wayland when both are there, as SDL itself orders them.
std::vector<std::string> VideoDrivers() {
  if (IsSet("SDL_VIDEODRIVER")) return {std::getenv("SDL_VIDEODRIVER")};
  std::vector<std::string> drivers;
  if (IsSet("DISPLAY")) drivers.push_back("x11");
  if (IsSet("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty() && OnConsole()) drivers.push_back("kmsdrm");
  return drivers;
}

// The frame is composed in memory already: on X11, copying it out through
// shared memory costs less than driving a GL rasterizer, which on machines
// without a GPU is software too. Other drivers, Wayland's among them, have no
// framebuffer of their own: forbidding the texture would leave the window
// without a surface. SDL decides this when the video starts. The
// environment's SDL_FRAMEBUFFER_ACCELERATION still wins.
void SetFramebufferWay(const std::string& driver) {
  if (driver == "x11") {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  } else {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
}

}  // namespace

bool StartVideo(std::string* error) {
  const std::vector<std::string> drivers = VideoDrivers();
  if (drivers.empty()) {
    *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set and this is no text console";
    return false;
  }
  std::string reasons;
  for (const std::string& driver : drivers) {
    SetFramebufferWay(driver);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reasons += (reasons.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  *error = "no display: " + reasons;
  return false;
}
