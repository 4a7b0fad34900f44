/*
 * Turns one line of a scene file into one command record. The first word is looked up in the
 * table, and its position there is the kind by which Build picks the record type. Build fills the
 * fields in the order of the line through a single ArgumentScanner, whose position and failure
 * carry over from field to field, while the texts of ##say and ##selection are cut from the whole
 * line between backslashes. A bad argument does not reject the line: it reads as 0 or empty, and
 * an observer, if given, is told. Null is returned for an unknown word or when memory runs out.
 */
#include "script/scene_parser.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include "base/cp949_rule.h"
#include "base/game_numbers.h"

namespace {

// Indexed by CommandKind.
// clang-format off
constexpr std::string_view kCommandWords[] = {
    "",           "##loadchar",  "##loadbg",    "##loadwav", "##initend", "##appear",   "##appearpan",
    "##say",      "##face",      "##fadeinout", "##wavout",  "##midplay", "##getval",   "##setval",
    // clang-format on
    "##modifyval",
    "##autosave",
    "##nextscene",
    "##selection",
    "##if",
    "##else",
    "##endif",
};
// Entry 0 stands for no command, so the kinds run from 1 to 20.
constexpr int kKindCount = static_cast<int>(std::size(kCommandWords)) - 1;

// The blanks scanf skips.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Reads the arguments of a line as scanf reads them with "%s" and "%d":
// blanks before a field are skipped, and the first field that fails ends
// the reading, leaving every later field unread.
class ArgumentScanner {
 public:
  // Keeps a pointer into the caller's line, which must end in NUL and outlive the scanner.
  ArgumentScanner(const char* afterCommandWord, LineObserver* observer) : pos_(afterCommandWord), observer_(observer) {}

  // The view points into the line, so it must be copied to be kept. It is empty only when the
  // field is missing or unread, since BeginField stops at a character that is not blank.
  std::string_view Word() {
    if (!BeginField()) return {};
    const char* start = pos_;
    while (*pos_ != '\0' && !IsBlank(*pos_)) ++pos_;
    return {start, static_cast<size_t>(pos_ - start)};
  }

  void WordInto(std::string& field) { CopyCut(field, Word(), observer_); }

  // Numbers beyond the 32-bit range are clamped to it, so an author's
  // overlong number never wraps round to some unrelated value.
  int32_t Number() {
    if (!BeginField()) return 0;
    const char* p = pos_;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // A sign with no digit after it fails as well. pos_ then stays put, which does not matter
    // because no later field is read.
    if (!IsDigit(*p)) return Fail(LineIssue::ArgumentNotNumber);
    constexpr int64_t kCap = int64_t{1} << 40;
    int64_t magnitude = 0;
    for (; IsDigit(*p); ++p) {
      // Further digits are consumed but no longer counted once the value reaches 2 to the 40th.
      // That is far beyond 32 bits, so Clamp still sees it as too large, and one more digit before
      // the stop gives about 11 million million at most, which 64 bits hold.
      if (magnitude < kCap) magnitude = magnitude * 10 + (*p - '0');
    }
    // Reading stops at the first character that is no digit, so "12abc" gives 12 and leaves "abc"
    // for the next field.
    pos_ = p;
    return Clamp(negative ? -magnitude : magnitude);
  }

  // A number kept in 16 bits, read back unsigned.
  uint16_t Short() {
    const int32_t value = Number();
    // The note does not stop the conversion, which keeps the low 16 bits: -1 becomes 65535 and
    // 65537 becomes 1.
    if (value < 0 || value > 0xFFFF) Note(LineIssue::NumberTruncated, value);
    return static_cast<uint16_t>(value);
  }

  // The game's fields held 511 bytes and their end: longer texts are cut there.
  static void CopyCut(std::string& field, std::string_view text, LineObserver* observer) {
    const size_t length = Cp949CutLength(text, kSceneLineBytes - 1);
    // The argument number is 0 because a text may lie outside the numbered fields; the value is
    // the length before the cut.
    if (length < text.size() && observer) observer->Note({LineIssue::TextCut, 0, static_cast<int64_t>(text.size())});
    field.assign(text.data(), length);
  }

 private:
  bool BeginField() {
    // Counted for unread fields too, so each note carries the right position. In "##appear 1 left
    // 20 1" the slot is 1, argument 2 fails as no number, and 3 and 4 are reported unread, so x, y
    // and visible are all 0.
    ++argument_;
    if (failed_) {
      Note(LineIssue::ArgumentUnread, 0);
      return false;
    }
    pos_ = SkipBlanks(pos_);
    if (*pos_ != '\0') return true;
    Fail(LineIssue::ArgumentMissing);
    return false;
  }

  // Returns 0 so that Number can report the failure and give its result in one statement.
  int32_t Fail(LineIssue issue) {
    failed_ = true;
    Note(issue, 0);
    return 0;
  }

