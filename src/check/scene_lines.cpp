// Reading a scene file for the check: the game's own line reader and
// parser, with the lines the game would pass over in silence looked at too.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/cp949_rule.h"
#include "base/game_numbers.h"
#include "base/shown_path.h"
#include "check/check_report.h"
#include "check/checked_scene.h"
#include "check/command_checks.h"
#include "platform/services.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"
#include "script/scene_scan.h"

namespace {

class NoteCollector : public LineObserver {
 public:
  void Note(const LineNote& note) override { notes.push_back(note); }
  std::vector<LineNote> notes;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The command a word was probably meant to be: one that differs only in
// letter case, or one with something other than a letter stuck to its end.
int MeantKind(std::string_view word) {
  for (int kind = 1; !CommandWordOf(kind).empty(); ++kind) {
    const std::string_view command = CommandWordOf(kind);
    if (word.size() < command.size() || !EqualsIgnoringAsciiCase(word.substr(0, command.size()), command)) continue;
    if (word.size() == command.size() || !IsLetter(word[command.size()])) return kind;
  }
  return 0;
}

size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The command word (or the header word) nearest to a word that is none.
std::string_view NearestCommand(std::string_view word) {
  std::string_view nearest = kSceneHeaderWord;
  size_t best = EditDistance(LowercaseAscii(word), LowercaseAscii(kSceneHeaderWord));
  for (int kind = 1; !CommandWordOf(kind).empty(); ++kind) {
    const size_t distance = EditDistance(word, CommandWordOf(kind));
    if (distance < best) {
      best = distance;
      nearest = CommandWordOf(kind);
    }
  }
  return nearest;
}

struct NearMiss {
  FindingLevel level;
  std::string text;
};

// "＃" (U+FF03) in CP949.
constexpr std::string_view kFullWidthNumberSign = "\xA3\xA3";

// A command word written with one number sign, or with full-width ones:
// the game takes the line for text that is not a command and passes over it.
std::optional<NearMiss> WrongNumberSigns(const char* line) {
  const std::string_view text(line);
  if (text.substr(0, 4) == std::string(kFullWidthNumberSign) + std::string(kFullWidthNumberSign)) {
    const std::string word = "##" + std::string(FirstWord(line + 4));
    if (MeantKind(word) == 0) return std::nullopt;
    return NearMiss{FindingLevel::Error, "'" + Cp949ToUtf8(FirstWord(line)) +
                                             "' is written with full-width number signs; only '##' in plain ASCII "
                                             "starts a command, so the game ignores the line; write " +
                                             word};
  }
  if (text.size() < 2 || text[0] != '#' || text[1] == '#') return std::nullopt;
  const std::string word = "#" + std::string(FirstWord(line));
  if (MeantKind(word) == 0) return std::nullopt;
  return NearMiss{FindingLevel::Error, "'" + Cp949ToUtf8(FirstWord(line)) +
                                           "' has one number sign; a command begins with two, so the game ignores the "
                                           "line; write " +
                                           word};
}

// Why a line that looks like a command is not run, or nothing. A command
// line whose word is none of the commands loses its line in play: an
// error. Words after "##" that do not start with a letter are notes.
std::optional<NearMiss> NearCommand(const char* line) {
  const std::string_view word = FirstWord(line);
  if (std::optional<NearMiss> signs = WrongNumberSigns(line)) return signs;
  if (word.substr(0, 2) != "##" || word == kSceneHeaderWord) return std::nullopt;
  const std::string written = Cp949ToUtf8(word);
  if (!IsCommandLine(line)) {
    if (MeantKind(word) == 0) return std::nullopt;
    return NearMiss{
        FindingLevel::Warning,
        "'" + written +
            "' after leading blanks is not a command: only a line whose first byte is '#' is run; the line is ignored"};
  }
  if (word == "##") {
    const std::string_view next = FirstWord(word.data() + word.size());
    if (MeantKind("##" + std::string(next)) == 0) return std::nullopt;
    return NearMiss{FindingLevel::Warning,
                    "'## " + Cp949ToUtf8(next) +
                        "' is a note, not a command: the blank after ## parts the command word; the line is ignored"};
  }
  if (CommandKindOf(word) != 0) return std::nullopt;
  if (const int kind = MeantKind(word)) {
    return NearMiss{
        FindingLevel::Error,
        "'" + written +
            "' is not a command word (words are matched whole and by letter case); the line is ignored; did you mean " +
            std::string(CommandWordOf(kind)) + "?"};
  }
  if (!IsLetter(word[2])) return std::nullopt;
  return NearMiss{FindingLevel::Error, written + ": no such command; did you mean " +
                                           std::string(NearestCommand(word)) + "? The game skips the line"};
}

constexpr size_t kLineBytes = kSceneLineBytes - 1;

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// One pass over a scene file. The game reads a line longer than 511 bytes
// as several pieces; the checker judges each piece as the game does, and
// the line as a whole for its encoding and length.
class SceneReading {
 public:
  SceneReading(CheckedScene& scene, BitmapShelf& bitmaps, CheckReport& report)
      : scene_(scene), report_(report), checker_(scene.file, bitmaps, report) {}

