// A scratch game directory for the story checker: bitmaps every portrait
// kind needs, scene files written by the test, the checker's output parsed
// back into findings.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check/story_check.h"
#include "support/bmp_builder.h"
#include "support/game_path_fixture.h"

namespace check_test {

struct Printed {
  std::string file;
  int line = 0;
  std::string level;
  std::string text;
};

struct CheckRun {
  int status = 0;
  std::string output;
  std::vector<Printed> findings;  // "file:line: level: text" lines
  std::string summary;            // the last line
};

// The header line, then the lines given, CR LF ended.
inline std::string SceneText(const std::vector<std::string>& lines) {
  std::string text = "##SceneDescriptor\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::vector<unsigned char> SmallBitmap() {
  BmpLayout layout;
  layout.width = 4;
  layout.height = 4;
  layout.pixelData = PackRows(std::vector<std::vector<uint32_t>>(4, std::vector<uint32_t>(4, 0x00FF00)), 24, false);
  const std::vector<uint8_t> bytes = BuildBmp(layout);
  return {bytes.begin(), bytes.end()};
}

inline std::vector<Printed> ParseFindings(const std::string& output, std::string* summary) {
  std::vector<Printed> findings;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    *summary = line;
    const size_t fileEnd = line.find(':');
    const size_t lineEnd = fileEnd == std::string::npos ? fileEnd : line.find(": ", fileEnd + 1);
    const size_t levelEnd = lineEnd == std::string::npos ? lineEnd : line.find(": ", lineEnd + 2);
    if (levelEnd == std::string::npos) continue;
    Printed finding;
    finding.file = line.substr(0, fileEnd);
    finding.line = std::stoi(line.substr(fileEnd + 1, lineEnd - fileEnd - 1));
    finding.level = line.substr(lineEnd + 2, levelEnd - lineEnd - 2);
    finding.text = line.substr(levelEnd + 2);
    findings.push_back(finding);
  }
  return findings;
}

class StoryCheckTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    for (const char* name : {"yr", "yr_e", "yr_m", "hr", "hr_e", "hr_m", "em", "bg"}) {
      WriteFile(std::string("data/") + name + ".bmp", SmallBitmap());
    }
  }

  void WriteScene(int number, const std::vector<std::string>& lines) {
    char name[32];
    std::snprintf(name, sizeof name, "scene/scn%03d.txt", number);
    WriteFile(name, SceneText(lines));
  }

  CheckRun Check(bool graph = false) {
    std::ostringstream out;
    CheckRun run;
    run.status = RunStoryCheck(StoryCheckOptions{graph, "", ""}, out);
    run.output = out.str();
    run.findings = ParseFindings(run.output, &run.summary);
    return run;
  }

  // The errors and warnings, leaving out the notes.
  static std::vector<Printed> Faults(const CheckRun& run) {
    std::vector<Printed> faults;
    for (const Printed& finding : run.findings) {
      if (finding.level != "note") faults.push_back(finding);
    }
    return faults;
  }
};

}  // namespace check_test
