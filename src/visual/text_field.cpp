/*
 * Fills a fixed-size field with terminated text; null text counts as empty, and a field of size
 * zero is left untouched.
 */
#include "visual/text_field.h"

#include <cstring>
#include <string_view>

#include "base/cp949_rule.h"

void CopyToTextField(char* field, size_t fieldSize, const char* text) {
  if (fieldSize == 0) return;
  const std::string_view source = text ? text : "";
  const size_t length = Cp949CutLength(source, fieldSize - 1);
  std::memcpy(field, source.data(), length);
  field[length] = '\0';
}
