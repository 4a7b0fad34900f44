#include "check/scene_flow.h"

#include <set>
#include <tuple>

#include "base/game_numbers.h"
#include "check/check_report.h"
#include "platform/services.h"
#include "script/scene_parser.h"

namespace {

using Commands = std::vector<std::unique_ptr<ScriptCommand>>;

// Far beyond any real scene; a scene past it is followed only in part.
constexpr size_t kStateLimit = 200000;
constexpr size_t kBranchesTold = 4;

bool IsBlockEnd(int kind) { return kind == Else || kind == EndIf; }

// Where the skip from a command stops: the first "##else" or "##endif"
// after it, whatever block it belongs to; -1 when none follows.
int SkipTarget(const Commands& commands, int from) {
  for (size_t i = static_cast<size_t>(from) + 1; i < commands.size(); ++i) {
    if (IsBlockEnd(commands[i]->kind)) return static_cast<int>(i);
  }
  return -1;
}

// An "##if" whose variables lie outside the store is false every time.
bool AlwaysFalse(const IfCommand& command) {
  if (command.variable >= kVariableCount) return true;
  return command.literal == 0 && (command.operand < 0 || command.operand >= kVariableCount);
}

// Comparisons as sets of the orderings of left against right they accept,
// so that a branch's opposite is the complementary set.
constexpr unsigned kLess = 1, kEqual = 2, kGreater = 4, kAllOrderings = 7;
constexpr unsigned kAccepted[] = {kEqual, kGreater, kLess, kGreater | kEqual, kLess | kEqual, kLess | kGreater};
constexpr const char* kOperatorWords[] = {"==", ">", "<", ">=", "<=", "!="};

unsigned AcceptedBy(const IfCommand& command, bool side) {
  const unsigned accepted =
      kAccepted[command.op < std::size(kAccepted) ? command.op : static_cast<unsigned>(CompareNotEqual)];
  return side ? accepted : kAllOrderings & ~accepted;
}

bool Accepts(unsigned accepted, int32_t left, int32_t right) {
  const unsigned ordering = left < right ? kLess : (left == right ? kEqual : kGreater);
  return (accepted & ordering) != 0;
}

const char* OperatorWord(unsigned accepted) {
  for (size_t i = 0; i < std::size(kAccepted); ++i) {
    if (kAccepted[i] == accepted) return kOperatorWords[i];
  }
  return "?";
}

std::string LineOf(const ScriptCommand& command) { return "line " + std::to_string(command.sourceLine); }

// The selection whose answer an "##if" on variable 2 reads, if the scene
// shows one before it and nothing writes variable 2 in between.
const SelectionCommand* SelectionBefore(const Commands& commands, int ifIndex) {
  for (int i = ifIndex - 1; i >= 0; --i) {
    const ScriptCommand& command = *commands[static_cast<size_t>(i)];
    if (command.kind == Selection) return static_cast<const SelectionCommand*>(&command);
    if (command.kind == SetVal && static_cast<const SetValCommand&>(command).variable == 2) return nullptr;
    if (command.kind == ModifyVal && static_cast<const ModifyValCommand&>(command).variable == 2) return nullptr;
  }
  return nullptr;
}

// The choices that lead into one side of an "##if" on the last answer;
// empty when that cannot be told or every choice does.
std::string ChoicesLabel(const Commands& commands, int ifIndex, bool side) {
  const auto& command = static_cast<const IfCommand&>(*commands[static_cast<size_t>(ifIndex)]);
  if (command.variable != 2 || command.literal != 1) return "";
  const SelectionCommand* selection = SelectionBefore(commands, ifIndex);
  if (selection == nullptr || (selection->count != 2 && selection->count != 3)) return "";
  std::string label;
  int taken = 0;
  for (int choice = 0; choice < selection->count; ++choice) {
    if (!Accepts(AcceptedBy(command, side), choice, command.operand)) continue;
    label += (taken++ > 0 ? " / " : "") + Cp949ToUtf8(selection->choices[choice]);
  }
  return taken == selection->count ? "" : label;
}

std::string ConditionLabel(const IfCommand& command, bool side) {
  const std::string right =
      command.literal == 1 ? std::to_string(command.operand) : "variable " + std::to_string(command.operand);
  return "variable " + std::to_string(command.variable) + " " + OperatorWord(AcceptedBy(command, side)) + " " + right;
}

// A decision is an "##if" and the side taken: index * 2 + side; -1 none.
std::string DecisionLabel(const Commands& commands, int decision) {
  if (decision < 0) return "";
  const int ifIndex = decision / 2;
  const bool side = decision % 2 == 1;
  const auto& command = static_cast<const IfCommand&>(*commands[static_cast<size_t>(ifIndex)]);
  if (AlwaysFalse(command)) return "";
  const std::string choices = ChoicesLabel(commands, ifIndex, side);
  return choices.empty() ? ConditionLabel(command, side) : choices;
}

// Commands that write variable 1, the next scene number.
bool SetsNextScene(const ScriptCommand& command) {
  if (command.kind == NextScene) return true;
  if (command.kind == SetVal) return static_cast<const SetValCommand&>(command).variable == 1;
  if (command.kind == ModifyVal) return static_cast<const ModifyValCommand&>(command).variable == 1;
  return false;
}

// What such a command leaves in variable 1, 32-bit arithmetic wrapping.
int32_t NextSceneAfter(const ScriptCommand& command, int32_t current) {
  if (command.kind == NextScene) return static_cast<const NextSceneCommand&>(command).scene;
  if (command.kind == SetVal) return static_cast<const SetValCommand&>(command).value;
  const auto delta = static_cast<uint32_t>(static_cast<const ModifyValCommand&>(command).delta);
  return static_cast<int32_t>(static_cast<uint32_t>(current) + delta);
}

// What the game's state holds that decides where a scene goes: the command
// to run, the condition flag, variable 1, and for the labels the command
// that last set variable 1 and the branch the run is in.
struct State {
  int pc = 0;
  bool flag = false;
  int32_t next = 0;
  int setter = -1;
  int setterDecision = -1;
  int decision = -1;