  void Run(SceneScanner& scanner) {
    while (scanner.Next()) TakePiece(scanner.Line());
    FinishLine();
    ReportEncoding();
    ReportCarriageReturns();
    scene_.headerFound = scanner.HeaderFound();
    if (scene_.headerFound) scene_.headerLine = scanner.HeaderLine();
  }

 private:
  void TakePiece(const ScannedLine& piece) {
    const char* text = piece.text;
    const int line = piece.number;
    if (line != lineNumber_) FinishLine();
    if (line == lineNumber_) cuts_.push_back(wholeLine_.size());
    lineNumber_ = line;
    wholeLine_ += text;
    scene_.lastLine = line;
    if (piece.commandLine && ++commandLines_ > kMaxSceneCommands) {
      // The game refuses the scene; its records need not be kept.
      if (commandLines_ == kMaxSceneCommands + 1) {
        scene_.commands.clear();
        report_.Error(scene_.file, line,
                      "more than " + std::to_string(kMaxSceneCommands) +
                          " command lines; the game refuses the scene as out of memory");
      }
      return;
    }
    if (piece.command && TakeCommandLine(text, line)) return;
    if (const std::optional<NearMiss> problem = NearCommand(text))
      report_.Add(problem->level, scene_.file, line, problem->text);
  }

  // False when the line makes no record.
  bool TakeCommandLine(const char* text, int line) {
    NoteCollector collector;
    const auto index = static_cast<uint16_t>(scene_.commands.size());
    std::unique_ptr<ScriptCommand> record = ParseSceneLine(text, index, line, &collector);
    if (!record) return false;
    checker_.Check(*record, text, collector.notes);
    scene_.commands.push_back(std::move(record));
    return true;
  }

