/*
 * Findings are kept in the order they were added, each with its path already in the form the
 * report shows. Sorting waits until printing and moves only pointers, so the stored list keeps its
 * order, and the summary's counts are taken from the list afresh.
 */
#include "check/check_report.h"

#include <algorithm>

#include "base/shown_path.h"
#include "base/shown_text.h"
#include "platform/services.h"

namespace {

const char* LevelWord(FindingLevel level) {
  switch (level) {
    case FindingLevel::Error:
      return "error";
    case FindingLevel::Warning:
      return "warning";
    default:
      return "note";
  }
}

std::string Counted(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

void CheckReport::Add(FindingLevel level, const std::string& file, int line, std::string text) {
  // A line of 0 or less becomes 1, so that the printed place is one an editor can jump to.
  findings_.push_back({level, ShownPath(file), line < 1 ? 1 : line, std::move(text)});
}

int CheckReport::Count(FindingLevel level) const {
  return static_cast<int>(std::count_if(findings_.begin(), findings_.end(),
                                        [level](const Finding& finding) { return finding.level == level; }));
}

void CheckReport::Print(std::ostream& out, int sceneFileCount, const std::string& gameDir) const {
  std::vector<const Finding*> sorted;
  for (const Finding& finding : findings_) sorted.push_back(&finding);
  // Stable, so that findings on the same line of a file stay in the order the checks made them.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
    if (a->first != b->first) return a->first;
    return a->file != b->file ? a->file < b->file : a->line < b->line;
  });
  for (const Finding* finding : sorted) out << FindingLine(*finding) << '\n';
  out << Counted(Count(FindingLevel::Error), "error") << ", " << Counted(Count(FindingLevel::Warning), "warning")
      << " in " << Counted(sceneFileCount, "scene file") << (gameDir.empty() ? "" : " in " + ShownText(gameDir))
      << '\n';
}

std::string FindingLine(const Finding& finding) {
  // The whole line is escaped, the text included: a newline inside a finding shows as "\x0a" and
  // cannot start a second line.
  return ShownText(finding.file + ":" + std::to_string(finding.line) + ": " + LevelWord(finding.level) + ": " +
                   finding.text);
}

std::string Quoted(std::string_view cp949) { return std::string("'").append(Cp949ToUtf8(cp949)).append("'"); }
