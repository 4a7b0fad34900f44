#include "e2e/demo_playthrough.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace demo_test {
namespace {

namespace fs = std::filesystem;

// Centres of the three choice boxes' hit areas.
constexpr int kBoxX[3] = {290, 320, 350};
constexpr int kBoxY[3] = {125, 190, 255};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The trace is one flat JSON object a line; these read its few field kinds.
size_t ValueStart(const std::string& line, const char* name) {
  const std::string key = std::string("\"") + name + "\":";
  const size_t at = line.find(key);
  return at == std::string::npos ? at : at + key.size();
}

int IntField(const std::string& line, const char* name, int missing) {
  const size_t at = ValueStart(line, name);
  return at == std::string::npos ? missing : std::atoi(line.c_str() + at);
}

std::string StringField(const std::string& line, const char* name) {
  size_t at = ValueStart(line, name);
  if (at == std::string::npos || line[at] != '"') return "";
  std::string value;
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] == '\\') ++at;
    value += line[at];
  }
  return value;
}

std::vector<int> ListField(const std::string& line, const char* name) {
  std::vector<int> values;
  size_t at = ValueStart(line, name);
  if (at == std::string::npos || line[at] != '[') return values;
  for (++at; line[at] != ']'; at = line.find_first_of(",]", at)) {
    if (line[at] == ',') ++at;
    values.push_back(std::atoi(line.c_str() + at));
  }
  return values;
}

std::vector<TraceStep> ReadTrace(const fs::path& path) {
  std::vector<TraceStep> trace;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) {
    TraceStep step;
    step.step = IntField(line, "step", 0);
    step.state = IntField(line, "state", -1);
    step.scene = StringField(line, "scene");
    step.messageState = IntField(line, "messageState", -1);
    step.selectionOpen = IntField(line, "selectionOpen", 0) == 1;
    step.variables = ListField(line, "variables");
    trace.push_back(std::move(step));
  }
  return trace;
}

std::vector<int> SelectionOpenings(const std::vector<TraceStep>& trace) {
  std::vector<int> steps;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].selectionOpen && (i == 0 || !trace[i - 1].selectionOpen)) steps.push_back(trace[i].step);
  }
  return steps;
}

// Inputs that differ only in repeating the last choice are the same run.
std::vector<int> Canonical(std::vector<int> choices) {
  while (choices.size() > 1 && choices.back() == choices[choices.size() - 2]) choices.pop_back();
  return choices;
}

}  // namespace

std::string TempDirectory() {
  std::string pattern = (fs::temp_directory_path() / "lirae-demo-e2e-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : "";
}

DemoPlayer& SharedPlayer() {
  static DemoPlayer player;
  return player;
}

const Playthrough& DemoPlayer::Play(const std::vector<int>& choices, const std::vector<Screenshot>& shots) {
  const std::vector<int> key = Canonical(choices);
  auto found = played_.find(key);
  if (found != played_.end() && shots.empty()) return found->second;
  Playthrough run = Run(key, shots);
  return played_.insert_or_assign(key, std::move(run)).first->second;
}

// The step at which the selection after the given choices opens, read from
// a run that keeps picking the last of them (or the first box).
int DemoPlayer::SelectionStep(const std::vector<int>& earlier) {
  std::vector<int> path = earlier;
  path.push_back(earlier.empty() ? 0 : earlier.back());
  const std::vector<int>& steps = Play(path).selectionSteps;
  return earlier.size() < steps.size() ? steps[earlier.size()] : kStepLimit;
}

std::string DemoPlayer::InputScript(const std::vector<int>& choices) {
  // The pointer moves to the next box only after the selection before has
  // been answered; until then its clicks only dismiss lines.
  std::vector<std::pair<int, int>> boxFrom = {{kFirstClickStep, choices[0]}};
  for (size_t i = 1; i < choices.size(); ++i) {
    if (choices[i] == choices[i - 1]) continue;
    const std::vector<int> earlier(choices.begin(), choices.begin() + static_cast<long>(i) - 1);
    boxFrom.emplace_back(SelectionStep(earlier) + kClickPeriod + 1, choices[i]);
  }
  std::ostringstream script;
  script << "2 key escape\n" << kTitleClickStep << " click 550 300\n";
  size_t segment = 0;
  for (int step = kFirstClickStep; step < kStepLimit; step += kClickPeriod) {
    while (segment + 1 < boxFrom.size() && boxFrom[segment + 1].first <= step) ++segment;
    const int box = boxFrom[segment].second;
    script << step << " click " << kBoxX[box] << ' ' << kBoxY[box] << '\n';
  }
  return script.str();
}

Playthrough DemoPlayer::Run(const std::vector<int>& choices, const std::vector<Screenshot>& shots) {
  Playthrough run;
  run.choices = choices;
  const fs::path dir = TempDirectory();
  if (dir.empty()) return run;
  std::ofstream(dir / "input.txt") << InputScript(choices);
  std::string command = std::string(LIRAE_BINARY) + " --headless --game '" LIRAE_SOURCE_DIR "/demo' --frames " +
                        std::to_string(kStepLimit) + " --input '" + (dir / "input.txt").string() + "' --trace '" +
                        (dir / "trace.jsonl").string() + "'";
  for (const Screenshot& shot : shots) command += " --screenshot " + std::to_string(shot.step) + ":'" + shot.path + "'";
  command += " 2>'" + (dir / "stderr.txt").string() + "'";
  const int status = std::system(command.c_str());
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  run.standardError = ReadText(dir / "stderr.txt");
  run.trace = ReadTrace(dir / "trace.jsonl");
  run.selectionSteps = SelectionOpenings(run.trace);
  fs::remove_all(dir);
  return run;
}

bool ReadFrame(const std::string& path, Frame* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return false;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.clear();
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) out->pixels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  return true;
}

}  // namespace demo_test
