// The display number that Xvfb -displayfd reports once it accepts clients.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

// The server writes the number and its newline in two writes, and ends if
// the second finds the pipe closed: so the pipe is read to the newline.
// Empty when the server ends or stays silent for ten seconds first.
inline std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, 10000) == 1 && read(fd, &c, 1) == 1) {
    if (c == '\n') return number;
    number += c;
  }
  return "";
}
