#include "e2e/demo_playthrough.h"

#include <sstream>

namespace demo_test {
namespace {

// Centres of the three choice boxes' hit areas.
constexpr int kBoxX[3] = {290, 320, 350};
constexpr int kBoxY[3] = {125, 190, 255};

std::vector<TraceStep> Steps(const std::vector<e2e::TraceLine>& trace) {
  std::vector<TraceStep> steps;
  for (const e2e::TraceLine& line : trace) {
    TraceStep step;
    step.step = line.Int("step", 0);
    step.state = line.Int("state", -1);
    step.scene = line.String("scene");
    step.messageState = line.Int("messageState", -1);
    step.selectionOpen = line.Int("selectionOpen", 0) == 1;
    step.variables = line.List("variables");
    steps.push_back(std::move(step));
  }
  return steps;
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

std::string TempDirectory() { return MakeScratchDirectory("lirae-demo-e2e").string(); }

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
  const e2e::HeadlessRun played = e2e::PlayHeadless(LIRAE_SOURCE_DIR "/demo", kStepLimit, InputScript(choices), shots);
  run.exitStatus = played.status;
  run.standardError = played.errors;
  run.trace = Steps(played.trace);
  run.selectionSteps = SelectionOpenings(run.trace);
  return run;
}

}  // namespace demo_test
