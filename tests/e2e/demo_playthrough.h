// Plays the bundled game with the built program on the headless host and
// reads back what happened: the per-step trace, standard error and frames.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace demo_test {

using e2e::Frame;

struct TraceStep {
  int step = 0;
  int state = -1;
  std::string scene;  // UTF-8, empty outside the game
  int messageState = -1;
  bool selectionOpen = false;
  std::vector<int> variables;
};

struct Playthrough {
  std::vector<int> choices;      // box picked at each selection, in order
  std::vector<TraceStep> trace;  // one entry a step
  std::string standardError;
  int exitStatus = -1;
  std::vector<int> selectionSteps;  // steps at which a selection stood open
};

// The opening is cut with Escape at step 2 and ends 611 updates later; the
// title's first item is clicked at this step.
inline constexpr int kTitleClickStep = 640;
// From here on the left button clicks every kClickPeriod steps over the box
// of the next choice: it dismisses each line once it is typed and, once a
// selection opens, picks that box. A line is dismissed one step after a
// click and a selection opens one step later, so no click coincides with
// the opening of a selection.
inline constexpr int kFirstClickStep = 660;
inline constexpr int kClickPeriod = 3;
// Every branch is back at the title by about step 1560.
inline constexpr int kStepLimit = 1800;

class DemoPlayer {
 public:
  // The play of a whole branch, run once and kept for every test. A run
  // asked to capture frames is made afresh and kept in place of the plain one.
  const Playthrough& Play(const std::vector<int>& choices, const std::vector<Screenshot>& shots = {});

 private:
  int SelectionStep(const std::vector<int>& earlier);
  std::string InputScript(const std::vector<int>& choices);
  Playthrough Run(const std::vector<int>& choices, const std::vector<Screenshot>& shots);

  std::map<std::vector<int>, Playthrough> played_;
};

DemoPlayer& SharedPlayer();
inline bool ReadFrame(const std::string& path, Frame* out) { return e2e::ReadPng(path, out); }
std::string TempDirectory();

}  // namespace demo_test
