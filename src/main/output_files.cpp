/*
 * Guards the run's standard streams and named files with functions that share no state of their
 * own. Closed descriptors are filled in rising order, the paths of the command line are compared
 * pair by pair, and at the end both output layers are flushed, so that a lost write becomes a
 * failing exit status.
 */
#include "main/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLostOutput = 1;

struct NamedFile {
  const char* option;
  std::string path;
};

// Files that exist are the same when their device and inode are; others
// when their absolute, normalised paths are.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  const bool firstExists = stat(a.c_str(), &first) == 0;
  const bool secondExists = stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists) {
    // A character device never counts as the same file, so /dev/null given to two options passes.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino && !S_ISCHR(first.st_mode);
  }
  // With neither file there yet, only the spelling can be compared: "out/../a.txt" and "a.txt"
  // come out equal, while symbolic links are not followed.
  if (firstExists != secondExists) return false;
  std::error_code error;
  const fs::path left = fs::absolute(a, error).lexically_normal();
  const fs::path right = fs::absolute(b, error).lexically_normal();
  return !error && left == right;
}

}  // namespace

void KeepStandardStreamsOpen() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // Only EBADF means closed. By the time 2 is tried, 0 and 1 are in use.
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free number: the one just found closed.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor && opened >= 0) close(opened);
  }
}

std::string OutputClash(const CommandLine& options) {
  std::vector<NamedFile> files;
  // Options left empty stay out of the list, or two unset ones would match each other.
  if (!options.inputPath.empty()) files.push_back({"--input", options.inputPath});
  if (!options.tracePath.empty()) files.push_back({"--trace", options.tracePath});
  for (const Screenshot& shot : options.screenshots) files.push_back({"--screenshot", shot.path});
  if (!options.audioOutPath.empty()) files.push_back({"--audio-out", options.audioOutPath});
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (!SameFile(files[i].path, files[j].path)) continue;
      return std::string(files[i].option) + " and " + files[j].option + " name one file '" + files[j].path + "'";
    }
  }
  return "";
}

int FinishStandardOutput(int status) {
  // A write that failed already (a text longer than the buffer) left its reason.
  const int earlier = std::ferror(stdout) ? errno : 0;
  // Cleared so that a value found after the flushes comes from them; otherwise the earlier reason
  // is used.
  errno = 0;
  std::cout.flush();
  const bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout;
  if (!lost) return status;
  const int reason = errno != 0 ? errno : earlier;
  std::fprintf(stderr, "lirae: cannot write the report: %s\n", reason != 0 ? std::strerror(reason) : "write failed");
  return kLostOutput;
}
