#include "main/escaped_standard_error.h"

#include <string>

#include "base/shown_text.h"

namespace {

struct EscapedStream {
  FILE* target;
  bool afterC2 = false;  // the last byte written may begin a C1 control
};

ssize_t WriteEscaped(void* cookie, const char* data, size_t size) {
  if (size == 0) return 0;
  auto* stream = static_cast<EscapedStream*>(cookie);
  std::string text = stream->afterC2 ? "\xc2" : "";
  text.append(data, size);
  std::string shown = ShownText(text, true);
  // A C1 control cut between two writes: its lead byte went out with the
  // first, as itself, and only the second byte is shown escaped.
  if (stream->afterC2) shown.erase(0, shown[0] == '\xc2' ? 1 : 4);
  stream->afterC2 = data[size - 1] == '\xc2';
  if (std::fwrite(shown.data(), 1, shown.size(), stream->target) != shown.size()) return -1;
  return static_cast<ssize_t>(size);
}

int CloseEscaped(void* cookie) {
  delete static_cast<EscapedStream*>(cookie);
  return 0;
}

// Unbuffered as stderr is: each line goes out when it is printed.
FILE* Opened(EscapedStream* stream, cookie_close_function_t* close) {
  FILE* escaping = fopencookie(stream, "w", cookie_io_functions_t{nullptr, WriteEscaped, nullptr, close});
  if (escaping != nullptr) std::setvbuf(escaping, nullptr, _IONBF, 0);
  return escaping;
}

}  // namespace

FILE* OpenEscapingStream(FILE* target) {
  auto* stream = new EscapedStream{target};
  FILE* escaping = Opened(stream, CloseEscaped);
  if (escaping == nullptr) delete stream;
  return escaping;
}

void EscapeStandardError() {
  // Never closed: it lives as long as the run.
  static EscapedStream stream{stderr};
  FILE* escaping = Opened(&stream, nullptr);
  if (escaping != nullptr) stderr = escaping;
}
