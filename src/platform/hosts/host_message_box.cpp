#include "platform/hosts/host_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/hosts/stop_signals.h"
#include "platform/text/cp949.h"

namespace {

// "예" / "아니요" / "확인"
constexpr const char* kYesCp949 = "\xBF\xB9";
constexpr const char* kNoCp949 = "\xBE\xC6\xB4\xCF\xBF\xE4";
constexpr const char* kOkCp949 = "\xC8\xAE\xC0\xCE";

struct BoxButtons {
  SDL_MessageBoxButtonData data[2];
  int count;
};

BoxButtons ButtonsFor(UINT type, const std::string& yes, const std::string& no, const std::string& ok) {
  constexpr Uint32 kBoth = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  if ((type & MB_TYPEMASK) != MB_YESNO) return BoxButtons{{{kBoth, IDOK, ok.c_str()}, {}}, 1};
  const bool noIsDefault = (type & MB_DEFMASK) == MB_DEFBUTTON2;
  const Uint32 yesFlags = noIsDefault ? 0 : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 noFlags =
      SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | (noIsDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0);
  return BoxButtons{{{yesFlags, IDYES, yes.c_str()}, {noFlags, IDNO, no.c_str()}}, 2};
}

// Escape, or closing the box, answers as its escape button.
int EscapeAnswer(UINT type) { return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK; }

}  // namespace

int ShowHostMessageBox(SDL_Window* owner, const char* text, const char* caption, UINT type) {
  if (StopSignal() != 0) return EscapeAnswer(type);  // the run is ending
  const std::string textUtf8 = Cp949ToUtf8(text ? text : "");
  const std::string captionUtf8 = Cp949ToUtf8(caption ? caption : "");
  const std::string yes = Cp949ToUtf8(kYesCp949);
  const std::string no = Cp949ToUtf8(kNoCp949);
  const std::string ok = Cp949ToUtf8(kOkCp949);
  const BoxButtons buttons = ButtonsFor(type, yes, no, ok);
  SDL_MessageBoxData box{};
  box.flags = ((type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : 0) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = owner;
  box.title = captionUtf8.c_str();
  box.message = textUtf8.c_str();
  box.numbuttons = buttons.count;
  box.buttons = buttons.data;
  int chosen = -1;
  BeginBoxProcess();
  const int shown = SDL_ShowMessageBox(&box, &chosen);
  EndBoxProcess();
  if (shown != 0 && StopSignal() == 0) {
    std::fprintf(stderr, "messagebox: %s: %s (cannot be shown: %s)\n", captionUtf8.c_str(), textUtf8.c_str(),
                 SDL_GetError());
  }
  return chosen == IDYES || chosen == IDNO || chosen == IDOK ? chosen : EscapeAnswer(type);
}
