// Whole games through the checker: a clean one, the bundled one, the scene
// graph, and the flow rules that decide where a scene really goes.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "check/check_fixture.h"

namespace check_test {
namespace {

class WholeGameTest : public StoryCheckTest {
 protected:
  // A small branching game: a choice in scene 1 leads to scene 2 or 3, a
  // condition in scene 2 to scene 3 or the title.
  void WriteGame() {
    WriteScene(1, {"##loadbg data\\bg.bmp", "##loadchar 0 Mina 1", "##appear 0 100 0 1", "##initend",
                   "##say 0 \\Where to?\\", "##selection 2 \\The \"sea\"\\ \\The hill\\", "##if c 2 == n 0",
                   "##setval 5 1", "##nextscene 2", "##else", "##nextscene 3", "##endif"});
    WriteScene(2,
               {"##say 100 \\The sea.\\", "##if v 5 >= n 1", "##nextscene -1", "##else", "##nextscene 3", "##endif"});
    WriteScene(3, {"##say 100 \\The end.\\", "##nextscene -1"});
  }
};

// Any finding fails this test, notes included, so WriteGame must avoid commands that are only
// noted.
TEST_F(WholeGameTest, CleanGameGivesNoFindings) {
  WriteGame();
  const CheckRun run = Check();
  EXPECT_TRUE(run.findings.empty()) << run.output;
  EXPECT_EQ(run.summary, "0 errors, 0 warnings in 3 scene files");
  EXPECT_EQ(run.status, 0);
}

// The checker looks a picture up as the game does: the executable's own
// resources first (the icon is one), then the game's files. The icon is
// found, and measured: as a background it is too small to be drawn.
TEST_F(WholeGameTest, PicturesTheExecutableCarriesAreFound) {
  WriteScene(1, {"##loadbg 103.BMP", "##nextscene -1"});
  const CheckRun run = Check();
  ASSERT_EQ(run.findings.size(), 1u) << run.output;
  EXPECT_NE(run.findings[0].text.find("background '103.BMP' is 32x32, smaller than the 639x480"), std::string::npos)
      << run.output;
}

// Scene 2 is reached only on the way that set variable 5 to 1, so of its
// two ways only the one back to the title is ever taken.
TEST_F(WholeGameTest, GraphLabelsEdgesWithChoicesAndConditions) {
  WriteGame();
  const CheckRun run = Check(true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "digraph story {\n"
            "  \"scn001\";\n"
            "  \"scn002\";\n"
            "  \"scn003\";\n"
            "  \"title\" [shape=box];\n"
            "  \"scn001\" -> \"scn002\" [label=\"The \\\"sea\\\"\"];\n"
            "  \"scn001\" -> \"scn003\" [label=\"The hill\"];\n"
            "  \"scn002\" -> \"title\" [label=\"variable 5 >= 1\"];\n"
            "  \"scn003\" -> \"title\";\n"
            "}\n");
}

TEST_F(WholeGameTest, GraphMarksMissingAndUnreachableScenes) {
  WriteScene(
      1, {"##selection 3 \\a\\ \\b\\ \\c\\", "##if c 2 > n 0", "##nextscene 9", "##else", "##nextscene -1", "##endif"});
  WriteScene(4, {"##nextscene -1"});
  const CheckRun run = Check(true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("\"scn004\" [color=gray, fontcolor=gray];"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"scn009\" [style=dashed, label=\"scn009 (missing)\"];"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"scn001\" -> \"scn009\" [label=\"b / c\"];"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"scn001\" -> \"title\" [label=\"a\"];"), std::string::npos) << run.output;
}

// The skip stops at the first "##else" or "##endif" and one flag serves all
// blocks: the outer "##else" after an inner "##endif" runs on every path,
// so its "##nextscene -1" always has the last word.
TEST_F(WholeGameTest, NestedBlocksLeadWhereTheGameGoes) {
  WriteScene(1,
             {"##if v 3 == n 1", "##if v 4 == n 1", "##nextscene 7", "##endif", "##else", "##nextscene -1", "##endif"});
  const CheckRun run = Check(true);
  EXPECT_EQ(run.status, 0) << "scene 7 is never loaded, so its absence is no error";
  EXPECT_NE(run.output.find("\"scn001\" -> \"title\";"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("scn007"), std::string::npos) << run.output;
}

// The next scene is kept in variable 1, so "##setval" and "##modifyval" on that variable redirect
// the game just as "##nextscene" does, and the last one to run wins.
TEST_F(WholeGameTest, OverwrittenNextSceneAndVariableOneCount) {
  // The 5 is replaced by 2, so the edge goes to scene 2. Scene 5 does not exist, and the status 0
  // below shows that it is not reported.
  WriteScene(1, {"##nextscene 5", "##setval 1 2"});
  WriteScene(2, {"##nextscene 3", "##modifyval 1 -4"});  // 3 - 4 = -1: the title
  const CheckRun run = Check(true);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\"scn001\" -> \"scn002\";"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"scn002\" -> \"title\";"), std::string::npos) << run.output;
}

// Ends with a folder "Scene" holding scn001.txt and SCN002.TXT, while the checker is expected to
// find both.
TEST_F(WholeGameTest, SceneFilesMatchInAnyLetterCase) {
  WriteScene(1, {"##nextscene 2"});
  WriteFile("Scene/SCN002.TXT", SceneText({"##nextscene -1"}));
  // WriteScene always writes to lower-case "scene", so the first file is moved over afterwards.
  std::filesystem::rename(Root() / "scene/scn001.txt", Root() / "Scene/scn001.txt");
  // The old folder must be empty by now: std::filesystem::remove throws on a directory with
  // entries. Left in place, it would be a second match for the scene folder.
  std::filesystem::remove(Root() / "scene");
  const CheckRun run = Check();
  EXPECT_TRUE(run.findings.empty()) << run.output;
  EXPECT_EQ(run.summary, "0 errors, 0 warnings in 2 scene files");
}

// Scene 2 makes this a game with a scene folder but no start. Only the first finding is compared,
// so others may follow it.
TEST_F(WholeGameTest, MissingFirstSceneIsAnError) {
  WriteScene(2, {"##nextscene -1"});
  const CheckRun run = Check();
  ASSERT_FALSE(run.findings.empty()) << run.output;
  EXPECT_EQ(run.findings[0].file, "scene/scn001.txt");
  EXPECT_EQ(run.findings[0].level, "error");
  EXPECT_EQ(run.status, 1);
}

TEST_F(WholeGameTest, CommandsThatDoNothingAreNotedOncePerFile) {
  WriteScene(1, {"##loadwav 0 a.wav", "##autosave", "##loadwav 1 b.wav", "##nextscene 2"});
  WriteScene(2, {"##loadwav 0 a.wav", "##nextscene -1"});
  const CheckRun run = Check();
  ASSERT_EQ(run.findings.size(), 3u) << run.output;
  EXPECT_EQ(run.findings[0].line, 2);
  EXPECT_EQ(run.findings[1].line, 3);
  EXPECT_EQ(run.findings[2].file, "scene/scn002.txt");
  for (const Printed& finding : run.findings) EXPECT_EQ(finding.level, "note");
  EXPECT_EQ(run.summary, "0 errors, 0 warnings in 2 scene files");
}

TEST_F(WholeGameTest, BadSettingsEntriesAreWarnings) {
  WriteScene(1, {"##nextscene -1"});
  WriteFile("game.ini", std::string("title = Stars\nnarration = x\n"));
  const CheckRun run = Check();
  ASSERT_EQ(Faults(run).size(), 1u) << run.output;
  EXPECT_EQ(Faults(run)[0].file, "game.ini");
  EXPECT_EQ(Faults(run)[0].line, 2);
  EXPECT_EQ(Faults(run)[0].level, "warning");
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // these words.
  EXPECT_EQ(Faults(run)[0].text.rfind("unknown key 'narration'", 0), 0u) << run.output;
  EXPECT_EQ(run.status, 0);
}

TEST_F(WholeGameTest, MisspeltHeaderIsNamedWithTheMissingHeader) {
  WriteFile("scene/scn001.txt", std::string("##scenedescriptor\r\n##nextscene -1\r\n"));
  const CheckRun run = Check();
  ASSERT_EQ(Faults(run).size(), 2u) << run.output;
  EXPECT_EQ(Faults(run)[0].text,
            "##scenedescriptor: no such command; did you mean ##SceneDescriptor? The game skips the line");
  EXPECT_EQ(Faults(run)[1].text, "no line begins with ##SceneDescriptor; the game cannot load this scene");
}

TEST_F(WholeGameTest, FindingsQuoteKoreanTextInUtf8) {
  // "##say 100 \" + 70 times 가 (140 bytes) + ... + "\": cut after four lines.
  std::string text;
  for (int i = 0; i < 130; ++i) text += "\xB0\xA1";  // 가
  WriteScene(1, {"##say 100 \\" + text + "\\", "##nextscene -1"});
  const CheckRun run = Check();
  ASSERT_EQ(Faults(run).size(), 1u) << run.output;
  // Four full lines hold 4 x 62 bytes, so 6 of the 130 characters are lost.
  EXPECT_NE(Faults(run)[0].text.find("'\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80'"),
            std::string::npos)
      << run.output;
}

// The command the finding suggests is run as pasted, in the folder the
// check ran from: it strips the byte order mark that CP949 has no room for.
TEST_F(WholeGameTest, TheSuggestedConversionOfAUtf8FileWithAByteOrderMarkWorks) {
  const std::string utf8Say = "##say 100 \\\xEA\xB0\x80\\\r\n";
  WriteFile("scene/scn001.txt", "\xEF\xBB\xBF##SceneDescriptor\r\n" + utf8Say + utf8Say + "##nextscene -1\r\n");
  const CheckRun run = Check();
  std::string command;
  for (const Printed& finding : run.findings) {
    const size_t at = finding.text.find("convert it with: ");
    if (at != std::string::npos) command = finding.text.substr(at + std::strlen("convert it with: "));
  }
  ASSERT_EQ(command.rfind("tail -c +4 scene/scn001.txt | iconv -f UTF-8 -t CP949 > ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("scene/scn001.txt:1: error: no line begins with ##SceneDescriptor (the file begins with a "
                            "UTF-8 byte order mark"),
            std::string::npos)
      << run.output;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadFileText(Root() / "scene/scn001.txt"),
            "##SceneDescriptor\r\n##say 100 \\\xB0\xA1\\\r\n##say 100 \\\xB0\xA1\\\r\n##nextscene -1\r\n");
}

