#include "check/scene_flow.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>
#include <tuple>

#include "base/game_numbers.h"
#include "check/check_report.h"
#include "platform/services.h"
#include "script/scene_parser.h"

namespace {

using Commands = std::vector<std::unique_ptr<ScriptCommand>>;

// Far beyond any real scene (some fourteen conditions on values the check
// cannot tell, one after another); a scene past it is followed only in
// part. Each state keeps all fifty variables, so this also bounds memory.
constexpr size_t kStateLimit = 20000;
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
constexpr unsigned kAllOrderings = kLess | kEqual | kGreater;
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

// What the game's state holds that decides where a scene goes: the command
// to run, the condition flag and the variables; for the labels, the command
// that last set variable 1 and the branch the run is in; and whether the
// way depends on a value the walk had to guess, or passed a line on which
// the game stops for good (reported there).
struct State {
  int pc = 0;
  bool flag = false;
  VariableValues variables = UnknownEntry();
  int setter = -1;
  int setterDecision = -1;
  int decision = -1;
  bool guessed = false;
  bool broken = false;

  int32_t Next() const { return variables[kNextSceneVariable].Value(); }
  bool operator<(const State& other) const {
    return std::tie(pc, flag, variables, setter, setterDecision, decision, guessed, broken) <
           std::tie(other.pc, other.flag, other.variables, other.setter, other.setterDecision, other.decision,
                    other.guessed, other.broken);
  }
};

struct Step {
  State state;
  int parent;
  int decisionTaken;
};

class SceneWalk {
 public:
  SceneWalk(const Commands& commands, const VariableValues& entry) : commands_(commands), entry_(entry) {}

  void Run() {
    State first;
    first.variables = entry_;
    Visit(first, -1, -1);
    for (size_t i = 0; i < steps_.size() && !incomplete_; ++i) Advance(static_cast<int>(i));
  }

  const std::vector<Step>& Steps() const { return steps_; }
  bool Incomplete() const { return incomplete_; }
  bool Ended(const Step& step) const { return step.state.pc >= static_cast<int>(commands_.size()); }

 private:
  // A state met before is not followed again; the set holds the steps' own
  // states, not copies.
  void Visit(const State& state, int parent, int decisionTaken) {
    steps_.push_back({state, parent, decisionTaken});
    const size_t added = steps_.size() - 1;
    if (seen_.count(added) != 0 || steps_.size() > kStateLimit) {
      incomplete_ = incomplete_ || seen_.count(added) == 0;
      steps_.pop_back();
      return;
    }
    seen_.insert(added);
  }

  struct ByState {
    const std::vector<Step>* steps;
    bool operator()(size_t a, size_t b) const { return (*steps)[a].state < (*steps)[b].state; }
  };

  void Advance(int at) {
    const State state = steps_[static_cast<size_t>(at)].state;
    if (state.pc >= static_cast<int>(commands_.size())) return;
    const ScriptCommand& command = *commands_[static_cast<size_t>(state.pc)];
    State next = state;
    ++next.pc;
    if (SetsNextScene(command)) {
      next.setter = state.pc;
      next.setterDecision = state.decision;
    }
    switch (command.kind) {
      case Selection:
        Choose(at, next, static_cast<const SelectionCommand&>(command).count);
        return;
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
        Assign(command, next.variables);
        break;
    }
    Visit(next, at, -1);
  }

  // What the game's variable commands leave, 32-bit arithmetic wrapping.
  static void Assign(const ScriptCommand& command, VariableValues& variables) {
    if (command.kind == NextScene) {
      variables[kNextSceneVariable] = Values::Just(static_cast<const NextSceneCommand&>(command).scene);
    } else if (command.kind == SetVal) {
      const auto& set = static_cast<const SetValCommand&>(command);
      if (set.variable < kVariableCount) variables[set.variable] = Values::Just(set.value);
    } else if (command.kind == ModifyVal) {
      const auto& modify = static_cast<const ModifyValCommand&>(command);
      if (modify.variable < kVariableCount) variables[modify.variable] = variables[modify.variable].Plus(modify.delta);
    } else if (command.kind == GetVal) {
      const unsigned from = static_cast<const GetValCommand&>(command).variable;
      if (from < kVariableCount) variables[0] = variables[from];
    }
  }

  // The player picks one of the choices; its index is left in variable 2.
  // A count the window refuses stops the game for good, which is reported
  // at the line; the walk goes on past it so that the scenes after it are
  // still followed.
  void Choose(int at, State next, unsigned count) {
    if (count != 2 && count != 3) {
      next.broken = true;
      next.variables[kChoiceVariable] = Values::Any();
      Visit(next, at, -1);
      return;
    }
    for (unsigned choice = 0; choice < count; ++choice) {
      next.variables[kChoiceVariable] = Values::Just(choice);
      Visit(next, at, -1);
    }
  }

