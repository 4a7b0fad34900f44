/*
 * Turns the argument words into a CommandLine, or into one line that says why not.
 * ParseCommandLine calls Parse, which lets getopt_long split the words and hands each option's id
 * and value to Apply; Apply picks the function that checks the value and stores it. These
 * functions return a reason as text, empty for success, and the first reason ends the scan. Rules
 * between options wait for HeadlessOnly, after the last word. A new option needs an id, a row in
 * kOptions, a case in Apply and its lines in the help text.
 */
#include "main/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>

namespace {

// Options without a one-letter form are numbered past the letters.
enum OptionId : int {
  // Starting at 256 keeps the ids clear of every letter, of '?' and ':', and of the 1 that stands
  // for a plain word.
  kGame = 256,
  kDataDir,
  kFps,
  kScale,
  kFilter,
  kHeadless,
  kFrames,
  kInput,
  kScreenshot,
  kAnswer,
  kTrace,
  kAudioOut,
  kStart,
  kSet,
  kWatch,
  kDebug,
  kCheck,
  kGraph,
  kVersionOption,
  // The letter itself is the id, so -h and --help arrive at the same case in Apply.
  kHelpOption = 'h',
};

// With a null flag pointer getopt_long returns the row's last field, the id. The row of nulls ends
// the table for getopt_long and must stay last; NameOf passes over it by its null name.
constexpr option kOptions[] = {
    {"game", required_argument, nullptr, kGame},
    {"data-dir", required_argument, nullptr, kDataDir},
    {"fps", required_argument, nullptr, kFps},
    {"scale", required_argument, nullptr, kScale},
    {"filter", required_argument, nullptr, kFilter},
    {"headless", no_argument, nullptr, kHeadless},
    {"frames", required_argument, nullptr, kFrames},
    {"input", required_argument, nullptr, kInput},
    {"screenshot", required_argument, nullptr, kScreenshot},
    {"answer", required_argument, nullptr, kAnswer},
    {"trace", required_argument, nullptr, kTrace},
    {"audio-out", required_argument, nullptr, kAudioOut},
    {"start", required_argument, nullptr, kStart},
    {"set", required_argument, nullptr, kSet},
    {"watch", no_argument, nullptr, kWatch},
    {"debug", no_argument, nullptr, kDebug},
    {"check", no_argument, nullptr, kCheck},
    {"graph", no_argument, nullptr, kGraph},
    {"version", no_argument, nullptr, kVersionOption},
    {"help", no_argument, nullptr, kHelpOption},
    {nullptr, 0, nullptr, 0},
};

// '-': words that are no option come back as id 1, in place; ':': a
// missing value comes back as ':' rather than '?'.
constexpr const char* kShortOptions = "-:h";

// The option as the player would write it, for messages: kFps gives "--fps", 'h' gives "--help" as
// the long name wins, and a letter without a row, such as 'x', gives "-x".
std::string NameOf(int id) {
  std::string name = "-";
  for (const option& entry : kOptions) {
    if (entry.name && entry.val == id) return name + "-" + entry.name;
  }
  return name + static_cast<char>(id);
}

// The whole text must be one number in the range: "12x" fails because the scan stops before the
// end, and empty text, a leading space or '+', and a number too large for int fail as well. On
// failure *value keeps what it had.
bool ParseNumber(const std::string& text, int low, int high, int* value) {
  int parsed = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool ParseScreenshot(const std::string& text, Screenshot* shot) {
  // The first colon splits, so a path may hold more of them: "5:a:b.png" is step 5 and file
  // "a:b.png".
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  // The path is stored before the step is checked, so after a false return the shot may be half
  // filled; ScreenshotOption then drops it.
  shot->path = text.substr(colon + 1);
  return ParseNumber(text.substr(0, colon), 1, 1000000000, &shot->step);
}

// The target changes just when the number is accepted, so a refused value leaves the default in
// place. A repeated option overwrites: "--fps 30 --fps 50" gives 50.
std::string Number(int id, const std::string& value, int low, int high, int* target) {
  if (ParseNumber(value, low, high, target)) return "";
  return NameOf(id) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
         ", not '" + value + "'";
}

std::string OneOf(int id, const std::string& value, const std::vector<std::string>& words, std::string* target) {
  for (const std::string& word : words) {
    if (value == word) {
      *target = value;
      return "";
    }
  }
  std::string list;
  // Commas between the words and "or" before the last: three words read "nearest, sharp or
  // linear", two read "yes or no".
  for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return NameOf(id) + " must be " + list + ", not '" + value + "'";
}

std::string Answer(const std::string& value, int* target) {
  std::string word;
  const std::string reason = OneOf(kAnswer, value, {"yes", "no"}, &word);
  // The answer is stored as the message box result. The field's 0 stays free to mean that no
  // answer was given, which HeadlessOnly relies on.
  if (reason.empty()) *target = word == "yes" ? IDYES : IDNO;
  return reason;
}

std::string ScreenshotOption(const std::string& value, std::vector<Screenshot>* target) {
  Screenshot shot;
  if (!ParseScreenshot(value, &shot)) return "--screenshot needs STEP:FILE.png with STEP from 1";
  // Appended rather than overwritten, so a repeated --screenshot adds a frame; --set collects its
  // pairs in the same way.
  target->push_back(shot);
  return "";
}

// Takes the value as it is: whether a folder, file or scene exists is not asked here.
std::string Text(const std::string& value, std::string* target) {
  *target = value;
  return "";
}

// N=VALUE: a variable and a value ##setval could write.
std::string SetOption(const std::string& value, std::vector<std::pair<int, int>>* target) {
  const std::string form = "--set needs N=VALUE with N from 0 to " + std::to_string(kVariableCount - 1) +
                           " and VALUE from 0 to " + std::to_string(kMaxVariableValue);
  const size_t equals = value.find('=');
  std::pair<int, int> set;
  // "3=7" becomes the pair (3, 7). "3=" and "=7" fail because ParseNumber refuses empty text, and
  // "3=7=1" because the value after the first '=' is not a whole number. The pair is stored once
  // both halves have passed.
  if (equals == std::string::npos || !ParseNumber(value.substr(0, equals), 0, kVariableCount - 1, &set.first) ||
      !ParseNumber(value.substr(equals + 1), 0, kMaxVariableValue, &set.second)) {
    return form + ", not '" + value + "'";
  }
  target->push_back(set);
  return "";
}

std::string Flag(bool* target) {
  *target = true;
  return "";
}

// One option with its value (empty for a flag, never empty for the others).
std::string Apply(int id, const std::string& value, CommandLine* out) {
  // The ids 1, '?' and ':' are dealt with in Parse before it calls this.
  switch (id) {
    // clang-format off
    case kGame: return Text(value, &out->gameDir);
    case kDataDir: return Text(value, &out->dataDir);
    case kFps: return Number(id, value, 0, 1000, &out->fps);
    case kScale: return Number(id, value, 0, 8, &out->scale);
    case kFilter: return OneOf(id, value, {"nearest", "sharp", "linear"}, &out->filter);
    case kHeadless: return Flag(&out->headless);
    case kFrames: return Number(id, value, 1, 1000000000, &out->frames);
    case kInput: return Text(value, &out->inputPath);
    case kScreenshot: return ScreenshotOption(value, &out->screenshots);
    case kAnswer: return Answer(value, &out->answer);
    case kTrace: return Text(value, &out->tracePath);
    case kAudioOut: return Text(value, &out->audioOutPath);
    case kStart: return Text(value, &out->startScene);
    case kSet: return SetOption(value, &out->startValues);
    case kWatch: return Flag(&out->watch);
    case kDebug: return Flag(&out->debug);
    case kCheck: return Flag(&out->check);
    case kGraph: return Flag(&out->graph);
    case kVersionOption: return Flag(&out->version);
    case kHelpOption: return Flag(&out->help);
    default: return "unknown option (see --help)";
      // clang-format on
  }
}

// These drive the headless host; the real window would ignore them.
std::string HeadlessOnly(const CommandLine& options) {
  // This rule and the next hold with or without a window, so they stand before the return for
  // --headless. As the whole line has been read by now, "--graph --check" is as good as "--check
  // --graph".
  if (options.graph && !options.check) return "--graph needs --check";
  if (!options.startValues.empty() && options.startScene.empty()) return "--set needs --start";
  if (options.headless) return "";
  if (!options.inputPath.empty()) return "--input needs --headless";
  if (!options.screenshots.empty()) return "--screenshot needs --headless";
  // Both yes and no are stored as nonzero values, so 0 means the option was not given.
  if (options.answer != 0) return "--answer needs --headless";
  if (!options.audioOutPath.empty()) return "--audio-out needs --headless";
  return "";
}

// What getopt_long refused in the word, in one line; in a word of letters
// (-xh) the letter it stopped at.
std::string Refusal(int result, const std::string& word) {
  // For a missing value getopt_long leaves the option's id in optopt, also for a long option, so
  // NameOf can name it.
  if (result == ':') return NameOf(optopt) + " needs a value";
  const bool longOption = word.rfind("--", 0) == 0;
  // For a long option, optopt is set when a flag was given a value and 0 when the name is unknown
  // or fits several options. So "--headless=1" gives "--headless takes no value", while "--f",
  // which could be --fps, --filter or --frames, is reported as unknown.
  if (longOption && optopt != 0) return NameOf(optopt) + " takes no value";
  return "unknown option '" + (longOption ? word : NameOf(optopt)) + "' (see --help)";
}

std::string NotAnOption(const std::string& word) { return "'" + word + "' is not an option (see --help)"; }

std::string Parse(const std::vector<std::string>& args, CommandLine* out) {
  // getopt_long starts reading at index 1, so the program's name must fill index 0; args comes
  // without it.
  std::vector<std::string> words{"lirae"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must be complete before this loop and
  // stay unchanged until the scan is over.
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null is what the loop below reads when optind has reached argc.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // The scan's position is global: without this, a second call in the same process would go on
  // where the last one stopped.
  optind = 0;  // a fresh scan (glibc)
  // Keeps getopt_long from printing its own messages; Refusal words them instead.
  opterr = 0;
  for (;;) {
    // The word being read: a word of letters keeps optind until its last.
    const char* reading = argv[std::max(optind, 1)];
    // Taken before the call, because getopt_long moves optind on and Refusal still needs the word.
    // optind is 0 before the first call, hence the lower bound of 1.
    const std::string word = reading ? reading : "";
    const int result = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr);
    if (result == -1) break;
    if (result == 1) return NotAnOption(word);
    if (result == '?' || result == ':') return Refusal(result, word);
    const std::string value = optarg ? optarg : "";
    // "--game=" arrives with an empty value. It is refused here because an empty string in
    // CommandLine means that the option was not given, so the mistake would pass unnoticed.
    if (optarg && value.empty()) return NameOf(result) + " needs a value";
    const std::string reason = Apply(result, value, out);
    if (!reason.empty()) return reason;
  }
  // Words after "--" are left over when the scan ends: "-- story" is refused with "'story' is not
  // an option".
  if (optind < argc) return NotAnOption(argv[optind]);
  return HeadlessOnly(*out);
}

}  // namespace

// Parses into a local CommandLine, so *out changes just on success and *error just on failure.
// --help does not end the scan: "--help --nope" is still refused.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  CommandLine parsed;
  const std::string reason = Parse(args, &parsed);
  if (!reason.empty()) {
    *error = reason;
    return false;
  }
  *out = std::move(parsed);
  return true;
}

