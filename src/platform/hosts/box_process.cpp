/*
 * Shows a message box in a second run of this same program and brings the answer back over a
 * socket pair. ShowBoxInProcess forks and executes the program again with the socket's number in
 * the environment, sends the encoded request, waits for one number and reaps the child. In the
 * copy, ServeBoxWhenAsked finds that variable before main, runs ServeBox and exits, so the normal
 * start is never reached. Encode and Decode must agree on the order of the fields.
 */
#include "platform/hosts/box_process.h"

#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hosts/stop_signals.h"

extern char** environ;

namespace {

// Names the socket in the copy's environment.
constexpr const char* kSocketVariable = "LIRAE_BOX_SOCKET";
// The most bytes GetText accepts for one string; a longer one makes Decode fail.
constexpr size_t kMostText = 1 << 20;

// Written in the machine's own byte order, which suits both ends as they run the same program on
// one machine.
void PutNumber(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Six numbers come first, matching the six values Decode reads, then three texts, each preceded by
// its length.
std::string Encode(const BoxRequest& request, const std::string& videoDriver) {
  std::string out;
  PutNumber(out, request.type);
  PutNumber(out, request.hasOwner ? 1 : 0);
  for (const int value : {request.owner.x, request.owner.y, request.owner.width, request.owner.height}) {
    PutNumber(out, static_cast<uint32_t>(value));
  }
  PutText(out, videoDriver);
  PutText(out, request.captionCp949);
  PutText(out, request.textCp949);
  return out;
}

// A stream socket may hand over fewer bytes than asked for, so this reads on until size is
// reached. The other end closing early counts as failure, which is how the parent learns that the
// box died.
bool ReadAll(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    // Without MSG_NOSIGNAL, writing to a process that has gone would raise SIGPIPE and end this
    // one; with it the call merely fails.
    const ssize_t sent = send(fd, at, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool GetNumber(int fd, uint32_t* value) { return ReadAll(fd, value, sizeof *value); }

bool GetText(int fd, std::string* text) {
  uint32_t size = 0;
  // The length is checked before the resize, so a wrong number cannot ask for a huge allocation.
  if (!GetNumber(fd, &size) || size > kMostText) return false;
  text->resize(size);
  return ReadAll(fd, text->data(), size);
}

bool Decode(int fd, BoxRequest* request, std::string* videoDriver) {
  uint32_t values[6];
  for (uint32_t& value : values) {
    if (!GetNumber(fd, &value)) return false;
  }
  request->type = values[0];
  request->hasOwner = values[1] != 0;
  request->owner = BoxRect{static_cast<int>(values[2]), static_cast<int>(values[3]), static_cast<int>(values[4]),
                           static_cast<int>(values[5])};
  return GetText(fd, videoDriver) && GetText(fd, &request->captionCp949) && GetText(fd, &request->textCp949);
}

// In the copy: shows the box and answers; the status says whether it could.
int ServeBox(int fd) {
  BoxRequest request;
  std::string videoDriver;
  // Exit statuses: 2 when the socket fails, 3 when the box cannot be shown, 0 once the answer is
  // sent.
  if (!Decode(fd, &request, &videoDriver)) return 2;
  // The hints go before SDL_Init, which picks the video driver.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriver.c_str());
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A few pixels drawn once: no GL rasterizer for them.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lirae: the box has no display: %s\n", SDL_GetError());
    return 3;
  }
  std::string error;
  std::unique_ptr<BoxWindow> box = BoxWindow::Open(request, &error);
  if (!box) {
    std::fprintf(stderr, "lirae: %s\n", error.c_str());
    return 3;
  }
  const uint32_t answer = static_cast<uint32_t>(box->Run());
  return WriteAll(fd, &answer, sizeof answer) ? 0 : 2;
}

// Before the program's start: the copy made to show a box does only that.
[[gnu::constructor]] void ServeBoxWhenAsked() {
  // In an ordinary start the variable is absent and the program goes on to main.
  const char* socket = std::getenv(kSocketVariable);
  if (!socket || !*socket) return;
  const int fd = std::atoi(socket);
  // Removed so that a process started from here would not take itself for a copy too.
  unsetenv(kSocketVariable);
  std::fflush(stderr);
  // Leaves without running exit handlers or static destructors, as main never ran.
  _exit(ServeBox(fd));
}

// The copy's environment: ours, and the socket it answers on.
std::vector<std::string> CopyEnvironment(int fd) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    // An inherited value is dropped so that the copy finds only the one added below.
    if (std::strncmp(*entry, kSocketVariable, std::strlen(kSocketVariable)) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(std::string(kSocketVariable) + "=" + std::to_string(fd));
  return environment;
}

}  // namespace

bool ShowBoxInProcess(const BoxRequest& request, const std::string& videoDriver, int* answer, std::string* error) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    *error = std::string("no socket for the box: ") + std::strerror(errno);
    return false;
  }
  // Everything the copy needs is made before the fork: after it, only
  // calls that are safe in a child of a threaded process.
  const std::vector<std::string> environment = CopyEnvironment(ends[1]);
  // These pointers lead into environment's strings, so that vector must stay alive and unchanged
  // until execve.
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  char name[] = "lirae";
  char* argv[] = {name, nullptr};
  BeginBoxProcess();
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // Both ends were made close-on-exec; clearing the flag on this one lets it survive execve
    // under the number named in the environment.
    fcntl(ends[1], F_SETFD, 0);
    execve("/proc/self/exe", argv, envp.data());
    // Reached only if execve failed. The parent's exit handlers must not run in the child, hence
    // _exit.
    _exit(127);
  }
  // If the parent kept this end open, ReadAll would never see the stream end when the child dies,
  // and would wait for good.
  close(ends[1]);
  const std::string message = Encode(request, videoDriver);
  uint32_t chosen = 0;
  const bool answered =
      child > 0 && WriteAll(ends[0], message.data(), message.size()) && ReadAll(ends[0], &chosen, sizeof chosen);
  // Closed before the wait, so a child still reading the request sees the end of the stream
  // instead of blocking both processes.
  close(ends[0]);
  int status = 0;
  // Reaps the child, trying again when a signal interrupts the wait.
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EndBoxProcess();
  if (child < 0) {
    *error = std::string("cannot start the box: ") + std::strerror(errno);
    return false;
  }
  if (!answered) {
    *error = "the box ended without an answer";
    return false;
  }
  *answer = static_cast<int>(chosen);
  return true;
}
