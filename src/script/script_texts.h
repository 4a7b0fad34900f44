// The texts the story engine shows the player (CP949) and its error boxes.
#pragma once

#include "platform/win32.h"

inline constexpr const char kLoadErrorCaption[] = "\xBF\xC0\xB7\xF9";  // 오류
inline constexpr const char kScriptErrorCaption[] =
    "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xC0\xB7\xF9";  // 스크립트 오류
inline constexpr const char kSceneMissingCaption[] =
    "\xC6\xC4\xC0\xCF\xC0\xBB \xC3\xA3\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";  // 파일을 찾을 수 없습니다
inline constexpr const char kOpenFailedText[] =
    "\xC6\xC4\xC0\xCF\xC0\xBB \xBF\xAD\xC1\xF6 \xB8\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";  // 파일을 열지 못했습니다.
inline constexpr const char kNoHeaderText[] =
    "\xC7\xEC\xB4\xF5\xB8\xA6 \xC3\xA3\xC1\xF6 \xB8\xF8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";  // 헤더를 찾지 못했습니다.
inline constexpr const char kNoMemoryText[] =
    "\xB8\xDE\xB8\xF0\xB8\xAE \xBA\xCE\xC1\xB7\xC0\xB8\xB7\xCE \xC0\xDA\xB7\xE1\xB8\xA6 "
    "\xC0\xD0\xBE\xEE\xB5\xE9\xC0\xCF \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";  // 메모리 부족으로 자료를 읽어들일 수 없습니다.
inline constexpr const char kCompareErrorText[] = "\xBA\xF1\xB1\xB3 \xBF\xC0\xB7\xF9";         // 비교 오류
inline constexpr const char kChoiceErrorText[] = "\xBC\xB1\xC5\xC3\xC1\xF6 \xBF\xC0\xB7\xF9";  // 선택지 오류
inline constexpr const char kPlayerName[] = "\xB3\xAA";                                        // 나

// Every box of the story engine: no owner window, error icon.
inline void ShowError(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_ICONERROR); }
