/*
 * Reads a scene file line by line through a 64 KB buffer and builds scene file names. Open
 * resolves the name and opens the file under a size limit; Next then assembles lines, taking plain
 * runs in one copy and line ends through Peek and Get. All of them share the buffer position, so
 * Rewind has to empty the buffer as well as move the file.
 */
#include "script/scene_file.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "platform/services.h"

SceneLineReader::~SceneLineReader() { Close(); }

bool SceneLineReader::Open(const char* windowsName) {
  Close();
  refusal_.clear();
  const std::optional<std::string> path = ResolveGamePath(windowsName, &refusal_);
  if (!path) return false;
  const int fd = OpenDataFile(*path, kMaxSceneFileBytes, nullptr, &refusal_);
  // On success the stream owns the descriptor and Close releases both; if fdopen fails, the
  // descriptor has to be closed separately.
  if (fd >= 0) file_ = fdopen(fd, "rb");
  if (file_ == nullptr) {
    if (fd >= 0) close(fd);
    return false;
  }
  Rewind();
  return true;
}

void SceneLineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void SceneLineReader::Rewind() {
  if (file_ != nullptr) std::rewind(file_);
  bufferPos_ = bufferEnd_ = 0;
  lineNumber_ = 0;
  nextLineNumber_ = 1;
  line_[0] = '\0';
}

int SceneLineReader::Peek() {
  if (bufferPos_ == bufferEnd_) {
    bufferPos_ = 0;
    bufferEnd_ = file_ == nullptr ? 0 : std::fread(buffer_, 1, sizeof buffer_, file_);
    if (bufferEnd_ == 0) return EOF;
  }
  // The buffer is unsigned, so a byte 0xFF comes back as 255 and is not taken for EOF.
  return buffer_[bufferPos_];
}

int SceneLineReader::Get() {
  const int c = Peek();
  if (c != EOF) ++bufferPos_;
  return c;
}

// The bytes at the buffer's position before the next CR or LF, at most
// limit of them.
size_t SceneLineReader::PlainRun(size_t limit) const {
  const unsigned char* start = buffer_ + bufferPos_;
  const size_t available = std::min(limit, bufferEnd_ - bufferPos_);
  const void* newline = std::memchr(start, '\n', available);
  const size_t beforeNewline = newline ? static_cast<const unsigned char*>(newline) - start : available;
  // Only the part before the LF is searched: in "ab", CR, LF the first search gives 3 and this one
  // 2.
  const void* carriageReturn = std::memchr(start, '\r', beforeNewline);
  return carriageReturn ? static_cast<const unsigned char*>(carriageReturn) - start : beforeNewline;
}

bool SceneLineReader::Next() {
  size_t length = 0;
  lineNumber_ = nextLineNumber_;
  while (length < sizeof line_ - 1) {
    // Plain bytes go over in one copy; line ends one at a time.
    if (Peek() != EOF) {
      const size_t run = PlainRun(sizeof line_ - 1 - length);
      std::memcpy(line_ + length, buffer_ + bufferPos_, run);
      length += run;
      bufferPos_ += run;
      // A full buffer stops here, keeping the last byte for the terminator.
      if (length == sizeof line_ - 1) break;
    }
    int c = Get();
    if (c == EOF) break;
    // Text mode: CR LF reads as LF.
    if (c == '\r' && Peek() == '\n') c = Get();
    // A CR with no LF after it is stored as an ordinary byte and does not end the line.
    line_[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line_[length] = '\0';
  // The count rises only after a newline, so the pieces of a 600-byte line, 511 and 89 bytes,
  // carry the same line number.
  if (length > 0 && line_[length - 1] == '\n' && nextLineNumber_ < INT_MAX) ++nextLineNumber_;
  return length > 0;
}

std::string SceneFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "scene\\scn%03d.txt", number);
  return name;
}
