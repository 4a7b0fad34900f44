/*
 * Turns the lines of a scene file into its commands, header position and description. SceneScanner
 * pulls one line at a time from its reader, classifies it and feeds a three-step state that runs
 * from waiting for the header to a settled description. ScanScene drains a scanner and copies the
 * command lines out, while SceneDescription stops as soon as the description is settled.
 */
#include "script/scene_scan.h"

#include <string_view>

#include "base/cp949_rule.h"
#include "script/scene_parser.h"

namespace {

std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Once a first non-blank byte is found, a last one exists too, so the length is at least 1: for "
// ab \n" the start is 1, the last is 2 and the length is 2.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

}  // namespace

bool SceneScanner::Open(const char* windowsName) {
  const bool opened = reader_.Open(windowsName);
  // Runs even when opening failed, so no header or description of an earlier file stays behind.
  Rewind();
  return opened;
}

void SceneScanner::Rewind() {
  reader_.Rewind();
  line_ = ScannedLine{};
  headerLine_ = 0;
  description_ = Description::BeforeHeader;
  descriptionText_.clear();
}

bool SceneScanner::Next() {
  if (!reader_.Next()) {
    line_ = ScannedLine{};
    return false;
  }
  const char* text = reader_.Text();
  line_.text = text;
  line_.number = reader_.LineNumber();
  line_.commandLine = IsCommandLine(text);
  line_.command = false;
  // Once the header and its description are read, only a command line's
  // word matters: most lines of a long scene are not looked at further.
  if (!line_.commandLine && DescriptionSettled()) return true;
  const std::string_view word = FirstWord(text);
  line_.command = line_.commandLine && CommandKindOf(word) != 0;
  TakeDescription(text, word);
  if (headerLine_ == 0 && word == kSceneHeaderWord) headerLine_ = line_.number;
  return true;
}

// word is the line's first word.
void SceneScanner::TakeDescription(const char* text, std::string_view word) {
  if (description_ == Description::Settled) return;
  if (description_ == Description::BeforeHeader) {
    if (word != kSceneHeaderWord) return;
    text = word.data() + word.size();
    description_ = Description::OnNextLine;
    // A header standing alone leaves the description to the next line.
    if (Trimmed(text).empty()) return;
  }
  // After a lone header the whole next line is taken, even a command line; a blank one settles the
  // description as empty.
  const std::string_view found = Trimmed(text);
  descriptionText_.assign(found.substr(0, Cp949CutLength(found, kSceneDescriptionBytes)));
  description_ = Description::Settled;
}

SceneScan ScanScene(const char* windowsName) {
  SceneScan scan;
  SceneScanner scanner;
  scan.opened = scanner.Open(windowsName);
  scan.refusal = scanner.Refusal();
  if (!scan.opened) return scan;
  while (scanner.Next()) {
    const ScannedLine& line = scanner.Line();
    // Copied, because the scanner's text is valid only until the next read.
    if (line.command) scan.commands.push_back({line.number, std::string(WithoutLineEnd(line.text))});
  }
  scan.headerFound = scanner.HeaderFound();
  scan.headerLine = scanner.HeaderLine();
  scan.description = scanner.DescriptionText();
  return scan;
}

std::string SceneDescription(const char* windowsName) {
  SceneScanner scanner;
  if (!scanner.Open(windowsName)) return "";
  // The settled test comes first, so no line past the description is read.
  while (!scanner.DescriptionSettled() && scanner.Next()) {
  }
  return scanner.DescriptionText();
}