TEST_F(WholeGameTest, ReadsLinesAsTheGameDoes) {
  // CR LF, a header on a later line, a note line, and a header-only scene.
  WriteFile("scene/scn001.txt", std::string("a note\r\n## a remark\r\n  ##SceneDescriptor\r\n##nextscene 2\r\n"));
  WriteScene(2, {});
  const CheckRun run = Check();
  ASSERT_EQ(Faults(run).size(), 1u) << run.output;
  EXPECT_EQ(Faults(run)[0].file, "scene/scn002.txt");
  EXPECT_EQ(Faults(run)[0].line, 1);
  EXPECT_NE(Faults(run)[0].text.find("stands still"), std::string::npos);
}

TEST(BundledGameTest, PassesWithoutErrorsOrWarnings) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(LIRAE_SOURCE_DIR) / "demo");
  std::ostringstream out;
  StoryCheckOptions options;
  options.bundledGame = true;
  const int status = RunStoryCheck(options, out);
  std::filesystem::current_path(previous);
  std::string summary;
  const std::vector<Printed> findings = ParseFindings(out.str(), &summary);
  for (const Printed& finding : findings) EXPECT_EQ(finding.level, "note") << out.str();
  EXPECT_EQ(summary, "0 errors, 0 warnings in 6 scene files");
  EXPECT_EQ(status, 0);
}

