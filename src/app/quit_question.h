// The question both ways of quitting ask: the title's quit item and the
// window's close button.
#pragma once

#include "platform/win32.h"

// "정말로 끝내시겠습니까?" / "확인", Yes and No with No the default; true on Yes.
inline bool AskToQuit(HWND owner) {
  constexpr const char* kQuestion =
      "\xC1\xA4\xB8\xBB\xB7\xCE \xB3\xA1\xB3\xBB\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";
  constexpr const char* kCaption = "\xC8\xAE\xC0\xCE";
  return MessageBoxA(owner, kQuestion, kCaption, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