  auto Key() const { return std::tuple(pc, flag, next, setter, setterDecision, decision); }
};

struct Step {
  State state;
  int parent;
  int decisionTaken;
};

class SceneWalk {
 public:
  explicit SceneWalk(const Commands& commands) : commands_(commands) {}

  void Run() {
    Visit(State{}, -1, -1);
    for (size_t i = 0; i < steps_.size() && !incomplete_; ++i) Advance(static_cast<int>(i));
  }

  const std::vector<Step>& Steps() const { return steps_; }
  bool Incomplete() const { return incomplete_; }
  bool Ended(const Step& step) const { return step.state.pc >= static_cast<int>(commands_.size()); }

 private:
  void Visit(const State& state, int parent, int decisionTaken) {
    if (!seen_.insert(state.Key()).second) return;
    if (steps_.size() >= kStateLimit) {
      incomplete_ = true;
      return;
    }
    steps_.push_back({state, parent, decisionTaken});
  }

  void Advance(int at) {
    const State state = steps_[static_cast<size_t>(at)].state;
    if (state.pc >= static_cast<int>(commands_.size())) return;
    const ScriptCommand& command = *commands_[static_cast<size_t>(state.pc)];
    State next = state;
    ++next.pc;
    if (SetsNextScene(command)) SetNext(next, NextSceneAfter(command, state.next));
    switch (command.kind) {
      case Selection:
        // A count the window refuses leaves the story waiting for good.
        if (const unsigned count = static_cast<const SelectionCommand&>(command).count; count != 2 && count != 3)
          return;
        break;
      case If:
        Branch(at, state, static_cast<const IfCommand&>(command));
        return;
      case Else:
        if (next.flag) {
          next.flag = false;
          Skip(next, state.pc);
        }
        break;
      case EndIf:
        next.flag = false;
        next.decision = -1;
        break;
      default:
        break;
    }
    Visit(next, at, -1);
  }

  void Branch(int at, const State& state, const IfCommand& command) {
    const int trueSide = state.pc * 2 + 1;
    const int falseSide = state.pc * 2;
    if (!AlwaysFalse(command)) {
      State taken = state;
      ++taken.pc;
      taken.flag = true;
      taken.decision = trueSide;
      Visit(taken, at, trueSide);
    }
    State skipped = state;
    skipped.flag = false;
    skipped.decision = falseSide;
    Skip(skipped, state.pc);
    Visit(skipped, at, falseSide);
  }

  // The run goes on after the first "##else" or "##endif"; past an
  // "##endif" it is in no branch, and a skip off the end ends the scene.
  void Skip(State& state, int from) const {
    const int target = SkipTarget(commands_, from);
    if (target < 0) {
      state.pc = static_cast<int>(commands_.size());
      return;
    }
    if (commands_[static_cast<size_t>(target)]->kind != Else) state.decision = -1;
    state.pc = target + 1;
  }

  static void SetNext(State& state, int32_t value) {
    state.next = value;
    state.setter = state.pc - 1;
    state.setterDecision = state.decision;
  }

