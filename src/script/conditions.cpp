// The game variables and the conditional blocks.
#include <cstdint>

#include "base/game_numbers.h"
#include "script/game_screen.h"
#include "script/script_texts.h"

namespace {

// The default takes CompareNotEqual and, with it, an op value that has no case of its own.
bool Compare(int op, int32_t left, int32_t right) {
  switch (op) {
    case CompareEqual:
      return left == right;
    case CompareGreater:
      return left > right;
    case CompareLess:
      return left < right;
    case CompareGreaterEqual:
      return left >= right;
    case CompareLessEqual:
      return left <= right;
    default:
      return left != right;
  }
}

// Overflow of a signed sum is undefined in C++, so the sum is taken unsigned and wraps: 2147483647
// plus 1 becomes -2147483648.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int* GameScreen::Variable(const ScriptCommand& command, unsigned index) {
  // The parser keeps variable numbers as 16 unsigned bits, so a script's -1 arrives as 65535 and
  // this one test turns it away too.
  if (index < kVariableCount) return &variables[index];
  NoteForAuthor(command, "variable %u is above %d; ignored", index, kVariableCount - 1);
  return nullptr;
}

void GameScreen::RunVariableOrCondition(const ScriptCommand& command) {
  switch (command.kind) {
    case GetVal:
      // Variable 0 is the fixed destination; the command names only the source. A bad source
      // leaves variable 0 as it was.
      if (int* source = Variable(command, static_cast<const GetValCommand&>(command).variable)) variables[0] = *source;
      return;
    case SetVal: {
      const auto& setVal = static_cast<const SetValCommand&>(command);
      // The parser zero-extends this value from 16 bits, so ##setval with -1 stores 65535. A
      // negative value is reached through ##modifyval, whose delta keeps all 32 bits.
      if (int* target = Variable(command, setVal.variable)) *target = setVal.value;
      return;
    }
    case ModifyVal: {
      const auto& modify = static_cast<const ModifyValCommand&>(command);
      if (int* target = Variable(command, modify.variable)) *target = WrappingAdd(*target, modify.delta);
      return;
    }
    case NextScene:
      // Only the number is stored. The commands after it still run, and a later ##nextscene
      // replaces it.
      variables[1] = static_cast<const NextSceneCommand&>(command).scene;
      return;
    case If:
      RunIf(static_cast<const IfCommand&>(command));
      return;
    case Else:
      // A set flag means the true branch has just run down to its ##else, so the other branch is
      // skipped. The flag is cleared first because the ##endif the skip lands on is stepped over,
      // not executed.
      if (conditionFlag == 0) return;
      conditionFlag = 0;
      SkipToElseOrEndIf();
      return;
    case EndIf:
      conditionFlag = 0;
      return;
    default:
      return;  // read and kept, but without effect
  }
}

void GameScreen::RunIf(const IfCommand& command) {
  if (EvaluateCondition(command)) {
    conditionFlag = 1;
    return;
  }
  conditionFlag = 0;
  SkipToElseOrEndIf();
}

bool GameScreen::EvaluateCondition(const IfCommand& command) {
  const bool leftValid = command.variable < kVariableCount;
  // A literal may be any 32-bit number, but an operand naming a variable is signed and needs both
  // bounds checked before it is used as an index.
  const bool rightValid = command.literal == 1 || (command.operand >= 0 && command.operand < kVariableCount);
  if (!leftValid || !rightValid) {
    NoteForAuthor(command, "##if compares a variable above %d; the condition is false", kVariableCount - 1);
    if (!quiet) ShowError(kCompareErrorText, kScriptErrorCaption);
    return false;
  }
  const int32_t right = command.literal == 1 ? command.operand : variables[command.operand];
  return Compare(command.op, variables[command.variable], right);
}

void GameScreen::SkipToElseOrEndIf() {
  const int start = programCounter;
  // The first ##else or ##endif counts, whichever ##if it was written for. From an ##if at 4 with
  // its ##else at 7 the counter stops on 7, and Update's own step makes it 8, the first command of
  // the other branch.
  while (++programCounter < commandCount) {
    const int kind = commands[programCounter]->kind;
    if (kind == Else || kind == EndIf) return;
  }
  // Nothing ends the block: stop on the last command, so that the caller's
  // step past it ends the scene.
  if (start >= 0 && start < commandCount) {
    NoteForAuthor(*commands[start], "no ##else or ##endif follows; the scene ends here");
  }
  programCounter = commandCount - 1;
}
