// The one reading of a scene file line in the program: the game screen's
// loader and the story checker both make their records here, so they can
// never disagree about what a line means.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "script/script_command.h"

// What the reader had to assume to make a record of a line that does not
// say everything its command needs.
enum class LineIssue {
  ArgumentMissing,    // the line ended before the argument: 0 or empty
  ArgumentNotNumber,  // not a decimal number: 0, and nothing after it is read
  ArgumentUnread,     // an earlier argument failed: 0 or empty
  NumberClamped,      // beyond the 32-bit range: the nearest 32-bit value
  NumberTruncated,    // kept in 16 bits, which changed the value
  TextMissing,        // a spoken line without a backslash: empty text
  ChoicesMissing,     // fewer delimited choice texts than the count: empty
  TextCut,            // a word or text longer than its field: cut
  OperatorUnknown,    // an "##if" operator none of the six: not equal
};

struct LineNote {
  LineIssue issue;
  int argument;  // 1 for the first argument after the command word; 0 for texts
  // The number read (NumberTruncated), the value it was clamped to
  // (NumberClamped), the texts found (ChoicesMissing), the length before
  // the cut (TextCut); 0 otherwise.
  int64_t value;
};

class LineObserver {
 public:
  virtual ~LineObserver() = default;
  virtual void Note(const LineNote& note) = 0;
};

// The header word some line of a scene file must begin with.
inline constexpr std::string_view kSceneHeaderWord = "##SceneDescriptor";

// The first run of non-blank bytes of a line.
std::string_view FirstWord(const char* line);
// A command line begins with "##" at its very first byte.
bool IsCommandLine(const char* line);
// The kind of a command word (compared whole and case-sensitively), or 0.
int CommandKindOf(std::string_view word);
// The command word of a kind 1..20, or an empty word.
std::string_view CommandWordOf(int kind);

// Reads a command line into its record, as the command's scanf format and
// the backslash rules read it. Null when the first word is not one of the
// twenty command words, or when no memory is left for the record.
std::unique_ptr<ScriptCommand> ParseSceneLine(const char* line, uint16_t index, int sourceLine,
                                              LineObserver* observer = nullptr);
