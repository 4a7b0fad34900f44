// The command records a scene file is parsed into, one type per command.
// Texts keep their own length (at most 511 bytes, as the game cuts them):
// a scene holds many thousands of lines.
#pragma once

#include <cstdint>
#include <string>

// The number ties a record to its struct: code tests kind and then uses static_cast, which checks
// nothing, so a record must carry the kind of its own type. 0 stays free because CommandKindOf
// returns it for a word that is no command.
enum CommandKind {
  LoadChar = 1,
  LoadBg = 2,
  LoadWav = 3,
  InitEnd = 4,
  Appear = 5,
  AppearPan = 6,
  Say = 7,
  Face = 8,
  FadeInOut = 9,
  WavOut = 10,
  MidPlay = 11,
  GetVal = 12,
  SetVal = 13,
  ModifyVal = 14,
  AutoSave = 15,
  NextScene = 16,
  Selection = 17,
  If = 18,
  Else = 19,
  EndIf = 20,
};

enum CompareOp {
  CompareEqual = 0,
  CompareGreater = 1,
  CompareLess = 2,
  CompareGreaterEqual = 3,
  CompareLessEqual = 4,
  CompareNotEqual = 5
};

// ParseSceneLine hands records out as unique_ptr to this base, so the virtual destructor is what
// frees the strings of the derived types.
struct ScriptCommand {
  ScriptCommand(int kindCode, uint16_t position) : index(position), kind(kindCode) {}
  virtual ~ScriptCommand() = default;

  uint16_t index;
  int32_t kind;
  int32_t sourceLine = 0;  // line of the scene file, for authors' messages
};

struct LoadCharCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  // Sixteen bits hold 0 to 65535, here and in the other uint16_t fields: 70000 would be kept as
  // 4464 and -1 as 65535.
  uint16_t slot = 0;
  std::string name;
  uint16_t type = 0;
};
struct LoadBgCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  std::string fileName;
};
struct LoadWavCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t number = 0;
  std::string fileName;
};
struct InitEndCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
};
struct AppearCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t slot = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t visible = 0;
};
struct AppearPanCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t slot = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};
struct SayCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t speaker = 0;
  uint16_t length = 0;
  std::string text;
};
struct FaceCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t slot = 0;
  int32_t face = 0;
};
struct FadeInOutCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};
struct WavOutCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t number = 0;
  int32_t value = 0;
};
// SnapshotAt takes the song as an argument, not from the screen, so code that runs a scene ahead
// has to remember the last one met.
struct MidPlayCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t song = 0;
};
struct GetValCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t variable = 0;
};
struct SetValCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t variable = 0;
  int32_t value = 0;
};
struct ModifyValCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t variable = 0;
  int32_t delta = 0;
};
struct AutoSaveCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
};
struct NextSceneCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  int32_t scene = 0;
};
struct SelectionCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  // The selection window accepts only 2 or 3, but the field can hold more, so check it before
  // indexing choices with it. Answers count from 0: with 2 choices they are 0 and 1.
  uint16_t count = 0;
  std::string choices[3];
};
struct IfCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
  uint16_t variable = 0;
  // A CompareOp value; an unknown operator is recorded as CompareNotEqual.
  uint16_t op = 0;
  int32_t literal = 0;
  int32_t operand = 0;
};
// Holds no link to its If: which block it belongs to follows only from the order of the records.
struct ElseCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
};
struct EndIfCommand : ScriptCommand {
  using ScriptCommand::ScriptCommand;
};
