// A virtual X server for the tests that need a display: Xvfb on a display
// number it picks itself, with only its built-in fonts, as on a fresh
// machine that has none of the X server's core fonts; and a test suite
// that shares one.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/display_number.h"

class VirtualXServer {
 public:
  VirtualXServer() = default;
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;
  ~VirtualXServer() { Stop(); }

  // False when Xvfb is missing or does not start; screen as WIDTHxHEIGHTxDEPTH.
  bool Start(const std::string& screen = "800x600x24") {
    int ends[2];
    if (pipe(ends) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed midway leaves no server behind
      close(ends[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      dup2(devNull, STDOUT_FILENO);
      const std::string fd = std::to_string(ends[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-fp", "built-ins", "-screen", "0",
             screen.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    const std::string number = pid_ > 0 ? ReadDisplayNumber(ends[0]) : "";
    close(ends[0]);
    if (number.empty()) {
      Stop();
      return false;
    }
    display_ = ":" + number;
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    display_.clear();
  }

  // ":N"; empty when the server is not running.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// A suite whose tests share one virtual X server, started for the suite;
// each test is skipped where Xvfb cannot start. A fixture's own SetUp calls
// this one first and returns when IsSkipped().
template <class Base>
class OnVirtualXServer : public Base {
 protected:
  static void SetUpTestSuite() { haveServer_ = server_.Start(); }
  static void TearDownTestSuite() { server_.Stop(); }
  void SetUp() override {
    if (!haveServer_) GTEST_SKIP() << "no Xvfb to show the window on (tools/install-deps.sh installs it)";
    Base::SetUp();
  }

  static inline VirtualXServer server_;
  static inline bool haveServer_ = false;
};
