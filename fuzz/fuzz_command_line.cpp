// Arbitrary words (one a line) as a command line: taken or refused in one
// line, the same way twice, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "main/command_line.h"

namespace {

// A word of argv holds no NUL: it ends the line as a newline does.
std::vector<std::string> Words(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\0') {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> words = Words(data, size);
  CommandLine first;
  CommandLine second;
  std::string error;
  std::string again;
  const bool parsed = ParseCommandLine(words, &first, &error);
  if (!parsed && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
  if (ParseCommandLine(words, &second, &again) != parsed || again != error) __builtin_trap();
  if (parsed && (first.scale < 0 || first.scale > 8 || first.fps < 0 || first.fps > 1000)) __builtin_trap();
  return 0;
}
