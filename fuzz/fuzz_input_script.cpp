// Arbitrary bytes as an input script: parsed or refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<InputEvent> events;
  std::string error;
  const bool parsed = ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &events, &error);
  if (!parsed && error.rfind("line ", 0) != 0) __builtin_trap();
  for (size_t i = 1; parsed && i < events.size(); ++i) {
    if (events[i - 1].step > events[i].step) __builtin_trap();
  }
  return 0;
}
