// Reading a scene file for the check: the game's own line reader and
// parser, with the lines the game would pass over in silence looked at too.
#include <optional>

#include "base/ascii.h"
#include "check/check_report.h"
#include "check/checked_scene.h"
#include "check/command_checks.h"
#include "platform/services.h"
#include "render/bitmap_surface.h"
#include "script/scene_file.h"
#include "script/scene_parser.h"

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

// Why a line that looks like a command is not run, or nothing.
std::optional<std::string> NearCommand(const char* line) {
  const std::string_view word = FirstWord(line);
  if (word.substr(0, 2) != "##" || word == kSceneHeaderWord) return std::nullopt;
  const std::string written = Cp949ToUtf8(word);
  if (!IsCommandLine(line)) {
    if (MeantKind(word) == 0) return std::nullopt;
    return "'" + written + "' after leading blanks is not a command: only a line whose first byte is '#' is run; the line is ignored";
  }
  if (word == "##") {
    const std::string_view next = FirstWord(word.data() + word.size());
    if (MeantKind("##" + std::string(next)) == 0) return std::nullopt;
    return "'## " + Cp949ToUtf8(next) + "' is a note, not a command: the blank after ## parts the command word; the line is ignored";
  }
  const int kind = MeantKind(word);
  if (kind == 0) return std::nullopt;
  return "'" + written + "' is not a command word (words are matched whole and by letter case); the line is ignored; did you mean " +
         std::string(CommandWordOf(kind)) + "?";
}

constexpr size_t kLineBytes = 511;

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

  void Run(SceneLineReader& reader) {
    while (reader.Next()) TakePiece(reader.Text(), reader.LineNumber());
    FinishLine();
  }

 private:
  void TakePiece(const char* text, int line) {
    if (line != lineNumber_) FinishLine();
    lineNumber_ = line;
    wholeLine_ += text;
    scene_.lastLine = line;
    if (!scene_.headerFound && FirstWord(text) == kSceneHeaderWord) {
      scene_.headerFound = true;
      scene_.headerLine = line;
    }
    if (IsCommandLine(text) && ++commandLines_ > kMaxSceneCommands) {
      // The game refuses the scene; its records need not be kept.
      if (commandLines_ == kMaxSceneCommands + 1) {
        scene_.commands.clear();
        report_.Error(scene_.file, line,
                      "more than " + std::to_string(kMaxSceneCommands) +
                          " command lines; the game refuses the scene as out of memory");
      }
      return;
    }
    if (IsCommandLine(text) && TakeCommandLine(text, line)) return;
    if (const std::optional<std::string> problem = NearCommand(text)) report_.Warning(scene_.file, line, *problem);
  }

  // False when the line makes no record.
  bool TakeCommandLine(const char* text, int line) {
    NoteCollector collector;
    const auto index = static_cast<uint16_t>(scene_.commands.size());
    std::unique_ptr<ScriptCommand> record = ParseSceneLine(text, index, line, &collector);
    if (!record) return false;
    checker_.Check(*record, collector.notes);
    scene_.commands.push_back(std::move(record));
    return true;
  }

  void FinishLine() {
    const std::string_view text = WithoutLineEnd(wholeLine_);
    if (lineNumber_ > 0 && !IsValidCp949(text)) {
      report_.Error(scene_.file, lineNumber_, "the line is not valid CP949 text (was the file saved as UTF-8?); scene files are read as CP949");
    }
    if (text.size() > kLineBytes) {
      report_.Warning(scene_.file, lineNumber_,
                      "the line is " + std::to_string(text.size()) +
                          " bytes long; the game reads it in pieces of 511 bytes, each piece as a line of its own");
    }
    wholeLine_.clear();
    lineNumber_ = 0;
  }

  CheckedScene& scene_;
  CheckReport& report_;
  CommandChecker checker_;
  std::string wholeLine_;
  int lineNumber_ = 0;
  size_t commandLines_ = 0;
};

}  // namespace

BitmapShelf::Status BitmapShelf::Look(const std::string& windowsName) {
  auto known = known_.find(windowsName);
  if (known != known_.end()) return known->second;
  const Status status = Judge(windowsName);
  known_.emplace(windowsName, status);
  return status;
}

// The game's own lookup: the executable's resources first, then the file.
// A file named in many spellings ("data\.\BG.bmp", "DATA\bg.bmp") is
// judged once, by the path it resolves to.
BitmapShelf::Status BitmapShelf::Judge(const std::string& windowsName) {
  const HANDLE resource = LoadImageA(GetModuleHandleA(nullptr), windowsName.c_str(), IMAGE_BITMAP, 0, 0, 0);
  if (HBITMAP bitmap = static_cast<HBITMAP>(resource)) {
    DeleteObject(AsGdiObject(bitmap));
    return Readable;
  }
  std::string refusal;
  const std::optional<std::string> path = ResolveGamePath(windowsName, &refusal);
  if (!path) return refusal.empty() ? Missing : Outside;
  auto known = knownFiles_.find(*path);
  if (known != knownFiles_.end()) return known->second;
  Status status = Unreadable;
  if (HBITMAP bitmap = LoadBitmapHandle(windowsName.c_str())) {
    DeleteObject(AsGdiObject(bitmap));
    status = Readable;
  }
  knownFiles_.emplace(*path, status);
  return status;
}

CheckedScene CheckSceneFile(const std::string& file, BitmapShelf& bitmaps, CheckReport& report) {
  CheckedScene scene;
  scene.file = file;
  SceneLineReader reader;
  if (!reader.Open(file.c_str())) {
    const std::string why = reader.Refusal().empty() ? "" : ": " + reader.Refusal();
    report.Error(file, 1, "the scene file cannot be opened" + why);
    return scene;
  }
  scene.opened = true;
  SceneReading(scene, bitmaps, report).Run(reader);
  if (!scene.headerFound) {
    report.Error(file, 1, "no line begins with " + std::string(kSceneHeaderWord) + "; the game cannot load this scene");
  }
  return scene;
}