  int32_t Clamp(int64_t value) {
    // The limits are held in 64 bits so that the comparison is made before anything is narrowed.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (value >= kMin && value <= kMax) return static_cast<int32_t>(value);
    const int32_t clamped = static_cast<int32_t>(value < kMin ? kMin : kMax);
    Note(LineIssue::NumberClamped, clamped);
    return clamped;
  }

  void Note(LineIssue issue, int64_t value) {
    if (observer_) observer_->Note({issue, argument_, value});
  }

  const char* pos_;
  LineObserver* observer_;
  // Never reset: one failure ends the reading for the rest of the line.
  bool failed_ = false;
  int argument_ = 0;
};

// Cuts the text after the next backslash at or after from, up to the next
// backslash or newline or the end of the line. Returns where the search for
// a following text goes on, or null when there is no opening backslash.
const char* CutDelimitedText(const char* from, std::string& field, LineObserver* observer) {
  const char* open = std::strchr(from, '\\');
  if (open == nullptr) return nullptr;
  const char* start = open + 1;
  // Stopping at the newline ends an unclosed text at the end of its line.
  const size_t length = std::strcspn(start, "\\\n");
  ArgumentScanner::CopyCut(field, {start, length}, observer);
  const char* end = start + length;
  // At the terminating NUL the pointer stays, so the next search finds an empty string instead of
  // running past the line.
  return *end == '\0' ? end : end + 1;
}

uint16_t CompareOpOf(std::string_view word) {
  if (word == "==") return CompareEqual;
  if (word == ">") return CompareGreater;
  if (word == "<") return CompareLess;
  if (word == ">=") return CompareGreaterEqual;
  if (word == "<=") return CompareLessEqual;
  return CompareNotEqual;
}

// A number stored in 16 bits and read back zero-extended.
int32_t FromShort(ArgumentScanner& in) { return in.Short(); }

void Report(LineObserver* observer, LineIssue issue, int64_t value) {
  if (observer) observer->Note({issue, 0, value});
}

void ReadSay(SayCommand& record, ArgumentScanner& in, const char* line, LineObserver* observer) {
  record.speaker = in.Short();
  // The search starts from the line and not from the scanner, so the text is found even when the
  // speaker could not be read.
  if (CutDelimitedText(line, record.text, observer) == nullptr) Report(observer, LineIssue::TextMissing, 0);
  // CopyCut leaves at most 511 bytes, so the length fits 16 bits.
  record.length = static_cast<uint16_t>(record.text.size());
}

void ReadSelection(SelectionCommand& record, ArgumentScanner& in, const char* line, LineObserver* observer) {
  record.count = in.Short();
  // The record has room for three texts, while the count may be up to 65535. The count itself is
  // kept as written, and ##selection judges it when it runs.
  const int wanted = record.count < 3 ? record.count : 3;
  const char* from = line;
  for (int i = 0; i < wanted; ++i) {
    from = CutDelimitedText(from, record.choices[i], observer);
    if (from == nullptr) {
      // i is the number of texts found before the gap; the remaining choices stay empty.
      Report(observer, LineIssue::ChoicesMissing, i);
      return;
    }
  }
}

// Any word but the five others means "not equal", "!=" among them.
void ReadIf(IfCommand& record, ArgumentScanner& in, LineObserver* observer) {
  // It still has to be read to bring the scanner to the variable. "##if x 3 >= idx 7" skips x and
  // compares variable 3 with variable 7.
  in.Word();  // read and ignored
  record.variable = in.Short();
  const std::string_view op = in.Word();
  record.op = CompareOpOf(op);
  // An empty operator means the field was missing or unread, which the scanner has already noted.
  if (!op.empty() && record.op == CompareNotEqual && op != "!=") Report(observer, LineIssue::OperatorUnknown, 0);
  // Any word but "idx" makes the operand a literal, and so does a missing one.
  record.literal = in.Word() == "idx" ? 0 : 1;
  // Read in full 32 bits, since a literal may be negative or large.
  record.operand = in.Number();
}

// Creates the record and lets fill read the arguments into it. When memory runs out fill is not
// called, so the arguments are neither read nor noted, and the caller gets null.
template <typename Record, typename Fill>
std::unique_ptr<ScriptCommand> Make(int kind, uint16_t index, Fill fill) {
  std::unique_ptr<Record> record(new (std::nothrow) Record(kind, index));
  if (record) fill(*record);
  return record;
}

// Each call on the scanner takes the next field, so the order of the statements in a fill is the
// order of the arguments in the file; swapping two of them changes the script's format.
std::unique_ptr<ScriptCommand> Build(int kind, uint16_t index, ArgumentScanner& in, const char* line,
                                     LineObserver* observer) {
  switch (kind) {
    case LoadChar:
      return Make<LoadCharCommand>(kind, index, [&](LoadCharCommand& r) {
        r.slot = in.Short();
        in.WordInto(r.name);
        r.type = in.Short();
      });
    case LoadBg:
      return Make<LoadBgCommand>(kind, index, [&](LoadBgCommand& r) { in.WordInto(r.fileName); });
    case LoadWav:
      return Make<LoadWavCommand>(kind, index, [&](LoadWavCommand& r) {
        r.number = in.Short();
        in.WordInto(r.fileName);
      });
    case InitEnd:
      return Make<InitEndCommand>(kind, index, [](InitEndCommand&) {});
    case Appear:
      return Make<AppearCommand>(kind, index, [&](AppearCommand& r) {
        r.slot = in.Short();
        r.x = in.Number();
        r.y = in.Number();
        r.visible = in.Number();
      });
    case AppearPan:
      return Make<AppearPanCommand>(kind, index, [&](AppearPanCommand& r) {
        r.slot = in.Short();
        r.value1 = FromShort(in);
        r.value2 = FromShort(in);
        r.value3 = in.Number();
      });
    case Say:
      return Make<SayCommand>(kind, index, [&](SayCommand& r) { ReadSay(r, in, line, observer); });
    case Face:
      return Make<FaceCommand>(kind, index, [&](FaceCommand& r) {
        r.slot = in.Short();
        r.face = FromShort(in);
      });
    case FadeInOut:
      return Make<FadeInOutCommand>(kind, index, [&](FadeInOutCommand& r) {
        r.value1 = in.Short();
        // A missing or unreadable first argument reads as 0 and so becomes 1 too.
        if (r.value1 == 0) r.value1 = 1;
        r.value2 = in.Number();
        r.value3 = in.Number();
      });
    case WavOut:
      return Make<WavOutCommand>(kind, index, [&](WavOutCommand& r) {
        r.number = in.Short();
        r.value = FromShort(in);
      });
    case MidPlay:
      return Make<MidPlayCommand>(kind, index, [&](MidPlayCommand& r) { r.song = in.Short(); });
    case GetVal:
      return Make<GetValCommand>(kind, index, [&](GetValCommand& r) { r.variable = in.Short(); });
    case SetVal:
      return Make<SetValCommand>(kind, index, [&](SetValCommand& r) {
        r.variable = in.Short();
        r.value = FromShort(in);
      });
    case ModifyVal:
      return Make<ModifyValCommand>(kind, index, [&](ModifyValCommand& r) {
        r.variable = in.Short();
        r.delta = in.Number();
      });
    case AutoSave:
      return Make<AutoSaveCommand>(kind, index, [](AutoSaveCommand&) {});
    case NextScene:
      return Make<NextSceneCommand>(kind, index, [&](NextSceneCommand& r) { r.scene = in.Number(); });
    case Selection:
      return Make<SelectionCommand>(kind, index, [&](SelectionCommand& r) { ReadSelection(r, in, line, observer); });
    case If:
      return Make<IfCommand>(kind, index, [&](IfCommand& r) { ReadIf(r, in, observer); });
    case Else:
      return Make<ElseCommand>(kind, index, [](ElseCommand&) {});
    case EndIf:
      return Make<EndIfCommand>(kind, index, [](EndIfCommand&) {});
    default:
      return nullptr;
  }
}

}  // namespace