// A macro rather than a constant, because the compiler can join string literals but not a
// pointer's text; kUsage and the start of kHelp thus share one synopsis.
#define LIRAE_SYNOPSIS                                                                       \
  "usage: lirae [--game DIR] [--fps N] [--scale N] [--filter F] [--headless] [--frames N]\n" \
  "             [--input FILE] [--screenshot STEP:FILE.png]... [--answer yes|no]\n"          \
  "             [--trace FILE] [--audio-out FILE.wav] [--data-dir DIR]\n"                    \
  "             [--start SCENE[:LINE] [--set N=VALUE]...] [--watch] [--debug]\n"             \
  "       lirae --check [--graph] [--game DIR]\n"                                            \
  "       lirae --help | --version\n"

// The extern declarations in the header give this and the two constants below external linkage; a
// const pointer would otherwise be local to its source file.
const char* const kUsage = LIRAE_SYNOPSIS;

// The ranges in this text are written by hand: a new limit in Apply, or a new kVariableCount for
// --set, has to be changed here as well.
const char* const kHelp = LIRAE_SYNOPSIS
    "\n"
    "Plays a story (the current directory's when it holds scene/scn001.txt, else\n"
    "the bundled game). Every option also takes its value as --opt=value.\n"
    "\n"
    "Options:\n"
    "  --game DIR             the game directory; every data file is read relative to it\n"
    "  --data-dir DIR         keeps the player's saves, seen lines and settings.ini there\n"
    "                         (default: $XDG_DATA_HOME/lirae and $XDG_CONFIG_HOME/lirae;\n"
    "                         the headless host, and --start or --watch for the saves,\n"
    "                         keep nothing on disk without it)\n"
    "  --fps N                at most N steps a second (0 to 1000, default 60; 0: unpaced)\n"
    "  --scale N              the window N times larger (1 to 8; 0: the largest that fits)\n"
    "  --filter F             enlargement: nearest, sharp (the default) or linear\n"
    "  --headless             no window, sound or display; input from --input\n"
    "  --frames N             ends the run after N steps\n"
    "  --input FILE           headless: the input script\n"
    "  --screenshot STEP:FILE.png  headless: writes the frame of step STEP; may be repeated\n"
    "  --answer yes|no        headless: the answer to every Yes/No box\n"
    "  --trace FILE           one JSON line per step\n"
    "  --audio-out FILE.wav   headless: the music as a WAV file\n"
    "  --start SCENE[:LINE]   starts the story at scene SCENE (at LINE), as playing there would\n"
    "  --set N=VALUE          with --start: variable N (0 to 49) starts at VALUE; repeatable\n"
    "  --watch                reloads the running scene when its file changes\n"
    "  --debug                the author's view on F8; the trace adds each step's scene line\n"
    "  --check                checks the story's scene files instead of playing\n"
    "  --graph                with --check: prints the scene graph (Graphviz DOT)\n"
    "  -h, --help             shows this text\n"
    "  --version              shows the engine's version\n"
    "\n"
    "Player keys:\n"
    "  reading\n"
    "    left click           advances the text; chooses a title item or a choice\n"
    "    Return, Space        advance the text; after Up/Down or 1-3, choose\n"
    "    Up, Down             at the title and a choice: move the highlight\n"
    "    1 to 3               at a choice: highlight that box\n"
    "    right click          shows the message window again after its hide button\n"
    "    Escape               cuts the opening short; in the story, back to the title\n"
    "    Ctrl held            skip\n"
    "    Tab                  skip on/off\n"
    "    A                    auto mode on/off\n"
    "    Left arrow           rollback: back one line a press (wheel up too with\n"
    "                         wheel_rollback = 1)\n"
    "    F11, Alt+Enter       fullscreen on/off\n"
    "    F12                  screenshot of the game's frame into the pictures folder\n"
    "    V                    self-voicing on/off (through speech-dispatcher)\n"
    "    F8                   with --debug: the author's view on/off\n"
    "  screens\n"
    "    F1                   settings: Up/Down a row, Left/Right its value\n"
    "    F2                   save screen: nine pages of nine slots\n"
    "    F3                   load screen, with the autosave and the quick save\n"
    "    F5                   quick save\n"
    "    F9                   quick load (at the title: continue from the newest save\n"
    "                         or autosave)\n"
    "    Page Up, wheel up    backlog; Return or a click there: back to that line\n"
    "    in a screen          arrows, Page Up/Down, Home/End move; Return, Space or\n"
    "                         a click choose; Left/Right lower and raise a setting;\n"
    "                         Delete deletes a save; Y, N answer a question;\n"
    "                         Escape or right click closes\n"
    "  menu\n"
    "    F10                  the menu: save, load, settings, history, quick save,\n"
    "                         quick load, title, quit (at the title: continue, load,\n"
    "                         settings, quit); Up/Down, Home/End and the pointer\n"
    "                         highlight, Return, Space or a click choose, Escape,\n"
    "                         right click or F10 close\n"
    "  gamepad\n"
    "    D-pad, stick         move, as the arrows\n"
    "    A                    as Return\n"
    "    B                    back: closes a screen\n"
    "    X                    hides the message window\n"
    "    Y                    backlog\n"
    "    Start                the menu\n"
    "    Back                 self-voicing on/off\n"
    "    L, R shoulders       skip on/off, auto mode on/off\n"
    "    quit question        the D-pad moves, A presses, B answers No\n"
    "\n"
    "Exit status: 0 after a normal end, 1 when --check finds an error or an output\n"
    "cannot be written, 2 for a usage error, 255 when no window can be shown,\n"
    "128 + N when signal N ended the run.\n";

// LIRAE_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
const char* const kVersion = "lirae " LIRAE_VERSION "\n";
