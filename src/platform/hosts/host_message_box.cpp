#include "platform/hosts/host_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/hosts/box_process.h"
#include "platform/hosts/stop_signals.h"
#include "platform/text/cp949.h"

namespace {

// Escape, or closing the box, answers as its escape button.
int EscapeAnswer(UINT type) { return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK; }

}  // namespace

int ShowHostMessageBox(SDL_Window* owner, const char* text, const char* caption, UINT type) {
  if (StopSignal() != 0) return EscapeAnswer(type);  // the run is ending
  BoxRequest request;
  request.type = type;
  request.captionCp949 = caption ? caption : "";
  request.textCp949 = text ? text : "";
  if (owner) {
    request.hasOwner = true;
    SDL_GetWindowPosition(owner, &request.owner.x, &request.owner.y);
    SDL_GetWindowSize(owner, &request.owner.width, &request.owner.height);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  int answer = 0;
  std::string error;
  const bool shown = ShowBoxInProcess(request, driver ? driver : "", &answer, &error);
  if (!shown && StopSignal() == 0) {
    std::fprintf(stderr, "messagebox: %s: %s (cannot be shown: %s)\n", Cp949ToUtf8(request.captionCp949).c_str(),
                 Cp949ToUtf8(request.textCp949).c_str(), error.c_str());
  }
  return shown && (answer == IDYES || answer == IDNO || answer == IDOK) ? answer : EscapeAnswer(type);
}