// A blank line gives an empty view that still points at the line's end, so ParseSceneLine can use
// its data pointer in every case.
std::string_view FirstWord(const char* line) {
  const char* start = SkipBlanks(line);
  const char* end = start;
  while (*end != '\0' && !IsBlank(*end)) ++end;
  return {start, static_cast<size_t>(end - start)};
}

// Looks at the very start of the line: one with blanks before ## does not count, although
// FirstWord would skip them. The second character is read only after a first '#', so an empty line
// is not overrun.
bool IsCommandLine(const char* line) { return line[0] == '#' && line[1] == '#'; }

int CommandKindOf(std::string_view word) {
  // Starts at 1 so that an empty word does not match entry 0. The whole word must match, case
  // included: "##Say" gives 0, and "##appearpan" is not taken for "##appear".
  for (int kind = 1; kind <= kKindCount; ++kind) {
    if (kCommandWords[kind] == word) return kind;
  }
  return 0;
}

std::string_view CommandWordOf(int kind) { return kind >= 1 && kind <= kKindCount ? kCommandWords[kind] : ""; }

std::unique_ptr<ScriptCommand> ParseSceneLine(const char* line, uint16_t index, int sourceLine,
                                              LineObserver* observer) {
  const std::string_view word = FirstWord(line);
  const int kind = CommandKindOf(word);
  if (kind == 0) return nullptr;
  // Begins right behind the command word, so the first field read is argument 1.
  ArgumentScanner in(word.data() + word.size(), observer);
  std::unique_ptr<ScriptCommand> record = Build(kind, index, in, line, observer);
  if (record) record->sourceLine = sourceLine;
  return record;
}
