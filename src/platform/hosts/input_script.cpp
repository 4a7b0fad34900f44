/*
 * Reads an input script into a list of events ordered by step. LoadInputScript fetches the text
 * within a size budget, ParseInputScript cuts it into lines and strips comments, and ParseLine
 * turns the words of one line into one to three events. Inner functions report failure as a reason
 * string, empty meaning success; the callers prefix it with the line number and then the path. The
 * caller's event list is replaced only when the whole script is well formed.
 */
#include "platform/hosts/input_script.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "base/ascii.h"
#include "base/game_numbers.h"
#include "platform/win32.h"

namespace {

// Small enough that the STEP+1 of a release still fits an int.
constexpr int kMaxStep = 1000000000;

// The words are views into the line, valid only as long as the script's text is.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    // Blanks at the end of the line leave an empty run, which is no word.
    if (pos > start) words.push_back(line.substr(start, pos - start));
  }
  return words;
}

// Accepts a decimal number only if it fills the whole word and lies within low and high, both
// included: "12x" and "+5" are refused. On failure value is left as it was.
bool ParseInt(std::string_view word, int low, int high, int* value) {
  int parsed = 0;
  const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), parsed);
  if (status != std::errc() || end != word.data() + word.size()) return false;
  if (parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

struct NamedKey {
  const char* name;
  int virtualKey;
};

// "left" and "right" are the mouse buttons; the arrows are "arrowleft" and "arrowright".
constexpr NamedKey kNamedKeys[] = {
    {"left", VK_LBUTTON},     {"right", VK_RBUTTON},  {"return", VK_RETURN}, {"space", VK_SPACE},
    {"escape", VK_ESCAPE},    {"ctrl", VK_CONTROL},   {"tab", VK_TAB},       {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT},    {"up", VK_UP},          {"down", VK_DOWN},     {"arrowleft", VK_LEFT},
    {"arrowright", VK_RIGHT}, {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"home", VK_HOME},
    {"end", VK_END},
};

// A game controller's buttons and its D-pad.
constexpr NamedKey kPadKeys[] = {
    {"pad-a", VK_GAMEPAD_A},
    {"pad-b", VK_GAMEPAD_B},
    {"pad-x", VK_GAMEPAD_X},
    {"pad-y", VK_GAMEPAD_Y},
    {"pad-start", VK_GAMEPAD_MENU},
    {"pad-back", VK_GAMEPAD_VIEW},
    {"pad-up", VK_GAMEPAD_DPAD_UP},
    {"pad-down", VK_GAMEPAD_DPAD_DOWN},
    {"pad-left", VK_GAMEPAD_DPAD_LEFT},
    {"pad-right", VK_GAMEPAD_DPAD_RIGHT},
    {"pad-l", VK_GAMEPAD_LEFT_SHOULDER},
    {"pad-r", VK_GAMEPAD_RIGHT_SHOULDER},
};

// F1 to F12.
int FunctionKey(std::string_view word) {
  int number = 0;
  // "f5" gives VK_F1 + 4; "f13" is out of range and gives 0. A lone "f" is too short here and is
  // taken as the letter by KeyCode.
  if (word.size() < 2 || (word[0] != 'f' && word[0] != 'F') || !ParseInt(word.substr(1), 1, 12, &number)) return 0;
  return VK_F1 + number - 1;
}

// A named key, a pad's button, F1 to F12, a letter or a digit.
int KeyCode(std::string_view word) {
  // Names must match in exact lower case, while function keys and single letters are taken in
  // either case. 0 means the word names no key.
  for (const NamedKey& key : kNamedKeys) {
    if (word == key.name) return key.virtualKey;
  }
  for (const NamedKey& key : kPadKeys) {
    if (word == key.name) return key.virtualKey;
  }
  if (const int function = FunctionKey(word)) return function;
  if (word.size() != 1) return 0;
  // The upper-case ASCII code of a letter or digit is also its virtual key.
  const char c = ToUpperAscii(word[0]);
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  return 0;
}

struct EventWord {
  const char* name;
  InputEventKind kind;
};

constexpr EventWord kPlainEvents[] = {
    {"close", InputEventKind::Close},       {"minimize", InputEventKind::Minimize},
    {"restore", InputEventKind::Restore},   {"deactivate", InputEventKind::Deactivate},
    {"activate", InputEventKind::Activate}, {"wait", InputEventKind::Wait},
};

InputEvent MakeEvent(int step, InputEventKind kind) {
  InputEvent event;
  event.step = step;
  event.kind = kind;
  return event;
}

// Appends the events of one line, or returns the reason it is malformed.
std::string ParseLine(const std::vector<std::string_view>& words, std::vector<InputEvent>* events) {
  int step = 0;
  // words[0] exists because the caller skips lines without words.
  if (!ParseInt(words[0], 1, kMaxStep, &step)) return "step must be a number from 1 to 1000000000";
  if (words.size() < 2) return "event missing";
  const std::string_view name = words[1];
  const size_t argCount = words.size() - 2;

  for (const EventWord& plain : kPlainEvents) {
    if (name != plain.name) continue;
    if (argCount != 0) return std::string(plain.name) + " takes no arguments";
    events->push_back(MakeEvent(step, plain.kind));
    return "";
  }
  if (name == "wheelup" || name == "wheeldown") {
    if (argCount != 0) return std::string(name) + " takes no arguments";
    InputEvent wheel = MakeEvent(step, InputEventKind::Wheel);
    wheel.wheel = name == "wheelup" ? WHEEL_DELTA : -WHEEL_DELTA;
    events->push_back(wheel);
    return "";
  }
  if (name == "move" || name == "click") {
    InputEvent move = MakeEvent(step, InputEventKind::Move);
    if (argCount != 2) return std::string(name) + " needs X Y";
    // The last valid position is one less than the size, so x ends at 639 and y at 479.
    if (!ParseInt(words[2], 0, kScreenWidth - 1, &move.x) || !ParseInt(words[3], 0, kScreenHeight - 1, &move.y)) {
      return "position must lie in the 640x480 client area";
    }
    // The move goes in ahead of the press, so that the button goes down at the new position. "10
    // click 5 6" gives a move and a down at step 10 and an up at step 11.
    events->push_back(move);
    if (name == "move") return "";
    InputEvent down = MakeEvent(step, InputEventKind::Down);
    down.virtualKey = VK_LBUTTON;
    InputEvent up = down;
    up.kind = InputEventKind::Up;
    up.step = step + 1;
    events->push_back(down);
    events->push_back(up);
    return "";
  }
  if (name == "down" || name == "up" || name == "key") {
    if (argCount != 1) return std::string(name) + " needs one KEY";
    const int key = KeyCode(words[2]);
    if (key == 0) return "unknown key '" + std::string(words[2]) + "'";
    // "key" starts out as a plain down; its release is added below, a step later, so that the poll
    // of the step between finds the key held.
    InputEvent down = MakeEvent(step, name == "up" ? InputEventKind::Up : InputEventKind::Down);
    down.virtualKey = key;
    events->push_back(down);
    if (name != "key") return "";
    InputEvent up = down;
    up.kind = InputEventKind::Up;
    up.step = step + 1;
    events->push_back(up);
    return "";
  }
  return "unknown event '" + std::string(name) + "'";
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<InputEvent>* events, std::string* error) {
  std::vector<InputEvent> parsed;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack its line feed.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Measured before the comment is cut off, so a long comment counts too.
    if (line.size() > kMaxInputLineBytes) {
      *error = "line " + std::to_string(lineNumber) + ": longer than " + std::to_string(kMaxInputLineBytes) + " bytes";
      return false;
    }
    // Without a '#', find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    // Lets scripts with CR LF line ends through; otherwise the CR would stick to the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;
    const std::string reason = ParseLine(words, &parsed);
    if (!reason.empty()) {
      *error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
  }
  // Lines may stand in any step order, and a release at STEP+1 can be followed by a line for STEP.
  // "10 key a" then "10 key b" sorts to a down, b down, a up, b up. The sort must be stable, or a
  // click's press could come before its move.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.step < b.step; });
  *events = std::move(parsed);
  return true;
}

namespace {

// Read a piece at a time: one byte past the budget tells a script that is
// too large, without holding more.
std::string ReadScript(const std::string& path, std::string* text) {
  std::error_code fsError;
  // With an error code passed, a path that cannot be examined does not throw; it goes on to fail
  // at the open below.
  if (std::filesystem::is_directory(path, fsError)) return "is a directory, not an input script";
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot be read";
  char piece[65536];
  // The last piece is usually short, which makes read fail although bytes arrived; gcount tells of
  // them. The next read brings none and ends the loop.
  while (file.read(piece, sizeof piece) || file.gcount() > 0) {
    text->append(piece, static_cast<size_t>(file.gcount()));
    // Exactly the budget still passes. The check follows each piece, so text never exceeds it by
    // more than one piece of 65536 bytes.
    if (text->size() > kMaxInputScriptBytes) {
      return "larger than " + std::to_string(kMaxInputScriptBytes >> 20) + " MB, more than an input script holds";
    }
  }
  // Reaching the end sets only the fail and end flags; bad marks a real read error.
  if (file.bad()) return "cannot be read";
  return "";
}

}  // namespace

bool LoadInputScript(const std::string& path, std::vector<InputEvent>* events, std::string* error) {
  std::string text;
  std::string reason = ReadScript(path, &text);
  if (reason.empty() && ParseInputScript(text, events, &reason)) return true;
  *error = path + ": " + reason;
  return false;
}
