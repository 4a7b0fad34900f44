/*
 * Shows a modal box and returns its answer, or decides the answer without one. A stop signal is
 * checked first, then whether SDL's video is running, then whether the window opens; only past all
 * three does the box run and wait for the player.
 */
#include "platform/hosts/host_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/hosts/box_window.h"
#include "platform/hosts/message_box_line.h"
#include "platform/hosts/stop_signals.h"

namespace {

// Escape, or closing the box, answers as its cancel button.
int CancelAnswer(UINT type) { return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK; }

// Answers Yes where CancelAnswer says No, so the two must not be merged.
int NotShown(const BoxRequest& request, const std::string& why) {
  const int answer = (request.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  const std::string line = MessageBoxLine(request.textCp949.c_str(), request.captionCp949.c_str(), answer);
  std::fprintf(stderr, "messagebox: %s (cannot be shown: %s)\n", line.c_str(), why.c_str());
  return answer;
}

}  // namespace

int ShowHostMessageBox(SDL_Window* owner, const char* text, const char* caption, UINT type,
                       const std::function<void()>& repaintOwner) {
  if (StopSignal() != 0) return CancelAnswer(type);  // the run is ending
  BoxRequest request;
  request.type = type;
  // A null caption or text becomes an empty string, since a std::string must not be built from
  // null.
  request.captionCp949 = caption ? caption : "";
  request.textCp949 = text ? text : "";
  request.owner = owner;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return NotShown(request, "no display");
  std::string error;
  const std::unique_ptr<BoxWindow> box = BoxWindow::Open(request, &error);
  if (!box) return NotShown(request, error);
  return box->Run(repaintOwner);
}
