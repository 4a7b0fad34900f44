/*
 * Starts the built program as a child process and turns what it leaves on disk into values a test
 * can compare. A headless play writes its input script to a scratch folder, runs the program
 * through the same launcher as any other command line, then parses the trace it wrote. Both levels
 * read their files into memory before removing their folder, so a result outlives the run.
 * Captured frames go to paths the caller chose and are decoded separately. Failures come back as
 * statuses, messages or false, and the tests do the asserting.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace e2e {
namespace {

// Points the descriptor at a new file; for the child between fork and exec.
bool Redirect(const char* path, int descriptor) {
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return false;
  // The duplicate stays open after the original is closed, and it survives exec, so the program
  // inherits it.
  const bool ok = dup2(file, descriptor) >= 0;
  close(file);
  return ok;
}

// A child killed by a signal gives -1000, the same value as a run that never started; a wait
// interrupted by a signal is simply retried.
int ExitStatus(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1000;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

}  // namespace

ProgramRun RunLirae(const std::vector<std::string>& arguments, const fs::path& workDir) {
  ProgramRun run;
  const fs::path capture = MakeScratchDirectory("lirae-e2e-run");
  if (capture.empty()) {
    run.errors = "no scratch folder for the program's output";
    return run;
  }
  const std::string outputPath = (capture / "stdout.txt").string();
  const std::string errorsPath = (capture / "stderr.txt").string();
  const std::string dir = workDir.string();
  std::vector<std::string> words = {LIRAE_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of words, which must not change or go away before exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The layer speaks as LANG says: every run alike, whatever the tester's.
  std::string lang = "LANG=C.UTF-8";
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // Five characters are compared, so the equals sign counts: LANG is replaced while LANGUAGE
    // passes through.
    if (std::strncmp(*variable, "LANG=", 5) != 0) environment.push_back(*variable);
  }
  environment.push_back(lang.data());
  environment.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    // Only the child gets here. It leaves with _exit, so the buffers and exit handlers copied from
    // the test process don't run a second time; 127 is the shell's status for a command that could
    // not be run.
    if ((!dir.empty() && chdir(dir.c_str()) != 0) || !Redirect(outputPath.c_str(), STDOUT_FILENO) ||
        !Redirect(errorsPath.c_str(), STDERR_FILENO)) {
      _exit(127);
    }
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  if (child > 0) run.status = ExitStatus(child);
  run.output = ReadFileText(outputPath);
  run.errors = ReadFileText(errorsPath);
  fs::remove_all(capture);
  return run;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> MessageBoxes(const std::string& errors) {
  static const std::string kPrefix = "messagebox: ";
  std::vector<std::string> boxes;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kPrefix, 0) == 0) boxes.push_back(line.substr(kPrefix.size()));
  }
  return boxes;
}

// The quotes and colon belong to the key, so asking for state does not stop at messageState. A
// missing field gives npos, which is past any text length, so the callers' bounds checks cover it
// too.
size_t TraceLine::ValueStart(const char* name) const {
  const std::string key = std::string("\"") + name + "\":";
  const size_t at = text_.find(key);
  return at == std::string::npos ? at : at + key.size();
}

int TraceLine::Int(const char* name, int missing) const {
  const size_t at = ValueStart(name);
  return at == std::string::npos ? missing : std::atoi(text_.c_str() + at);
}

std::string TraceLine::String(const char* name) const {
  size_t at = ValueStart(name);
  std::string value;
  if (at >= text_.size() || text_[at] != '"') return value;
  for (++at; at < text_.size() && text_[at] != '"'; ++at) {
    // The character after a backslash is kept as it stands, so a doubled backslash in a scene path
    // becomes one.
    if (text_[at] == '\\' && at + 1 < text_.size()) ++at;
    value += text_[at];
  }
  return value;
}

std::vector<int> TraceLine::List(const char* name) const {
  size_t at = ValueStart(name);
  std::vector<int> values;
  if (at >= text_.size() || text_[at] != '[') return values;
  // For [4,-1] this reads 4, steps over the comma, reads -1 and stops at the bracket. Without a
  // closing bracket the search gives npos, which also ends the loop.
  for (++at; at < text_.size() && text_[at] != ']';) {
    values.push_back(std::atoi(text_.c_str() + at));
    at = text_.find_first_of(",]", at);
    if (at < text_.size() && text_[at] == ',') ++at;
  }
  return values;
}

std::vector<TraceLine> ReadTrace(const fs::path& path) {
  std::vector<TraceLine> trace;
  std::istringstream in(ReadFileText(path));
  for (std::string line; std::getline(in, line);) trace.emplace_back(line);
  return trace;
}

HeadlessRun PlayHeadless(const fs::path& game, int steps, const std::string& input,
                         const std::vector<Screenshot>& shots, const std::vector<std::string>& more) {
  HeadlessRun run;
  const fs::path dir = MakeScratchDirectory("lirae-e2e-play");
  if (dir.empty()) {
    run.errors = "no scratch folder for the input and the trace";
    return run;
  }
  const fs::path script = dir / "input.txt";
  const fs::path trace = dir / "trace.jsonl";
  WriteFileText(script, input);
  std::vector<std::string> arguments = {"--headless",          "--game",  game.string(),   "--frames",
                                        std::to_string(steps), "--input", script.string(), "--trace",
                                        trace.string()};
  for (const Screenshot& shot : shots) {
    arguments.push_back("--screenshot");
    arguments.push_back(std::to_string(shot.step) + ":" + shot.path);
  }
  arguments.insert(arguments.end(), more.begin(), more.end());
  // Assigns only the base part: status, output and errors; the trace is filled next, before its
  // folder goes.
  static_cast<ProgramRun&>(run) = RunLirae(arguments);
  run.trace = ReadTrace(trace);
  fs::remove_all(dir);
  return run;
}

bool ReadPng(const fs::path& path, Frame* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The buffer size below depends on this format as well as on the width and height from the
  // header, so it is set between the two reads.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return false;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.clear();
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Bytes FB, DC, 6A become 0x00FBDC6A.
    out->pixels.push_back((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  }
  return true;
}

std::map<std::string, std::string> EntriesBelow(const fs::path& dir, const std::vector<fs::path>& skipped) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    // Paths are compared as spelled, so a skipped folder must be written with the same leading dir
    // as the one passed in.
    if (std::find(skipped.begin(), skipped.end(), it->path()) != skipped.end()) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = it->symlink_status();
    std::string& entry = entries[it->path().lexically_relative(dir).string()];
    if (fs::is_symlink(status)) {
      entry = "link to " + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(status)) {
      const std::string bytes = ReadFileText(it->path());
      // std::hash is only sure to repeat within one execution, so compare these entries inside a
      // single test process, never with stored ones.
      entry = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    } else {
      entry = fs::is_directory(status) ? "folder" : "special";
    }
  }
  return entries;
}

fs::path OnlyFolder(const fs::path& dir) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory()) return entry.path();
  }
  return {};
}

std::string TestNameOf(const std::string& caseName) {
  std::string name;
  for (const char c : caseName) {
    // The cast matters because isalnum is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

}  // namespace e2e
