/*
 * Joins caption, text and answer into one UTF-8 line.
 */
#include "platform/hosts/message_box_line.h"

#include "platform/text/cp949.h"
#include "platform/win32.h"

namespace {

const char* AnswerName(int answer) {
  if (answer == IDYES) return "Yes";
  if (answer == IDNO) return "No";
  return "OK";
}

}  // namespace

std::string MessageBoxLine(const char* text, const char* caption, int answer) {
  std::string line = Cp949ToUtf8(caption ? caption : "") + ": " + Cp949ToUtf8(text ? text : "");
  // Bytes of a multi-byte UTF-8 character are never CR or LF, so going byte by byte cannot split
  // one. CR LF becomes two blanks.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line + " -> " + AnswerName(answer);
}