  const Commands& commands_;
  std::vector<Step> steps_;
  std::set<decltype(State{}.Key())> seen_;
  bool incomplete_ = false;
};

std::string StrayText(const char* word, const Commands& commands, int lastEndIf) {
  std::string text = std::string(word) + " outside any block does nothing";
  if (lastEndIf >= 0) {
    text += ": the ##endif on " + LineOf(*commands[static_cast<size_t>(lastEndIf)]) +
            " already ended the block (blocks do not nest)";
  }
  return text;
}

bool AnySetsNextScene(const Commands& commands, int from, int to) {
  const int end = to < 0 ? static_cast<int>(commands.size()) : to;
  for (int i = from; i < end; ++i) {
    if (SetsNextScene(*commands[static_cast<size_t>(i)])) return true;
  }
  return false;
}

// Whether the side of an "##if" not taken holds a next scene, so that the
// branch taken is worth naming.
bool OtherSideSetsNextScene(const Commands& commands, int decision) {
  const int ifIndex = decision / 2;
  const int blockEnd = SkipTarget(commands, ifIndex);
  if (decision % 2 == 0) return AnySetsNextScene(commands, ifIndex + 1, blockEnd);
  if (blockEnd < 0 || commands[static_cast<size_t>(blockEnd)]->kind != Else) return false;
  return AnySetsNextScene(commands, blockEnd + 1, SkipTarget(commands, blockEnd));
}

// The branches taken on the way to a step that passed a next scene by.
std::vector<int> DecisionsTo(const Commands& commands, const std::vector<Step>& steps, int at) {
  std::vector<int> decisions;
  for (int i = at; i >= 0; i = steps[static_cast<size_t>(i)].parent) {
    const int decision = steps[static_cast<size_t>(i)].decisionTaken;
    if (decision >= 0 && OtherSideSetsNextScene(commands, decision)) decisions.insert(decisions.begin(), decision);
  }
  return decisions;
}

void ReportStandingStill(const CheckedScene& scene, const std::vector<Step>& steps, int at, CheckReport& report) {
  const State& state = steps[static_cast<size_t>(at)].state;
  const std::vector<int> decisions = DecisionsTo(scene.commands, steps, at);
  std::string text = "the scene can end with variable 1 at 0, so the story stands still: ";
  int line = scene.commands.empty() ? scene.headerLine : scene.commands.back()->sourceLine;
  if (state.setter >= 0) {
    const ScriptCommand& setter = *scene.commands[static_cast<size_t>(state.setter)];
    text += std::string(CommandWordOf(setter.kind)) + " on " + LineOf(setter) + " leaves 0";
    line = setter.sourceLine;
  } else {
    text += "no ##nextscene runs";
  }
  // The last few branches say enough about the way.
  const size_t first = decisions.size() > kBranchesTold ? decisions.size() - kBranchesTold : 0;
  for (size_t i = first; i < decisions.size(); ++i) {
    const ScriptCommand& branch = *scene.commands[static_cast<size_t>(decisions[i] / 2)];
    const char* lead =
        i > first ? ", the ##if on " : (first > 0 ? " when, among others, the ##if on " : " when the ##if on ");
    text += lead + LineOf(branch) + (decisions[i] % 2 == 1 ? " is true" : " is false");
    if (state.setter < 0) line = branch.sourceLine;
  }
  report.Error(scene.file, line, text + "; the player is stuck for good (Escape is ignored)");
}

}  // namespace

void CheckBlocks(const CheckedScene& scene, CheckReport& report) {
  const Commands& commands = scene.commands;
  int openIf = -1;
  int lastEndIf = -1;
  for (size_t i = 0; i < commands.size(); ++i) {
    const ScriptCommand& command = *commands[i];
    const int index = static_cast<int>(i);
    if (command.kind == If) {
      if (openIf >= 0) {
        report.Warning(scene.file, command.sourceLine,
                       "##if inside the block of the ##if on " + LineOf(*commands[static_cast<size_t>(openIf)]) +
                           ": blocks do not nest, so the first ##else or ##endif after this line ends both blocks");
      }
      if (SkipTarget(commands, index) < 0) {
        report.Error(
            scene.file, command.sourceLine,
            "no ##else or ##endif follows this ##if; when its condition is false the rest of the scene is skipped");
      }
      openIf = index;
    } else if (command.kind == Else) {
      if (openIf < 0) {
        report.Warning(scene.file, command.sourceLine,
                       StrayText("##else", commands, lastEndIf) + "; the commands after it run either way");
      } else if (SkipTarget(commands, index) < 0) {
        report.Error(scene.file, command.sourceLine,
                     "no ##endif follows this ##else; after the true branch the rest of the scene is skipped");
      }
    } else if (command.kind == EndIf) {
      if (openIf < 0) report.Warning(scene.file, command.sourceLine, StrayText("##endif", commands, lastEndIf));
      openIf = -1;
      lastEndIf = index;
    }
  }
}

SceneFlow FollowScene(const CheckedScene& scene, CheckReport& report) {
  SceneWalk walk(scene.commands);
  walk.Run();
  if (walk.Incomplete()) {
    report.Note(
        scene.file, scene.headerLine,
        "too many ways through this scene to follow them all; where it leads is checked only in part, and no scene is "
        "called unreachable");
  }
  std::set<std::tuple<int32_t, int, std::string>> endings;
  bool standingStillReported = false;
  const std::vector<Step>& steps = walk.Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!walk.Ended(steps[i])) continue;
    const State& state = steps[i].state;
    if (state.next == 0) {
      if (!standingStillReported) ReportStandingStill(scene, steps, static_cast<int>(i), report);
      standingStillReported = true;
      continue;
    }
    endings.emplace(state.next, state.setter, DecisionLabel(scene.commands, state.setterDecision));
  }
  SceneFlow flow;
  flow.complete = !walk.Incomplete();
  for (const auto& [next, setter, label] : endings) {
    const ScriptCommand& command = *scene.commands[static_cast<size_t>(setter)];
    flow.endings.push_back({next, command.sourceLine, command.kind, label});
  }
  return flow;
}
