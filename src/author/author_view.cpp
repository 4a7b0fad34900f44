/*
 * Draws a text panel over the finished frame with the story's place and values, switched on and
 * off by one key. BeforeStep only flips shown_ and never holds the game; AfterFrame asks the story
 * for a new StoryLook each time it draws. Panel counts the rows, so the order of its calls is the
 * order on the screen.
 */
#include "author/author_view.h"

#include <cstdio>
#include <string>

#include "base/cp949_rule.h"
#include "base/game_numbers.h"
#include "base/shown_path.h"

namespace {

constexpr COLORREF kPlain = RGB(255, 255, 255);
constexpr COLORREF kChanged = RGB(255, 224, 64);
constexpr COLORREF kQuiet = RGB(176, 176, 176);
constexpr int kLeft = 6;
constexpr int kTop = 4;
constexpr int kLineHeight = 16;
constexpr int kByteWidth = 7;  // the game's font: 7 pixels a byte
// (640 - 12) / 7 gives 89 whole bytes a line.
constexpr int kLineBytes = (640 - 2 * kLeft) / kByteWidth;
constexpr int kVariablesARow = 10;
// Ten cells of 9 bytes at 7 pixels take 630 pixels, which with the left margin of 6 still fits in
// 640.
constexpr int kVariableCellBytes = 9;  // "NN=VVVVV*"
// Sets the height of the shade, so it must match the rows AfterFrame draws: three lines, one for
// each character slot, the heading and the variables. The division needs a variable count that is
// a multiple of the row length.
constexpr int kPanelLines = 3 + kCharacterSlots + 1 + kVariableCount / kVariablesARow;
constexpr int kShadeKeep = 72;  // of 256: the frame stays faintly visible under the panel

const char* const kKindNames[] = {"yr", "hr", "em"};

// May give fewer bytes than the limit, so that a two-byte character is not split at the edge.
std::string Cut(const std::string& text) { return text.substr(0, Cp949CutLength(text, kLineBytes)); }

std::string CharacterLine(int slot, const CharacterSnapshot& character) {
  std::string line = "slot " + std::to_string(slot) + ": ";
  if (!character.present) return line + "-";
  // A kind outside the table shows as "?" instead of reading past its end.
  const char* kind = character.kind >= 0 && character.kind < 3 ? kKindNames[character.kind] : "?";
  return line + character.name + " (" + kind + ") x " + std::to_string(character.x) +
         (character.visible == 1 ? ", shown" : ", hidden");
}

class Panel {
 public:
  explicit Panel(LayerCanvas& canvas) : canvas_(canvas) {}

  void Line(const std::string& text, COLORREF colour = kPlain) {
    canvas_.Text(kLeft, kTop + row_ * kLineHeight, Cut(text), colour);
    ++row_;
  }

  void Variables(const StoryLook& look) {
    for (int first = 0; first < kVariableCount; first += kVariablesARow) {
      for (int i = first; i < first + kVariablesARow && i < kVariableCount; ++i) {
        const bool changed = look.now.variables[i] != look.sceneVariables[i];
        char cell[32];
        std::snprintf(cell, sizeof cell, "%2d=%d%s", i, look.now.variables[i], changed ? "*" : "");
        const int x = kLeft + (i - first) * kVariableCellBytes * kByteWidth;
        canvas_.Text(x, kTop + row_ * kLineHeight, cell, changed ? kChanged : kPlain);
      }
      ++row_;
    }
  }

 private:
  LayerCanvas& canvas_;
  int row_ = 0;
};

}  // namespace

bool AuthorView::BeforeStep(StoryKeys& keys) {
  // Take uses the press up, so one press flips the view once.
  if (keys.Take(kAuthorViewKey)) shown_ = !shown_;
  return false;
}

void AuthorView::AfterFrame(LayerCanvas& canvas) {
  StoryLook look;
  // Look answers false outside the story, and nothing is drawn then.
  if (!shown_ || !story_.Look(&look)) return;
  canvas.Shade(RECT{0, 0, 640, 2 * kTop + kPanelLines * kLineHeight}, kShadeKeep);
  Panel panel(canvas);
  const GameSnapshot& now = look.now;
  panel.Line(SlashedName(now.sceneName) + ":" + std::to_string(look.sourceLine) + "  (command " +
             std::to_string(now.commandIndex) + ")");
  panel.Line(look.command.empty() ? "(no command)" : look.command, kChanged);
  panel.Line("condition flag " + std::to_string(now.conditionFlag) + "   song " +
             (now.song < 0 ? std::string("none") : std::to_string(now.song)) + "   background " +
             (now.backgroundName.empty() ? std::string("none") : now.backgroundName));
  for (int slot = 0; slot < kCharacterSlots; ++slot) {
    panel.Line(CharacterLine(slot, now.characters[slot]), now.characters[slot].present ? kPlain : kQuiet);
  }
  panel.Line("variables (* changed since the scene began)", kQuiet);
  panel.Variables(look);
}