// The built program: the options, the game directory, the exit status.
class CheckCommandTest : public StoryCheckTest {
 protected:
  // Runs the built program through the shell, so one string can hold several options. Returns its
  // exit status, or -1 if it did not exit normally, and replaces *output with what it printed.
  int Lirae(const std::string& arguments, std::string* output) {
    const std::filesystem::path file = Root() / "out.txt";
    // "2>&1" must follow the redirection to the file: written before it, errors would go to the
    // old standard output and be missing from the file.
    const std::string command = std::string(LIRAE_BINARY) + " " + arguments + " >'" + file.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(file);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // On POSIX systems std::system returns a wait status and not the exit status, which has to be
    // taken out with these macros.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// An author's game without game.ini is warned of, and files are named from
// where the check was run.
TEST_F(CheckCommandTest, ExitStatusFollowsErrors) {
  WriteScene(1, {"##initend", "##midplay 9", "##nextscene -1"});
  std::string output;
  EXPECT_EQ(Lirae("--check --game " + Root().string(), &output), 1);
  EXPECT_NE(output.find("scene/scn001.txt:3: error: ##midplay: song 9 is above 5"), std::string::npos) << output;
  EXPECT_NE(output.find("game.ini:1: warning: the game folder has no game.ini"), std::string::npos) << output;
  EXPECT_NE(output.find("1 error, 1 warning in 1 scene file in " + Root().string() + "\n"), std::string::npos)
      << output;
  const std::string name = Root().filename().string();
  const std::string fromAbove = "cd '" + Root().parent_path().string() + "' && " + LIRAE_BINARY + " --check --game " +
                                name + " >'" + (Root() / "out.txt").string() + "' 2>&1";
  EXPECT_NE(std::system(fromAbove.c_str()), 0);
  std::ifstream above(Root() / "out.txt");
  const std::string named((std::istreambuf_iterator<char>(above)), std::istreambuf_iterator<char>());
  EXPECT_EQ(named.rfind(name + "/game.ini:1: warning:", 0), 0u) << named;
  EXPECT_NE(named.find("\n" + name + "/scene/scn001.txt:3: error: ##midplay"), std::string::npos) << named;
  EXPECT_EQ(Lirae("--check --game " + std::string(LIRAE_SOURCE_DIR) + "/demo", &output), 0) << output;
  // The current directory holds scene/scn001.txt: it is the game.
  EXPECT_EQ(Lirae("--check --graph", &output), 1) << output;
  EXPECT_EQ(output.rfind("digraph story {\n", 0), 0u) << output;
}

TEST_F(CheckCommandTest, OutsideAGameFolderTheBundledGameIsCheckedAndSaid) {
  std::filesystem::create_directories(Root() / "elsewhere");
  const std::filesystem::path file = Root() / "out.txt";
  const std::string command =
      "cd '" + (Root() / "elsewhere").string() + "' && " + LIRAE_BINARY + " --check >'" + file.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(file);
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string demo = std::string(LIRAE_SOURCE_DIR) + "/demo";
  EXPECT_NE(
      output.find("lirae: no --game given and no scene/scn001.txt here: checking the bundled game in " + demo + "\n"),
      std::string::npos)
      << output;
  EXPECT_NE(output.find("0 errors, 0 warnings in 6 scene files in " + demo + "\n"), std::string::npos) << output;

  // Started in the bundled game's own folder, the folder is the game: nothing to say.
  const std::string inDemo = "cd '" + demo + "' && " + LIRAE_BINARY + " --check >'" + file.string() + "' 2>&1";
  ASSERT_EQ(std::system(inDemo.c_str()), 0);
  std::ifstream again(file);
  const std::string quiet((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(quiet.find("no --game given"), std::string::npos) << quiet;
}

// A wrong use of the options gives status 2, which keeps it apart from the 1 for errors found in a
// game.
TEST_F(CheckCommandTest, GraphNeedsCheck) {
  std::string output;
  EXPECT_EQ(Lirae("--graph", &output), 2);
  EXPECT_NE(output.find("--graph needs --check"), std::string::npos) << output;
}

}  // namespace
}  // namespace check_test
