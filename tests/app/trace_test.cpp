/*
 * Checks the JSON text written for a step and for a name. Line prints the step and the state, then
 * the fields of the screen that is running, if any, read from the GameApp it is given, so each
 * part sets the state and those fields first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_app.h"
#include "app/trace.h"

namespace {

TEST(TraceTest, LineCarriesTheRunningScreensFields) {
  g_gameApp.state = 0;
  EXPECT_EQ(Trace::Line(1, g_gameApp), "{\"step\":1,\"state\":0}");
  g_gameApp.state = 10;
  EXPECT_EQ(Trace::Line(2, g_gameApp), "{\"step\":2,\"state\":10}");

  g_gameApp.state = 11;
  g_gameApp.opening.frame = 42;
  EXPECT_EQ(Trace::Line(3, g_gameApp), "{\"step\":3,\"state\":11,\"frame\":42}");

  g_gameApp.state = 21;
  g_gameApp.title.hovered = -1;
  EXPECT_EQ(Trace::Line(4, g_gameApp), "{\"step\":4,\"state\":21,\"hovered\":-1}");

  GameScreen& game = g_gameApp.game;
  g_gameApp.state = 31;
  std::strcpy(game.sceneName, "scene\\scn002.txt");
  game.programCounter = 7;
  game.commandCount = 30;
  game.waiting = 1;
  game.initEnded = 1;
  game.messageWindow.state = Typing;
  // The trace turns this round: closed at 0 is printed as selectionOpen 1.
  game.selectionWindow.closed = 0;
  for (int i = 0; i < 50; ++i) game.variables[i] = i == 1 ? -5 : 0;
  std::string variables = "[0,-5";
  for (int i = 2; i < 50; ++i) variables += ",0";
  EXPECT_EQ(Trace::Line(5, g_gameApp),
            "{\"step\":5,\"state\":31,\"scene\":\"scene\\\\scn002.txt\",\"programCounter\":7,\"commandCount\":30,"
            "\"waiting\":1,\"initEnded\":1,\"messageState\":11,\"selectionOpen\":1,\"variables\":" +
                variables + "]}");
  game.selectionWindow.closed = 1;
  EXPECT_NE(Trace::Line(5, g_gameApp).find("\"selectionOpen\":0"), std::string::npos);
  // g_gameApp is global, so state 0 is put back for tests that follow.
  g_gameApp.state = 0;
}

TEST(TraceTest, NamesAreJsonInUtf8) {
  // "장면" in CP949, a quote, a tab and a byte that is no CP949 character.
  EXPECT_EQ(JsonString("\xC0\xE5\xB8\xE9\"\t"), "\"장면\\\"\\u0009\"");
  EXPECT_EQ(JsonString(""), "\"\"");
  // A byte that cannot be read as CP949 becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(JsonString("\xFF"), "\"\xEF\xBF\xBD\"");
}

}  // namespace