  // Each side the values allow is taken; with a number to compare with,
  // the side narrows the variable's values, so that a later condition that
  // is the opposite of this one is decided.
  void Branch(int at, const State& state, const IfCommand& command) {
    if (AlwaysFalse(command)) {
      TakeSide(at, state, false);
      return;
    }
    const Values& left = state.variables[command.variable];
    const Values right =
        command.literal == 1 ? Values::Just(command.operand) : state.variables[static_cast<size_t>(command.operand)];
    const unsigned orderings = left.Orderings(right);
    const bool sides[] = {(AcceptedBy(command, false) & orderings) != 0, (AcceptedBy(command, true) & orderings) != 0};
    const bool guess = sides[0] && sides[1];
    for (const bool side : {false, true}) {
      if (!sides[side]) continue;
      State taken = state;
      taken.guessed = taken.guessed || guess;
      if (command.literal == 1) {
        taken.variables[command.variable] = left.Accepting(AcceptedBy(command, side), command.operand);
      }
      TakeSide(at, taken, side);
    }
  }

  void TakeSide(int at, State state, bool side) {
    const int decision = state.pc * 2 + (side ? 1 : 0);
    state.decision = decision;
    state.flag = side;
    if (side) {
      ++state.pc;
    } else {
      Skip(state, state.pc);
    }
    Visit(state, at, decision);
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

  const Commands& commands_;
  const VariableValues& entry_;
  std::vector<Step> steps_;
  std::set<size_t, ByState> seen_{ByState{&steps_}};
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

// A way that ends on 0 is certain when the walk guessed nothing on it, or
// when every way through the scene ends so; else the check cannot tell
// whether the values that lead there ever occur.
void ReportStandingStill(const CheckedScene& scene, const std::vector<Step>& steps, int at, bool certain,
                         CheckReport& report) {
  const State& state = steps[static_cast<size_t>(at)].state;
  const std::vector<int> decisions = DecisionsTo(scene.commands, steps, at);
  std::string text = std::string("the scene ") + (certain ? "can end" : "may end") +
                     " with variable 1 at 0, so the story stands still: ";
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
  if (certain) {
    report.Error(scene.file, line, text + "; the player is stuck for good (Escape is ignored)");
    return;
  }
  report.Warning(scene.file, line,
                 text +
                     "; whether it does depends on values set before this scene, which the check cannot tell; if "
                     "it does, the player is stuck for good");
}

}  // namespace

void CheckBlocks(const CheckedScene& scene, CheckReport& report) {
  const Commands& commands = scene.commands;
  int openIf = -1;
  int openElse = -1;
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
      openElse = -1;
    } else if (command.kind == Else) {
      if (openIf >= 0 && openElse >= 0) {
        report.Warning(scene.file, command.sourceLine,
                       "a second ##else in the block of the ##if on " + LineOf(*commands[static_cast<size_t>(openIf)]) +
                           ": the first ##else skips only to here, so the commands after this line run whether the "
                           "condition is true or false");
      }
      openElse = index;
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
      openElse = -1;
      lastEndIf = index;
    }
  }
}

VariableValues UnknownEntry() {
  VariableValues values;
  values[kNextSceneVariable] = Values::Just(0);
  return values;
}

VariableValues Joined(const VariableValues& a, const VariableValues& b) {
  VariableValues joined;
  for (size_t i = 0; i < joined.size(); ++i) joined[i] = a[i].Join(b[i]);
  return joined;
}

SceneFlow FollowScene(const CheckedScene& scene, CheckReport& report, const VariableValues& entry) {
  SceneWalk walk(scene.commands, entry);
  walk.Run();
  if (walk.Incomplete()) {
    report.Note(
        scene.file, scene.headerLine,
        "too many ways through this scene to follow them all; where it leads is checked only in part, and no scene is "
        "called unreachable");
  }
  std::map<std::tuple<int32_t, int, std::string>, VariableValues> endings;
  int certainStill = -1;
  int guessedStill = -1;
  bool goesOn = false;
  const std::vector<Step>& steps = walk.Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!walk.Ended(steps[i])) continue;
    const State& state = steps[i].state;
    if (state.Next() != 0) {
      goesOn = true;
      const auto key = std::tuple(state.Next(), state.setter, DecisionLabel(scene.commands, state.setterDecision));
      const auto [found, added] = endings.emplace(key, state.variables);
      if (!added) found->second = Joined(found->second, state.variables);
    } else if (!state.broken) {
      int& first = state.guessed ? guessedStill : certainStill;
      if (first < 0) first = static_cast<int>(i);
    }
  }
  if (certainStill >= 0) {
    ReportStandingStill(scene, steps, certainStill, true, report);
  } else if (guessedStill >= 0) {
    ReportStandingStill(scene, steps, guessedStill, !goesOn && !walk.Incomplete(), report);
  }
  SceneFlow flow;
  flow.complete = !walk.Incomplete();
  for (const auto& [key, after] : endings) {
    const auto& [next, setter, label] = key;
    const ScriptCommand& command = *scene.commands[static_cast<size_t>(setter)];
    flow.endings.push_back({next, command.sourceLine, command.kind, label, after});
  }
  return flow;
}
