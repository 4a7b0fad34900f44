// One scene file checked on its own, as the live reload checks the file
// that changed: what the game could load, and the findings of every stage.
#include "check/scene_check.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "check/check_fixture.h"
#include "check/check_report.h"

namespace check_test {
namespace {

// Puts one scene file through CheckOneScene and holds both results against expectations: the
// returned SceneCheck and the findings left in the report. CheckFile writes the text before
// checking it, and Lines turns the findings into text afterwards. The test of a missing file calls
// CheckOneScene directly, since CheckFile would create the file.
class OneSceneTest : public StoryCheckTest {
 protected:
  SceneCheck CheckFile(const std::string& text) {
    WriteFile("scene/scn001.txt", text);
    BitmapShelf bitmaps;
    return CheckOneScene("scene/scn001.txt", bitmaps, report_);
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Finding& finding : report_.Findings()) lines.push_back(FindingLine(finding));
    return lines;
  }

  // Filled by the check and read by Lines; googletest builds a new fixture for each test, so no
  // findings carry over.
  CheckReport report_;
};

TEST_F(OneSceneTest, ALoadableSceneIsFollowedToItsEndings) {
  const SceneCheck check =
      CheckFile(SceneText({"##if v 3 == n 1", "##nextscene 2", "##else", "##nextscene -1", "##endif"}));
  EXPECT_TRUE(check.loadable);
  // One for each line passed in; the header that makes the scene loadable is not counted.
  EXPECT_EQ(check.scene.commands.size(), 5u);
  // A set, so neither the order of the endings nor repeats matter.
  std::set<int32_t> next;
  for (const SceneEnding& ending : check.flow.endings) next.insert(ending.next);
  EXPECT_EQ(next, (std::set<int32_t>{2, -1}));
}

TEST_F(OneSceneTest, WithoutItsHeaderTheLinesAndBlocksAreCheckedButNotTheFlow) {
  const SceneCheck check = CheckFile("; no header\r\n##endif\r\n##nextscene 2\r\n");
  EXPECT_FALSE(check.loadable);
  EXPECT_TRUE(check.flow.endings.empty());
  const std::vector<std::string> expected = {
      "scene/scn001.txt:1: error: no line begins with ##SceneDescriptor; the game cannot load this scene",
      "scene/scn001.txt:2: warning: ##endif outside any block does nothing"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(OneSceneTest, AMissingFileIsOneError) {
  BitmapShelf bitmaps;
  const SceneCheck check = CheckOneScene("scene/scn007.txt", bitmaps, report_);
  EXPECT_FALSE(check.loadable);
  EXPECT_FALSE(check.scene.opened);
  // Stops the test here if the list is empty, before the next line indexes it.
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "scene/scn007.txt:1: error: the scene file cannot be opened");
}

}  // namespace
}  // namespace check_test
