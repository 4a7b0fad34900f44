// A scratch game directory for the story checker: bitmaps every portrait
// kind needs, scene files written by the test, the checker's output parsed
// back into findings.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check/game_folder_check.h"
#include "check/story_check.h"
#include "support/bmp_builder.h"
#include "support/game_path_fixture.h"
#include "support/midi_builder.h"

namespace check_test {

// One finding read back from the checker's output. The level stays the printed word, so tests
// compare it as "error", "warning" or "note".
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

inline std::vector<unsigned char> GreenBitmap(int width, int height) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.pixelData =
      PackRows(std::vector<std::vector<uint32_t>>(static_cast<size_t>(height),
                                                  std::vector<uint32_t>(static_cast<size_t>(width), 0x00FF00)),
               24, false);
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
    // A line without all three separators, such as the summary, is no finding.
    if (levelEnd == std::string::npos) continue;
    Printed finding;
    finding.file = line.substr(0, fileEnd);
    // The piece between the colons must begin with a number, since std::stoi throws otherwise.
    finding.line = std::stoi(line.substr(fileEnd + 1, lineEnd - fileEnd - 1));
    finding.level = line.substr(lineEnd + 2, levelEnd - lineEnd - 2);
    finding.text = line.substr(levelEnd + 2);
    findings.push_back(finding);
  }
  return findings;
}

class StoryCheckTest : public GameDirTest {
 protected:
  // Every picture at the size the game draws from it, and the six songs.
  void SetUp() override {
    GameDirTest::SetUp();
    const struct {
      const char* name;
      int width;
      int height;
    } kPictures[] = {{"yr", 169, 420},   {"yr_e", 228, 31},       {"yr_m", 78, 20},          {"hr", 272, 400},
                     {"hr_e", 243, 32},  {"hr_m", 75, 21},        {"em", 197, 366},          {"bg", 640, 480},
                     {"textwnd", 4, 4},  {"textwnd_btn", 34, 14}, {"textwnd_wait", 174, 24}, {"selwnd", 4, 4},
                     {"selcheck", 4, 4}, {"title", 640, 480},     {"menuitem", 261, 152},    {"op_bg00s", 4, 4},
                     {"op_bg01s", 4, 4}, {"op_bg02s", 4, 4}};
    for (const auto& picture : kPictures) {
      WriteFile(std::string("data/") + picture.name + ".bmp", GreenBitmap(picture.width, picture.height));
    }
    WriteTinySongs(Root());
  }

  void WriteScene(int number, const std::vector<std::string>& lines) {
    char name[32];
    // The number is padded to three digits: 7 gives scene/scn007.txt.
    std::snprintf(name, sizeof name, "scene/scn%03d.txt", number);
    WriteFile(name, SceneText(lines));
  }

  CheckRun Check(bool graph = false) {
    std::ostringstream out;
    CheckRun run;
    run.status = RunStoryCheck(StoryCheckOptions{graph, "", true}, out);
    run.output = out.str();
    run.findings = ParseFindings(run.output, &run.summary);
    return run;
  }

  // Whether the first scene shows a line before "##initend": an error of
  // its own, so the exit status is 1 whatever else is found.
  static bool LacksSetUpEnd(const CheckRun& run) {
    for (const Printed& finding : run.findings) {
      if (finding.text.find(kNoSetUpEnd) != std::string::npos) return true;
    }
    return false;
  }

  // The errors and warnings, leaving out the notes and the first scene's
  // want of "##initend", which the small scenes of the tests leave out and
  // whose own cases look for it.
  static std::vector<Printed> Faults(const CheckRun& run) {
    std::vector<Printed> faults;
    for (const Printed& finding : ErrorsAndWarnings(run)) {
      if (finding.text.find(kNoSetUpEnd) == std::string::npos) faults.push_back(finding);
    }
    return faults;
  }

  static std::vector<Printed> ErrorsAndWarnings(const CheckRun& run) {
    std::vector<Printed> faults;
    for (const Printed& finding : run.findings) {
      if (finding.level != "note") faults.push_back(finding);
    }
    return faults;
  }
};

}  // namespace check_test
