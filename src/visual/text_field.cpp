#include "visual/text_field.h"

#include <cstring>

namespace {

bool HighBit(unsigned char byte) { return (byte & 0x80) != 0; }

// Bytes of the character starting at text[i].
size_t CharacterLength(const char* text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return HighBit(lead) && HighBit(next) ? 2 : 1;
}

}  // namespace

void CopyToTextField(char* field, size_t fieldSize, const char* text) {
  if (fieldSize == 0) return;
  size_t length = 0;
  if (text) {
    while (text[length] != '\0') {
      const size_t step = CharacterLength(text, length);
      if (length + step > fieldSize - 1) break;
      length += step;
    }
    std::memcpy(field, text, length);
  }
  field[length] = '\0';
}