  void FinishLine() {
    const std::string_view text = WithoutLineEnd(wholeLine_);
    if (lineNumber_ > 0 && !IsValidCp949(text)) notCp949_.push_back(lineNumber_);
    if (lineNumber_ > 0 && !IsValidUtf8(text)) notUtf8_ = true;
    if (std::any_of(text.begin(), text.end(), IsHighByte)) anyHighByte_ = true;
    if (lineNumber_ == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") scene_.byteOrderMark = true;
    if (firstBareReturn_ == 0 && text.find('\r') != std::string_view::npos) firstBareReturn_ = lineNumber_;
    if (text.size() > kLineBytes) {
      const char* halves =
          CutsCharacter(text)
              ? "; the cut at byte 511 falls inside a two-byte character, so the piece ends in half of it"
              : "";
      report_.Warning(scene_.file, lineNumber_,
                      "the line is " + std::to_string(text.size()) +
                          " bytes long; the game reads it in pieces of 511 bytes, each piece as a line of its own" +
                          halves);
    }
    wholeLine_.clear();
    lineNumber_ = 0;
    cuts_.clear();
  }

  // Whether a cut between the pieces of the line parts a two-byte character.
  bool CutsCharacter(std::string_view text) const {
    return std::any_of(cuts_.begin(), cuts_.end(), [text](size_t cut) { return Cp949CutLength(text, cut) < cut; });
  }

  // Lines that end in CR alone run together into one line for the game;
  // what goes wrong after that follows from it, so it is said once.
  void ReportCarriageReturns() {
    if (firstBareReturn_ == 0) return;
    scene_.bareReturns = true;
    const std::string path = ShownPath(scene_.file);
    report_.Error(scene_.file, firstBareReturn_,
                  "the lines of this file end in CR alone; the game ends a line only at LF (or CR LF), so it reads "
                  "them as one line and runs none of the commands after the first; convert the file with: tr '\\r' "
                  "'\\n' < " +
                      path + " > " + path + ".lf && mv " + path + ".lf " + path);
  }

  // A file written in UTF-8 is one mistake, not one a line.
  void ReportEncoding() {
    if (notCp949_.empty()) return;
    if (anyHighByte_ && !notUtf8_) {
      // CP949 has no byte order mark, so iconv would stop at it.
      const std::string path = ShownPath(scene_.file);
      const std::string convert = scene_.byteOrderMark ? "tail -c +4 " + path + " | iconv -f UTF-8 -t CP949 > "
                                                       : "iconv -f UTF-8 -t CP949 " + path + " > ";
      report_.Error(scene_.file, notCp949_.front(),
                    "the file is written in UTF-8, but scene files are read as CP949; convert it with: " + convert +
                        path + ".cp949 && mv " + path + ".cp949 " + path);
      return;
    }
    for (int line : notCp949_) {
      report_.Error(scene_.file, line,
                    "the line is not valid CP949 text (was the file saved as UTF-8?); scene files are read as CP949");
    }
  }

  CheckedScene& scene_;
  CheckReport& report_;
  CommandChecker checker_;
  std::string wholeLine_;
  int lineNumber_ = 0;
  std::vector<size_t> cuts_;  // where each piece after the first begins
  std::vector<int> notCp949_;
  bool notUtf8_ = false;
  bool anyHighByte_ = false;
  int firstBareReturn_ = 0;  // the first line with a CR inside it
  size_t commandLines_ = 0;
};

}  // namespace

BitmapShelf::Look BitmapShelf::Find(const std::string& windowsName) {
  auto known = known_.find(windowsName);
  if (known != known_.end()) return known->second;
  const Look look = Judge(windowsName);
  known_.emplace(windowsName, look);
  return look;
}

namespace {

BitmapShelf::Look Measured(const ImageSize& size) { return {BitmapShelf::Readable, size.width, size.height}; }

}  // namespace

// The game's own lookup: the executable's resources first, then the file,
// measured from its headers. A file named in many spellings
// ("data\.\BG.bmp", "DATA\bg.bmp") is judged once, by the path it
// resolves to.
BitmapShelf::Look BitmapShelf::Judge(const std::string& windowsName) {
  if (const auto size = MeasureImageA(GetModuleHandleA(nullptr), windowsName.c_str(), 0)) return Measured(*size);
  std::string refusal;
  const std::optional<std::string> path = ResolveGamePath(windowsName, &refusal);
  if (!path) return {refusal.empty() ? Missing : Outside};
  auto known = knownFiles_.find(*path);
  if (known != knownFiles_.end()) return known->second;
  Look look{Unreadable};
  if (const auto size = MeasureImageA(nullptr, windowsName.c_str(), LR_LOADFROMFILE)) look = Measured(*size);
  knownFiles_.emplace(*path, look);
  return look;
}

CheckedScene CheckSceneFile(const std::string& file, BitmapShelf& bitmaps, CheckReport& report) {
  CheckedScene scene;
  scene.file = file;
  SceneScanner scanner;
  if (!scanner.Open(file.c_str())) {
    const std::string why = scanner.Refusal().empty() ? "" : ": " + scanner.Refusal();
    report.Error(file, 1, "the scene file cannot be opened" + why);
    return scene;
  }
  scene.opened = true;
  SceneReading(scene, bitmaps, report).Run(scanner);
  if (!scene.headerFound) {
    const char* mark =
        scene.byteOrderMark
            ? " (the file begins with a UTF-8 byte order mark, which the game reads as part of the first line)"
            : "";
    report.Error(file, 1,
                 "no line begins with " + std::string(kSceneHeaderWord) + mark + "; the game cannot load this scene");
  }
  return scene;
}
