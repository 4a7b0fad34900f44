// Fixed-size text fields of the visual elements.
#pragma once

#include <cstddef>

// Copies text into a field of fieldSize bytes (terminator included). A text
// that does not fit is cut after its last whole CP949 character, so a
// two-byte character is never split in half.
void CopyToTextField(char* field, size_t fieldSize, const char* text);
