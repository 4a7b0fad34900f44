// The one line that tells of a message box and its answer, "CAPTION: TEXT
// -> Yes" in UTF-8 with the text's line breaks as blanks: how the headless
// host logs its boxes and the real host prints one it cannot show.
#pragma once

#include <string>

// Text and caption are CP949, or null; answer IDYES, IDNO or IDOK.
std::string MessageBoxLine(const char* text, const char* caption, int answer);
