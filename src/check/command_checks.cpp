/*
 * Judges one parsed command at a time by what the game would do with it, and reports each finding
 * under the checker's file and the command's line. Check takes a command through fixed passes:
 * arguments that could not be read, the rules of its kind, numbers kept other than written, and
 * what is left over on the line. Between commands the checker remembers which slots are filled,
 * which bitmaps were reported and which kinds were noted as having no effect. Commands must
 * therefore come in the order of the scene, or the warnings about empty slots go wrong.
 */
#include "check/command_checks.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/game_numbers.h"
#include "check/check_report.h"
#include "message/message_window.h"
#include "script/script_texts.h"

namespace {

// The longest display name accepted without an error. The message in CheckLoadChar writes the 63
// out itself and has to change together with this.
constexpr size_t kSpeakerBytes = 63;

// An entry without a name means that the command has no such argument. A word is read as text, the
// others as numbers, which decides what is said to stand in for a missing one.
struct Argument {
  const char* name = nullptr;
  bool word = false;
};
using Arguments = std::array<Argument, 5>;

// The arguments after the command word, as each command's format reads them.
const Arguments& ArgumentsOf(int kind) {
  // The row is the command's kind, so the rows must keep the order of the kinds' values. Names
  // fill a row from its start, since ArgumentCount takes their number as the place of the last
  // argument. Texts between backslashes are not listed; AfterTexts deals with those.
  static const std::array<Arguments, 21> kTable = {{
      {},
      {{{"slot"}, {"display name", true}, {"portrait type"}}},
      {{{"file name", true}}},
      {{{"number"}, {"file name", true}}},
      {},
      {{{"slot"}, {"left edge"}, {"vertical position"}, {"shown flag"}}},
      {{{"slot"}, {"first number"}, {"second number"}, {"third number"}}},
      {{{"speaker"}}},
      {{{"slot"}, {"face number"}}},
      {{{"first number"}, {"second number"}, {"third number"}}},
      {{{"number"}, {"value"}}},
      {{{"song number"}}},
      {{{"variable index"}}},
      {{{"variable index"}, {"value"}}},
      {{{"variable index"}, {"amount"}}},
      {},
      {{{"scene number"}}},
      {{{"choice count"}}},
      {{{"first word", true}, {"variable index"}, {"operator", true}, {"operand kind", true}, {"operand"}}},
      {},
      {},
  }};
  // A kind outside the table gets row 0, which has no arguments, rather than a read past the end.
  return kTable[kind >= 0 && kind <= 20 ? kind : 0];
}

std::string Prefix(const ScriptCommand& command) { return std::string(CommandWordOf(command.kind)) + ": "; }

// Arguments count from 1, the table's entries from 0. A first argument named "slot" gives "the
// slot (argument 1)"; one the table does not name gives just "argument 4".
std::string ArgumentName(int kind, int argument) {
  const Arguments& arguments = ArgumentsOf(kind);
  const char* name = argument >= 1 && argument <= 5 ? arguments[argument - 1].name : nullptr;
  const std::string number = "argument " + std::to_string(argument);
  return name == nullptr ? number : std::string("the ") + name + " (" + number + ")";
}

bool IsWordArgument(int kind, int argument) {
  return argument >= 1 && argument <= 5 && ArgumentsOf(kind)[argument - 1].word;
}

bool DoesNothing(int kind) {
  return kind == LoadWav || kind == AppearPan || kind == Face || kind == FadeInOut || kind == WavOut ||
         kind == AutoSave;
}

// The bitmaps a portrait of each type loads: body, then eyes and mouth,
// each as large as its strip of frames.
std::vector<PictureNeed> PortraitBitmaps(uint16_t type) {
  // Types 1 and 2 are picked out and every other value gets the bitmaps of type 0, in line with
  // the warning in CheckLoadChar. Type 2 has a body only, so no eyes or mouth are asked for.
  if (type == 1) {
    return {{"data\\hr.bmp", 272, 400, "the portrait is not drawn"},
            {"data\\hr_e.bmp", 243, 32, "its eyes are not drawn"},
            {"data\\hr_m.bmp", 75, 21, "its mouth is not drawn while it talks"}};
  }
  if (type == 2) return {{"data\\em.bmp", 197, 366, "the portrait is not drawn"}};
  return {{"data\\yr.bmp", 169, 420, "the portrait is not drawn"},
          {"data\\yr_e.bmp", 228, 31, "its eyes are not drawn"},
          {"data\\yr_m.bmp", 78, 20, "its mouth is not drawn while it talks"}};
}

// The background is drawn without its last column.
constexpr PictureNeed kBackground = {"", kScreenWidth - 1, kScreenHeight, "the screen is black behind the characters"};

// The bytes of a spoken text the message window lays out into each of its
// four lines; the rest is never shown.
std::vector<size_t> WindowLineBytes(const char* text) {
  // The message window's own layout does the measuring, so the checker has no second copy of the
  // line-breaking rule that could drift from it. lastLine is an index, hence the <=.
  MessageWindow window;
  window.SetText(text);
  std::vector<size_t> lines;
  for (int line = 0; line <= window.lastLine && line < 4; ++line)
    lines.push_back(static_cast<size_t>(window.lineBytes[line]));
  return lines;
}

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// The word that spans the cut at byte `at` of text, or nothing when a blank
// stands on either side of it.
std::string_view WordAcross(std::string_view text, size_t at) {
  // The byte at the cut is the first of the next line. In "ab cd" a cut at 4 falls between 'c' and
  // 'd' and gives "cd"; a cut at 3 has a blank before it and gives nothing. A cut at either end of
  // the text splits no word.
  if (at == 0 || at >= text.size() || IsBlankByte(text[at - 1]) || IsBlankByte(text[at])) return {};
  size_t start = at;
  while (start > 0 && !IsBlankByte(text[start - 1])) --start;
  size_t end = at;
  while (end < text.size() && !IsBlankByte(text[end])) ++end;
  return text.substr(start, end - start);
}

// A choice text is drawn 16 pixels into its 520-pixel box in a 14-pixel
// font, about 7 pixels a byte: 69 bytes reach the box's right inner edge.
constexpr size_t kChoiceBytes = 69;

// The blank-parted words of a line, the command word first.
std::vector<std::string_view> WordsOf(std::string_view line) {
  // The words are views into the line, not copies. CheckLineRest relies on that when it works out
  // a word's offset from its address.
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r\n\v\f", at);
    if (at == std::string_view::npos) return words;
    // The last word may have no blank after it; the search then gives npos, which min turns into
    // the end of the line.
    const size_t end = std::min(line.find_first_of(" \t\r\n\v\f", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

size_t ArgumentCount(int kind) {
  const Arguments& arguments = ArgumentsOf(kind);
  return static_cast<size_t>(std::count_if(arguments.begin(), arguments.end(),
                                           [](const Argument& argument) { return argument.name != nullptr; }));
}

// Once one byte that is no blank is found, the search from the back must find one too, so only the
// first search needs a test.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What follows the last text between backslashes that the game reads, or
// nothing when the line has fewer texts.
std::string_view AfterTexts(std::string_view line, int texts) {
  size_t at = 0;
  for (int i = 0; i < texts; ++i) {
    const size_t open = line.find('\\', at);
    if (open == std::string_view::npos) return {};
    const size_t close = line.find_first_of("\\\n", open + 1);
    if (close == std::string_view::npos || line[close] == '\n') return {};
    at = close + 1;
  }
  return Trimmed(line.substr(at));
}

// A number as the author wrote it, where the game kept it in 16 bits.
int64_t AsWritten(const std::vector<LineNote>& notes, int argument, int64_t kept) {
  // A written 65537 is kept as 1, which would pass as a good variable index. The note still holds
  // 65537, so range checks made on this value catch it.
  for (const LineNote& note : notes) {
    if (note.issue == LineIssue::NumberTruncated && note.argument == argument) return note.value;
  }
  return kept;
}

bool HasIssue(const std::vector<LineNote>& notes, LineIssue issue) {
  for (const LineNote& note : notes) {
    if (note.issue == issue) return true;
  }
  return false;
}

}  // namespace

// An empty result means that the picture serves. Otherwise the text begins with a blank, ready to
// follow the quoted file name.
std::string PictureFault(const BitmapShelf::Look& look, const PictureNeed& need) {
  switch (look.status) {
    case BitmapShelf::Missing:
      return " is missing";
    case BitmapShelf::Outside:
      return " leads outside the game folder; the game refuses it";
    case BitmapShelf::Unreadable:
      return " is not a readable BMP file";
    default:
      break;
  }
  // A BMP stored from the top row down has a negative height; only its size matters here.
  const int height = look.height < 0 ? -look.height : look.height;
  // A larger picture is fine, but one short in either direction is not: 243x30 fails a need of
  // 243x32.
  if (look.width >= need.width && height >= need.height) return "";
  return " is " + std::to_string(look.width) + "x" + std::to_string(height) + ", smaller than the " +
         std::to_string(need.width) + "x" + std::to_string(need.height) +
         " the game draws from it; a rectangle that reaches past a picture's edge is not drawn at all, so " +
         need.notDrawn;
}

// Errors of a command must go through here and not straight to the report, because
// ReportAssumptions reads the count to decide whether to speak. Warnings are not counted.
void CommandChecker::Error(std::string text) {
  ++errorsOnLine_;
  report_.Error(file_, line_, std::move(text));
}

void CommandChecker::Warning(std::string text) { report_.Warning(file_, line_, std::move(text)); }

void CommandChecker::Check(const ScriptCommand& command, const char* text, const std::vector<LineNote>& notes) {
  // Both are set before any pass runs: Error and Warning take the line from here, and errors of
  // the previous command must not silence this one's assumptions.
  line_ = command.sourceLine;
  errorsOnLine_ = 0;
  const bool unread = ReportArguments(command, notes);
  CheckKind(command, notes);
  // This comes after the two passes that can raise errors, since it stays silent when either did.
  ReportAssumptions(command, notes);
  // When reading stopped at a bad argument, the words behind it are already accounted for by that
  // error.
  if (!unread) CheckLineRest(command, text);
  // insert tells whether the kind is new to the set, so one call both tests and records it.
  if (DoesNothing(command.kind) && notedKinds_.insert(command.kind).second) {
    report_.Note(file_, line_,
                 std::string(CommandWordOf(command.kind)) + " has no effect when run (noted once per file)");
  }
}

// The first argument that could not be read; what follows it is unread.
bool CommandChecker::ReportArguments(const ScriptCommand& command, const std::vector<LineNote>& notes) {
  // The result tells Check whether reading stopped early. The loop ends at the first such note, as
  // one bad argument explains everything after it; other kinds of note are left to the later
  // passes.
  for (const LineNote& note : notes) {
    const std::string name = ArgumentName(command.kind, note.argument);
    if (note.issue == LineIssue::ArgumentMissing) {
      const char* stand = IsWordArgument(command.kind, note.argument) ? "an empty word" : "0";
      Error(Prefix(command) + name + " is missing; the game reads " + stand + " in its place");
      return true;
    }
    if (note.issue == LineIssue::ArgumentNotNumber) {
      Error(Prefix(command) + name + " is not a number; it counts as 0 and nothing after it is read");
      return true;
    }
  }
  return false;
}

// Numbers the game keeps other than written; only where nothing worse was said.
void CommandChecker::ReportAssumptions(const ScriptCommand& command, const std::vector<LineNote>& notes) {
  if (errorsOnLine_ > 0) return;
  for (const LineNote& note : notes) {
    const std::string name = ArgumentName(command.kind, note.argument);
    const std::string written = std::to_string(note.value);
    if (note.issue == LineIssue::NumberClamped) {
      Warning(Prefix(command) + name + " is beyond the 32-bit range; it is read as " + written);
    } else if (note.issue == LineIssue::NumberTruncated) {
      // The low 16 bits are what remains: 65537 becomes 1, and -1 becomes 65535.
      Warning(Prefix(command) + name + " " + written + " is kept in 16 bits as " + std::to_string(note.value & 0xFFFF));
    } else if (note.issue == LineIssue::TextCut) {
      // For a cut text the note's value is the text's length in bytes, not a number from the line.
      Warning(Prefix(command) + "a text of " + written + " bytes is longer than its field and is cut at 511");
    }
  }
}

// Each cast relies on the kind matching the record's real type, so a new case must name the record
// made for that kind. Kinds without a case have no rules of their own here, but still go through
// the other passes.
void CommandChecker::CheckKind(const ScriptCommand& command, const std::vector<LineNote>& notes) {
  switch (command.kind) {
    case LoadChar:
      CheckLoadChar(static_cast<const LoadCharCommand&>(command));
      return;
    case LoadBg:
      // The size comes from kBackground and the name from the command, which is why the constant
      // has no file.
      CheckBitmap({static_cast<const LoadBgCommand&>(command).fileName.c_str(), kBackground.width, kBackground.height,
                   kBackground.notDrawn},
                  "background");
      return;
    case Appear: {
      const auto& appear = static_cast<const AppearCommand&>(command);
      // The slot test must come first, because CheckFilled uses the slot as an index. The place
      // and the flag are checked even when the slot is bad.
      if (CheckSlot(command, appear.slot)) CheckFilled(command, appear.slot);
      CheckAppear(appear);
      return;
    }
    case Say:
      CheckSay(static_cast<const SayCommand&>(command), notes);
      return;
    case MidPlay: {
      const unsigned song = static_cast<const MidPlayCommand&>(command).song;
      if (song >= kSongCount) {
        Error(Prefix(command) + "song " + std::to_string(song) + " is above " + std::to_string(kSongCount - 1) +
              "; the music player shows a message and plays no more music in this run");
      }
      return;
    }
    case GetVal:
      CheckVariable(command, AsWritten(notes, 1, static_cast<const GetValCommand&>(command).variable), "");
      return;
    case SetVal:
      CheckVariable(command, AsWritten(notes, 1, static_cast<const SetValCommand&>(command).variable), "");
      return;
    case ModifyVal:
      CheckVariable(command, AsWritten(notes, 1, static_cast<const ModifyValCommand&>(command).variable), "");
      return;
    case Selection:
      CheckSelection(static_cast<const SelectionCommand&>(command), notes);
      return;
    case If:
      CheckIf(static_cast<const IfCommand&>(command), notes);
      return;
    default:
      return;
  }
}

// A bad slot ends the check at once: the game ignores the command, so nothing is filled and none
// of its bitmaps matter.
void CommandChecker::CheckLoadChar(const LoadCharCommand& command) {
  if (!CheckSlot(command, command.slot)) return;
  // Marked before the name and the bitmaps are judged, so that a fault in those does not also make
  // later commands warn of an empty slot.
  filled_[command.slot] = true;
  const size_t nameBytes = command.name.size();
  if (nameBytes > kSpeakerBytes) {
    Error(Prefix(command) + "the display name " + Quoted(command.name) + " is " + std::to_string(nameBytes) +
          " bytes; the message window shows at most 63 of a speaker's name");
  }
  if (command.type > 2) {
    Warning(Prefix(command) + "portrait type " + std::to_string(command.type) +
            " is none of 0, 1, 2; the game takes it as type 0 and draws yr.bmp");
  }
  const std::string what = "portrait type " + std::to_string(command.type) + " bitmap";
  // One command can give several errors here, one for each bitmap of the portrait that is missing
  // or too small.
  for (const PictureNeed& bitmap : PortraitBitmaps(command.type)) CheckBitmap(bitmap, what);
}

void CommandChecker::CheckBitmap(const PictureNeed& need, const std::string& what) {
  // A bitmap is reported once by this checker, at the first command that needs it, even if a later
  // one needs it larger. An empty name is passed over, since there is no file to look for.
  if (need.file[0] == '\0' || reportedBitmaps_.count(need.file) != 0) return;
  const std::string fault = PictureFault(bitmaps_.Find(need.file), need);
  if (fault.empty()) return;
  reportedBitmaps_.insert(need.file);
  Error(what + " " + Quoted(need.file) + fault);
}

// Callers must not use the slot as an index after a false. The slot is unsigned, so one comparison
// covers the whole range.
bool CommandChecker::CheckSlot(const ScriptCommand& command, unsigned slot) {
  if (slot < kCharacterSlots) return true;
  Error(Prefix(command) + "slot " + std::to_string(slot) + " is above " + std::to_string(kCharacterSlots - 1) +
        "; the command is ignored");
  return false;
}

// The slot must already be known to be below kCharacterSlots. Say gets its own wording because its
// text still appears when nobody stands in the slot.
void CommandChecker::CheckFilled(const ScriptCommand& command, unsigned slot) {
  if (filled_[slot]) return;
  const char* effect = command.kind == Say ? "no name is shown and nobody talks" : "the command does nothing";
  Warning(Prefix(command) + "slot " + std::to_string(slot) +
          " holds no character: no earlier ##loadchar of this scene fills it, so " + effect);
}

void CommandChecker::CheckSay(const SayCommand& command, const std::vector<LineNote>& notes) {
  // A speaker past the last slot is no fault here and draws no finding; the test only keeps the
  // index within range.
  if (command.speaker < kCharacterSlots) CheckFilled(command, command.speaker);
  if (HasIssue(notes, LineIssue::TextMissing)) {
    Error(Prefix(command) + "no backslash on the line, so the text is empty; write the text between two backslashes");
    return;
  }
  const std::vector<size_t> lines = WindowLineBytes(command.text.c_str());
  const std::string_view text = command.text;
  size_t shown = 0;
  for (size_t bytes : lines) shown += bytes;
  // The lines' bytes add up to what the player sees. If four lines take 63 bytes each, 252 are
  // shown, and a text of 260 has its last 8 quoted as lost.
  if (shown < command.length) {
    Error(Prefix(command) + "the text of " + std::to_string(command.length) +
          " bytes does not fit the message window's four lines of 63 bytes; " + Quoted(text.substr(shown)) +
          " is never shown");
    return;
  }
  size_t cut = 0;
  // Each cut lies at the sum of the lines so far: lines of 63, 63 and 10 bytes are cut at 63 and
  // 126. The last line has no cut after it, and adding 1 on the left keeps the test right for an
  // empty list too.
  for (size_t line = 0; line + 1 < lines.size(); ++line) {
    cut += lines[line];
    const std::string_view word = WordAcross(text, cut);
    if (word.empty()) continue;
    Warning(Prefix(command) + "the word " + Quoted(word) + " is cut in two at the end of window line " +
            std::to_string(line + 1) +
            " (63 bytes a line); pad the text with blanks so that the word starts the next line");
  }
}

void CommandChecker::CheckSelection(const SelectionCommand& command, const std::vector<LineNote>& notes) {
  if (command.count != 2 && command.count != 3) {
    Error(Prefix(command) + "choice count " + std::to_string(command.count) + " is not 2 or 3; the game shows " +
          Quoted(kChoiceErrorText) + " and the story cannot go on");
    // Leaving here keeps the loop over the choices to at most three.
    return;
  }
  for (const LineNote& note : notes) {
    // The note's value is how many texts were found. The choices not found are empty, so the width
    // check below passes over them.
    if (note.issue != LineIssue::ChoicesMissing) continue;
    Error(Prefix(command) + "only " + std::to_string(note.value) + " of " + std::to_string(command.count) +
          " choice texts stand between backslashes; the missing choices are empty");
  }
  for (int i = 0; i < command.count; ++i) {
    const size_t bytes = command.choices[i].size();
    if (bytes <= kChoiceBytes) continue;
    Warning(Prefix(command) + "choice " + std::to_string(i + 1) + " " + Quoted(command.choices[i]) + " is " +
            std::to_string(bytes) + " bytes, wider than its box (about 69 bytes fit); its end is drawn past the box");
  }
}

// The index is 64 bits wide so that a number the game cut to 16 bits can be judged as it was
// written. The role goes before the word "variable": "the compared " gives "the compared variable
// 50 is outside 0 to 49".
void CommandChecker::CheckVariable(const ScriptCommand& command, int64_t index, const char* role) {
  if (index >= 0 && index < kVariableCount) return;
  const std::string effect = command.kind == If
                                 ? "the game shows " + Quoted(kCompareErrorText) + " and the condition is false"
                                 : "the command is ignored";
  Error(Prefix(command) + role + "variable " + std::to_string(index) + " is outside 0 to " +
        std::to_string(kVariableCount - 1) + "; " + effect);
}

void CommandChecker::CheckIf(const IfCommand& command, const std::vector<LineNote>& notes) {
  if (HasIssue(notes, LineIssue::OperatorUnknown)) {
    Warning(Prefix(command) +
            "the operator is none of ==, >, <, >=, <=, !=; the game takes any other word to mean \"not equal\"");
  }
  // The variable is the second argument of this command, after its first word, and the note is
  // looked up by that number.
  CheckVariable(command, AsWritten(notes, 2, command.variable), "");
  // The operand is an index only when literal is 0. Otherwise it is a plain number, and the range
  // of variables does not apply to it.
  if (command.literal == 0) CheckVariable(command, command.operand, "the compared ");
}

// What the game's reading leaves out of a line without a word: words after
// the last argument, text after the closing backslash, "IDX" in capitals.
void CommandChecker::CheckLineRest(const ScriptCommand& command, const char* text) {
  const std::string_view line(text);
  if (command.kind == Say || command.kind == Selection) {
    // Lines with texts are measured by backslashes and not by words, as blanks inside a text would
    // look like extra arguments.
    const int texts = command.kind == Say ? 1 : static_cast<const SelectionCommand&>(command).count;
    const std::string_view rest = AfterTexts(line, texts);
    if (!rest.empty()) {
      Warning(Prefix(command) + Quoted(rest) +
              " after the closing backslash is ignored: a text ends at its second backslash, so a backslash inside a "
              "text cuts it there");
    }
    return;
  }
  const std::vector<std::string_view> words = WordsOf(line);
  // Word 0 is the command itself, so word 4 is the fourth argument, the operand's kind. The exact
  // spelling is ruled out first, leaving only those that differ in letter case.
  if (command.kind == If && words.size() > 4 && words[4] != "idx" && EqualsIgnoringAsciiCase(words[4], "idx")) {
    Warning(Prefix(command) + Quoted(words[4]) +
            " is not 'idx' (words are matched by letter case): the game compares with the number " +
            std::to_string(static_cast<const IfCommand&>(command).operand) + ", not with a variable");
  }
  const size_t count = ArgumentCount(command.kind);
  // The command word adds one: a command of two arguments may have three words, and a fourth,
  // words[2 + 1], starts the ignored rest. The rest is cut from the line itself, so the blanks
  // between its words stay in the message.
  if (words.size() <= count + 1) return;
  const std::string_view rest = line.substr(static_cast<size_t>(words[count + 1].data() - text));
  Warning(Prefix(command) + Quoted(Trimmed(rest)) + " after the " + std::to_string(count) +
          (count == 1 ? " argument" : " arguments") + " the command takes is ignored");
}

void CommandChecker::CheckAppear(const AppearCommand& command) {
  if (command.visible != 0 && command.visible != 1) {
    Warning(Prefix(command) + "the shown flag " + std::to_string(command.visible) +
            " is neither 0 nor 1; only 1 shows the character, so it stays hidden, also while it talks");
  }
  // A portrait's height fixes where it stands; only the left edge moves it.
  if (command.visible == 1 && command.x >= kScreenWidth) {
    // The left edge is a column, so at 639 one column is still on the screen and at 640 none is. A
    // hidden character is not checked, since its place makes no difference.
    Warning(Prefix(command) + "the left edge " + std::to_string(command.x) +
            " lies past the screen's right edge (640 pixels): nothing of the character shows");
  }
}
