// The findings of a story check, printed the way a compiler prints its
// diagnostics so that editors can jump to them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum class FindingLevel { Error, Warning, Note };

struct Finding {
  FindingLevel level;
  std::string file;    // as the report shows it: relative to where the check was run, with '/'
  int line;            // from 1
  std::string text;    // UTF-8
  bool first = false;  // printed before all others
};

class CheckReport {
 public:
  void Add(FindingLevel level, const std::string& file, int line, std::string text);
  void Error(const std::string& file, int line, std::string text) {
    Add(FindingLevel::Error, file, line, std::move(text));
  }
  void Warning(const std::string& file, int line, std::string text) {
    Add(FindingLevel::Warning, file, line, std::move(text));
  }
  void Note(const std::string& file, int line, std::string text) {
    Add(FindingLevel::Note, file, line, std::move(text));
  }
  // The one error printed first: that the game cannot start at all.
  void Headline(const std::string& file, std::string text) {
    Add(FindingLevel::Error, file, 1, std::move(text));
    findings_.back().first = true;
  }

  int Count(FindingLevel level) const;
  const std::vector<Finding>& Findings() const { return findings_; }

  // One line a finding, by file and line, then the summary line, which
  // names the game folder when one is given.
  void Print(std::ostream& out, int sceneFileCount, const std::string& gameDir = "") const;

 private:
  std::vector<Finding> findings_;
};

// A finding as the report prints it: "FILE:LINE: LEVEL: TEXT".
std::string FindingLine(const Finding& finding);

// A CP949 text of a scene file, converted for the report and quoted.
std::string Quoted(std::string_view cp949);
