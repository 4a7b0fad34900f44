/*
 * Checks the JSON text that Trace::Line builds from a step number and a GameApp, and the quoting
 * done by JsonString. The tests write the app's fields directly instead of running it, so each
 * expected line follows from the values set just before. Step and state lead, the running screen's
 * fields come between, and layer and rollback close the line. Whole lines are compared, so key
 * order is part of the format.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_app.h"
#include "main/trace.h"

namespace {

TEST(TraceTest, LineCarriesTheRunningScreensFields) {
  GameApp app;
  app.state = GameApp::NotStarted;
  EXPECT_EQ(Trace::Line(1, app), "{\"step\":1,\"state\":0,\"layer\":\"none\",\"rollback\":0}");
  // State 10 adds no screen field, while state 11 below adds frame.
  app.state = GameApp::OpeningInit;
  EXPECT_EQ(Trace::Line(2, app), "{\"step\":2,\"state\":10,\"layer\":\"none\",\"rollback\":0}");

  app.state = GameApp::OpeningRun;
  app.opening.frame = 42;
  EXPECT_EQ(Trace::Line(3, app), "{\"step\":3,\"state\":11,\"frame\":42,\"layer\":\"none\",\"rollback\":0}");

  app.state = GameApp::TitleRun;
  app.title.hovered = -1;
  EXPECT_EQ(Trace::Line(4, app), "{\"step\":4,\"state\":21,\"hovered\":-1,\"layer\":\"none\",\"rollback\":0}");

  GameScreen& game = app.game;
  app.state = GameApp::GameRun;
  std::strcpy(game.sceneName, "scene\\scn002.txt");
  game.programCounter = 7;
  game.commandCount = 30;
  game.waiting = 1;
  game.initEnded = 1;
  game.messageWindow.state = Typing;
  game.selectionWindow.closed = 0;
  // Sets all 50 slots, with -5 in slot 1 to show sign and position; the expected text is "[0,-5"
  // followed by 48 zeros.
  for (int i = 0; i < 50; ++i) game.variables[i] = i == 1 ? -5 : 0;
  std::string variables = "[0,-5";
  for (int i = 2; i < 50; ++i) variables += ",0";
  EXPECT_EQ(Trace::Line(5, app),
            "{\"step\":5,\"state\":31,\"scene\":\"scene\\\\scn002.txt\",\"programCounter\":7,\"commandCount\":30,"
            "\"waiting\":1,\"initEnded\":1,\"messageState\":11,\"selectionOpen\":1,\"variables\":" +
                variables + "],\"layer\":\"none\",\"rollback\":0}");
  // selectionOpen is the inverse of closed: 0 gave 1 above, 1 gives 0 here.
  game.selectionWindow.closed = 1;
  EXPECT_NE(Trace::Line(5, app).find("\"selectionOpen\":0"), std::string::npos);
  game.commandCount = 0;  // there are no commands to free
}

// What the player's layer reported comes last, in every state.
TEST(TraceTest, LineEndsWithTheLayersScreenAndRollback) {
  GameApp app;
  for (const GameApp::GameState state : {GameApp::NotStarted, GameApp::TitleRun}) {
    app.state = state;
    app.story.ReportLayerState("backlog", 3);
    const std::string line = Trace::Line(9, app);
    EXPECT_EQ(line.substr(line.find(",\"layer\"")), ",\"layer\":\"backlog\",\"rollback\":3}") << line;
  }
}

TEST(TraceTest, NamesAreJsonInUtf8) {
  // "장면" in CP949, a quote, a tab and a byte that is no CP949 character.
  EXPECT_EQ(JsonString("\xC0\xE5\xB8\xE9\"\t"), "\"장면\\\"\\u0009\"");
  EXPECT_EQ(JsonString(""), "\"\"");
  // A byte that cannot be converted becomes U+FFFD, EF BF BD in UTF-8.
  EXPECT_EQ(JsonString("\xFF"), "\"\xEF\xBF\xBD\"");
  // Controls that could work a terminal showing the trace: ESC, DEL.
  EXPECT_EQ(JsonString("\x1B]0;x\x07\x7F"), "\"\\u001b]0;x\\u0007\\u007f\"");
}

}  // namespace
