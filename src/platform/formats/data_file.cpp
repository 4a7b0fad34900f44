/*
 * Opens and reads regular files up to a byte limit, giving the cause of a refusal as text in
 * *reason. OpenDataFile makes the checks and the other functions go through it, so a full read, a
 * partial read and the bare readability test refuse the same files. Its caller owns the returned
 * descriptor; the functions built on it close theirs before returning.
 */
#include "platform/formats/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// 1073741824 gives "1024 MB"; 1500000 is no whole multiple and gives "1500000 bytes".
std::string ByteCount(uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

int OpenDataFile(const std::string& path, uint64_t byteLimit, uint64_t* size, std::string* reason) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  // The open descriptor is examined, not the path, so the file checked is the file read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = "not a regular file";
    close(fd);
    return -1;
  }
  if (static_cast<uint64_t>(info.st_size) > byteLimit) {
    *reason = "larger than " + ByteCount(byteLimit);
    close(fd);
    return -1;
  }
  // Reads of a regular file never block; clear the flag so nothing below
  // mistakes a short read for "try again".
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
  return fd;
}

bool ReadDataFileStart(const std::string& path, uint64_t byteLimit, size_t maxBytes, std::vector<uint8_t>* bytes,
                       uint64_t* size, std::string* reason) {
  const int fd = OpenDataFile(path, byteLimit, size, reason);
  if (fd < 0) return false;
  // A 5000-byte file with maxBytes 1000 gets a 1000-byte buffer. size must not be null here.
  bytes->assign(static_cast<size_t>(std::min<uint64_t>(*size, maxBytes)), 0);
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *reason = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<size_t>(got);
  }
  close(fd);
  // After an early end of file *size drops to what was read; otherwise it stays the whole file's
  // size, even when maxBytes cut the read short.
  if (done < bytes->size()) *size = done;
  bytes->resize(done);
  return true;
}

bool ReadDataFile(const std::string& path, uint64_t byteLimit, std::vector<uint8_t>* bytes, std::string* reason) {
  uint64_t size = 0;
  return ReadDataFileStart(path, byteLimit, SIZE_MAX, bytes, &size, reason);
}

bool IsReadableDataFile(const std::string& path, uint64_t byteLimit, std::string* reason) {
  const int fd = OpenDataFile(path, byteLimit, nullptr, reason);
  if (fd < 0) return false;
  close(fd);
  return true;
}
