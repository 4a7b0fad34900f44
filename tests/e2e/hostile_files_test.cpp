// Game folders made by a stranger: special files where data should be,
// links out of the folder, a folder deep in a long path, and files built to
// take all memory or all of a core, --start naming what is no scene. Each
// run of the built program ends within a time limit and a memory limit
// with its message and exit status, the game folder as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/faults_harness.h"
#include "support/bmp_builder.h"
#include "support/midi_builder.h"

namespace faults_test {
namespace {

// Far beyond any of these runs done right; a run past it has hung.
constexpr double kTimeLimitSeconds = 20;
// The sanitizers' shadow memory counts in the resident size.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryLimitKilobytes = 2L << 20;
#else
// In kilobytes, so 1L << 20 is 1 GB. The sparse 4 GB scene would break this limit if it were read
// whole, while the 256 MB the pictures may take together fits below it.
constexpr long kMemoryLimitKilobytes = 1L << 20;
#endif

// A game folder deeper than the 260 bytes a Windows path once held.
constexpr size_t kDeepPathBytes = 286;

// Built from an iterator range, so zero bytes inside a picture or song are kept. A C string would
// end at the first one.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Puts a named pipe where a data file is looked for. Opening a pipe for reading blocks until
// something opens it for writing, and nothing here does, so a program that opens the name before
// it looks at the file type hangs until the test kills it.
void MakeFifo(const GameCopy& game, const std::string& relative) {
  // mkfifo fails on a name that exists, so the bundled file goes first. Removing a missing name is
  // no error, which lets the same helper make new names such as font.ttf.
  fs::remove(game.File(relative));
  // ASSERT_EQ returns from the function it stands in, so this helper has to return void.
  ASSERT_EQ(mkfifo(game.File(relative).c_str(), 0600), 0) << relative;
}

// A 4096 x 4096 RLE8 picture of some 60 bytes: its one code ends the
// bitmap at once, as RLE may.
std::string RlePictureClaimingMuch() {
  // The header promises 4096 x 4096 = 16,777,216 pixels, yet the pixel data is the two bytes 0, 1,
  // the RLE end of bitmap. The cost comes from the claimed size and not from the file's length, so
  // a limit on file size does not catch it.
  BmpLayout picture;
  picture.width = picture.height = 4096;
  picture.bitCount = 8;
  picture.compression = 1;
  picture.palette = {0x000000, 0xFFFFFF};
  picture.pixelData = {0, 1};
  return AsText(BuildBmp(picture));
}

// Stacked notes in a song one tick long, looping back to back.
std::string SongOfStackedNotes() {
  TrackBuilder track;
  // The channel and key pair repeats every 128 notes, as 16 divides 128. The 3500 notes thus fall
  // on 128 pairs, each struck 27 or 28 times before the first note off.
  for (int i = 0; i < 3500; ++i) track.NoteOn(0, i % 16, i % 128);
  for (int i = 0; i < 3500; ++i) track.NoteOff(0, i % 16, i % 128);
  track.End(1);
  return AsText(MidiFile(0, kDivision, {track}));
}

// Each line is 28 bytes, so the scene is about 5.6 MB. That is far below the 128 MB at which a
// scene file is refused for its size, so the run meets the limit of 65536 command lines instead.
std::string SceneOfTooManyCommands() {
  std::string scene = "##SceneDescriptor\n";
  for (int i = 0; i < 200000; ++i) scene += "##selection 2 \\aaaa\\ \\bbbb\\\n";
  return scene;
}

// One picture named in some 500 ways that all lead to it.
std::string SceneNamingOnePictureManyWays() {
  // 25 depths x 5 spellings x 4 prefixes make 500 lines. With dots = 2, the first name and the
  // second prefix, the line is ##loadbg data\..\data\.\.\bg_rle.bmp. A cache keyed by the name as
  // written would hold the same large picture once for each spelling.
  std::string scene = "##SceneDescriptor\n";
  for (int dots = 1; dots <= 25; ++dots) {
    std::string folder = "data";
    for (int i = 0; i < dots; ++i) folder += "\\.";
    for (const char* name : {"bg_rle.bmp", "BG_RLE.BMP", "Bg_Rle.bmp", "bg_rle.bmp.", "bg_rle.bmp. "}) {
      for (const char* top : {"", "data\\..\\", "scene\\..\\", "DATA\\..\\"}) {
        scene += "##loadbg " + std::string(top) + folder + "\\" + name + "\n";
      }
    }
  }
  return scene + "##nextscene 2\n";
}

// A talking character of the kind with eyes and a mouth (type 0) placed at
// x = INT_MAX, speaking the line that follows.
std::string WithSpeakerAtTheRightEnd(const GameCopy& game) {
  // Works by editing the bundled first scene, so it depends on that scene's text. If ##initend,
  // the ##appear line or a later ##say 2 is gone, find gives npos, and insert or replace throws
  // std::out_of_range, so the case fails and does not run with an unchanged scene.
  std::string scene = ReadFileText(game.File("scene/scn001.txt"));
  scene.insert(scene.find("##initend"), "##loadchar 0 yr 0\n");
  const std::string appear = "##appear 2 221 0 1";
  // Searched after the insertion above, which shifts what follows it. The position stays good
  // through the next replacement, since that one begins at this very place.
  const size_t at = scene.find(appear);
  scene.replace(at, appear.size(), "##appear 0 2147483647 0 1");
  // The search starts at the ##appear line, so the line changed is the first one character 2
  // speaks after it. The 8 characters are the length of "##say 2 ", and the spoken text behind
  // them stays.
  scene.replace(scene.find("##say 2 ", at), 8, "##say 0 ");
  return scene;
}

// Where the game folder goes so that its path (".../game") is 286 bytes long.
fs::path DeepFolder(const GameCopy& game) {
  // 286 - 5 = 281 bytes for the folder that will hold game. The result depends only on the root's
  // path, so prepare and arguments can each call this and get the same folder.
  const size_t wanted = kDeepPathBytes - std::string("/game").size();
  fs::path deep = game.Root();
  while (deep.string().size() < wanted) {
    // Each step adds a separator and a name, and never leaves 1 byte over.
    const size_t remaining = wanted - deep.string().size();
    // With 62 bytes remaining, a name of 60 would take 61 with its separator and leave 1, too
    // little for a separator and a name. The name is cut to 59 instead, which leaves 2, and the
    // last step adds a name of 1. With 61 or fewer remaining, one name fills the rest.
    const size_t name = remaining - 1 <= 60 ? remaining - 1 : std::min<size_t>(60, remaining - 3);
    deep /= std::string(name, 'd');
  }
  return deep;
}

// Starts the game and then clicks once a line has had time to be typed,
// so the speaker's mouth moves.
std::string SlowClicks() {
  std::string script = ToFirstLine();
  // Clicks at 700, 760, 820, 880 and 940, all before the 1000 frames its case runs for.
  for (int step = 700; step < 1000; step += 60) script += std::to_string(step) + " click 290 125\n";
  return script;
}

// One row of the table. The test calls prepare first and arguments after it, both on the same
// copy, so arguments may name what prepare has made. Each environment entry has the form
// NAME=value, and status is the exit status expected.
struct Case {
  const char* name;
  std::function<void(GameCopy&)> prepare;
  std::function<std::vector<std::string>(const GameCopy&)> arguments;
  std::vector<std::string> environment;
  int status;
  const char* message;  // in standard error or output; empty: no line or box of the engine's
};

// The names are relative: game and the input script are looked for from the folder the program is
// started in. The test writes its scripts to the root beside the game folder, so they stay out of
// the listing that is compared.
std::vector<std::string> Headless(int frames, const std::string& input = "") {
  std::vector<std::string> words = {"--headless", "--game", "game", "--frames", std::to_string(frames)};
  if (!input.empty()) words.insert(words.end(), {"--input", input});
  return words;
}

// Cases that use this expect status 1 when a scene has an error and 0 when there are only
// warnings.
std::vector<std::string> Check() { return {"--check", "--game", "game"}; }

std::vector<std::string> WarpTo(const std::string& scene) {
  std::vector<std::string> words = Headless(60);
  words.insert(words.end(), {"--start", scene});
  return words;
}

// Every name below dir, with its size when it is a regular file and when
// it was last written.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  // Errors go to an error_code, so a folder that is missing or cannot be opened gives an empty map
  // and no exception.
  std::map<std::string, std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    // symlink_status looks at the link itself. A link is thus listed by name alone, and what it
    // points to outside the folder is not measured.
    const fs::file_status status = it->symlink_status();
    // Taking the reference already adds the name with an empty text, so pipes, links and folders
    // are listed even though the loop skips the rest for them. file_size would throw for a pipe.
    std::string& look = names[it->path().lexically_relative(dir).string()];
    if (!fs::is_regular_file(status)) continue;
    // Size and time stand in for the contents, so even the sparse 4 GB scene is listed without
    // being read.
    look = std::to_string(it->file_size()) + " bytes, written " +
           std::to_string(it->last_write_time().time_since_epoch().count());
  }
  return names;
}

// The table is built on the first call and then kept, so the references the test and the name
// generator take stay good. An empty message means the run must stay silent.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // clang-format off
      {"a FIFO for the first scene", [](GameCopy& g) { MakeFifo(g, "scene/scn001.txt"); },
       [](const GameCopy&) { return Headless(800, "input.txt"); }, {}, 0, "scn001.txt: not a regular file"},
      {"a FIFO for the opening song", [](GameCopy& g) { MakeFifo(g, "midi/m_op.mid"); },
       [](const GameCopy&) { return Headless(60); }, {}, 0, "lirae: midi\\m_op.mid: not a regular file"},
      {"a FIFO for a picture", [](GameCopy& g) { MakeFifo(g, "data/op_bg00s.bmp"); },
       [](const GameCopy&) { return Headless(60); }, {}, 0, "lirae: data\\op_bg00s.bmp: not a regular file"},
      {"--check over a FIFO scene", [](GameCopy& g) { MakeFifo(g, "scene/scn002.txt"); },
       [](const GameCopy&) { return Check(); }, {}, 1,
       "scene/scn002.txt:1: error: the scene file cannot be opened: not a regular file"},
      {"a FIFO for game.ini", [](GameCopy& g) { MakeFifo(g, "game.ini"); },
       [](const GameCopy&) { return Headless(800, "input.txt"); }, {}, 0,
       "lirae: game/game.ini: not a regular file; the built-in settings are used"},
      {"--check over a FIFO game.ini", [](GameCopy& g) { MakeFifo(g, "game.ini"); },
       [](const GameCopy&) { return Check(); }, {}, 0, "game.ini:1: warning: not a regular file; the built-in settings are used"},
      {"a picture linked from outside the folder",
       [](GameCopy& g) {
         // The real picture moves to the root, beside the game folder, which also frees its name
         // for the link. The link leads to a sound picture, so only its place outside the folder
         // can be the reason for the refusal.
         fs::rename(g.File("data/bg_town.bmp"), g.Root() / "outside.bmp");
         fs::create_symlink(g.Root() / "outside.bmp", g.File("data/bg_town.bmp"));
       },
       [](const GameCopy&) { return Check(); }, {}, 1, "background 'data\\bg_town.bmp' leads outside the game folder; the game refuses it"},
      {"the picture folder a link to a folder outside",
       [](GameCopy& g) {
         fs::rename(g.File("data"), g.Root() / "outside");
         fs::create_directory_symlink(g.Root() / "outside", g.File("data"));
       },
       [](const GameCopy&) { return Headless(60); }, {}, 0,
       "lirae: data\\op_bg00s.bmp: a symbolic link leads outside the game folder"},
      {"a game folder 286 bytes deep",
       [](GameCopy& g) {
         // The parent folders come first, since a rename does not create them.
         fs::create_directories(DeepFolder(g));
         fs::rename(g.Game(), DeepFolder(g) / "game");
         // A root path already longer than 281 bytes makes DeepFolder add nothing. This check then
         // fails, so the case cannot pass at some other length.
         ASSERT_EQ((DeepFolder(g) / "game").string().size(), kDeepPathBytes);
       },
       [](const GameCopy& g) {
         // The full path is passed because prepare has moved the folder away from the name
         // Headless would give.
         return std::vector<std::string>{"--headless", "--frames", "60", "--game", (DeepFolder(g) / "game").string()};
       },
       {}, 0, ""},
      {"--check over a scene of 200,000 choices", [](GameCopy& g) { g.Write("scene/scn002.txt", SceneOfTooManyCommands()); },
       [](const GameCopy&) { return Check(); }, {}, 1,
       "more than 65536 command lines; the game refuses the scene as out of memory"},
      {"a song of stacked notes", [](GameCopy& g) { g.Write("midi/m_op.mid", SongOfStackedNotes()); },
       [](const GameCopy&) {
         std::vector<std::string> words = Headless(60);
         words.insert(words.end(), {"--audio-out", "song.wav"});
         return words;
       },
       {}, 0, ""},
      {"every picture 60 bytes claiming 4096 x 4096",
       [](GameCopy& g) {
         for (const auto& entry : fs::directory_iterator(g.File("data"))) g.Write("data/" + entry.path().filename().string(), RlePictureClaimingMuch());
       },
       [](const GameCopy&) { return Headless(800, "input.txt"); }, {}, 0,
       "lirae: no room for a picture of 4096 x 4096: the pictures held take 256 MB at most together"},
      {"a sparse first scene of 4 GB",
       [](GameCopy& g) { fs::resize_file(g.File("scene/scn001.txt"), uint64_t{4} << 30); },
       [](const GameCopy&) { return Headless(800, "input.txt"); }, {}, 0, "scn001.txt: larger than 128 MB"},
      {"LIRAE_FONT naming a FIFO", [](GameCopy& g) { MakeFifo(g, "font.ttf"); },
       [](const GameCopy&) { return Headless(800, "input.txt"); }, {"LIRAE_FONT=font.ttf"}, 0,
       "lirae: cannot use font file font.ttf: not a regular file"},
      {"LIRAE_SOUNDFONT naming a FIFO", [](GameCopy& g) { MakeFifo(g, "sound.sf2"); },
       [](const GameCopy&) {
         std::vector<std::string> words = Headless(60);
         words.insert(words.end(), {"--audio-out", "song.wav"});
         return words;
       },
       {"LIRAE_SOUNDFONT=sound.sf2"}, 0, "looked for sound.sf2: not a regular file"},
      {"--check over one picture named 500 ways",
       [](GameCopy& g) {
         g.Write("data/bg_rle.bmp", RlePictureClaimingMuch());
         const std::string scene = ReadFileText(g.File("scene/scn002.txt"));
         // The new text brings its own ##SceneDescriptor, so the bundled scene's first line is cut
         // off and the rest follows.
         g.Write("scene/scn002.txt", SceneNamingOnePictureManyWays() + scene.substr(scene.find('\n') + 1));
       },
       // The one warning: a copy of the bundled game has no game.ini.
       [](const GameCopy&) { return Check(); }, {}, 0, "0 errors, 1 warning in 6 scene files"},
      {"a character placed at x 2147483647 speaks",
       [](GameCopy& g) { g.Write("scene/scn001.txt", WithSpeakerAtTheRightEnd(g)); },
       [](const GameCopy&) { return Headless(1000, "slow_clicks.txt"); }, {}, 0, ""},
      {"a FIFO named GAME.INI", [](GameCopy& g) { MakeFifo(g, "GAME.INI"); },
       [](const GameCopy&) { return Headless(60); }, {}, 0,
       "lirae: game/GAME.INI: not a regular file; the built-in settings are used"},
      {"--check over a FIFO named Game.Ini", [](GameCopy& g) { MakeFifo(g, "Game.Ini"); },
       [](const GameCopy&) { return Check(); }, {}, 0, "game/Game.Ini:1: warning: not a regular file; the built-in settings are used"},
      {"a folder for game.ini", [](GameCopy& g) { fs::create_directory(g.File("game.ini")); },
       [](const GameCopy&) { return Headless(60); }, {}, 0,
       "lirae: game/game.ini: not a regular file; the built-in settings are used"},
      {"--check over a folder for game.ini", [](GameCopy& g) { fs::create_directory(g.File("game.ini")); },
       [](const GameCopy&) { return Check(); }, {}, 0, "game/game.ini:1: warning: not a regular file; the built-in settings are used"},
      {"--start naming a FIFO", [](GameCopy& g) { MakeFifo(g, "scene/pipe.txt"); },
       [](const GameCopy&) { return WarpTo("pipe.txt"); }, {}, 2,
       "lirae: --start: game/scene/pipe.txt: the game cannot load it: not a regular file\n"},
      {"--start naming a folder", [](GameCopy& g) { fs::create_directory(g.File("scene/more")); },
       [](const GameCopy&) { return WarpTo("scene/more"); }, {}, 2,
       "lirae: --start: game/scene/more: the game cannot load it: not a regular file\n"},
      {"--start naming scene/.", [](GameCopy&) {}, [](const GameCopy&) { return WarpTo("scene/."); }, {}, 2,
       "lirae: --start: game/scene/.: the game cannot load it: not a regular file\n"},
      {"--start naming a picture", [](GameCopy&) {}, [](const GameCopy&) { return WarpTo("data/bg_town.bmp"); }, {}, 2,
       "lirae: --start: game/data/bg_town.bmp: the game cannot load it: no line begins with ##SceneDescriptor\n"},
      {"--start naming a song", [](GameCopy&) {}, [](const GameCopy&) { return WarpTo("midi/m_op.mid"); }, {}, 2,
       "lirae: --start: game/midi/m_op.mid: the game cannot load it: no line begins with ##SceneDescriptor\n"},
      {"--start naming a link to a scene outside the folder",
       [](GameCopy& g) {
         fs::copy_file(g.File("scene/scn002.txt"), g.Root() / "outside.txt");
         fs::create_symlink(g.Root() / "outside.txt", g.File("scene/link.txt"));
       },
       [](const GameCopy&) { return WarpTo("link.txt"); }, {}, 2,
       "lirae: --start: scene/link.txt: a symbolic link leads outside the game folder\n"},
      {"--start naming a scene outside the folder",
       [](GameCopy& g) { fs::copy_file(g.File("scene/scn002.txt"), g.Root() / "outside.txt"); },
       [](const GameCopy&) { return WarpTo("../outside.txt"); }, {}, 2,
       "lirae: --start: ../outside.txt: the name leads outside the game folder\n"},
      {"--start naming a scene whose name holds a line end",
       [](GameCopy& g) { fs::copy_file(g.File("scene/scn002.txt"), g.File("scene/a\nb.txt")); },
       [](const GameCopy&) { return WarpTo("a\nb.txt"); }, {}, 2,
       "lirae: --start: game/scene/a\\x0ab.txt: the game cannot load it: its name holds a control byte\n"},
      {"--start naming a scene whose name no save can hold",
       [](GameCopy& g) { fs::copy_file(g.File("scene/scn002.txt"), g.File("scene/" + std::string(250, 'a') + ".txt")); },
       [](const GameCopy&) { return WarpTo(std::string(250, 'a') + ".txt"); }, {}, 2,
       "aaa.txt: the game cannot load it: its name is longer than 259 bytes\n"},
      // clang-format on
  };
  return cases;
}

// The parameter is an index into Cases().
class HostileFilesTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileFilesTest, EndsInTimeWithinMemoryWithItsMessage) {
  const Case& c = Cases()[GetParam()];
  GameCopy game;
  std::ofstream(game.Root() / "input.txt") << ToFirstLine();
  std::ofstream(game.Root() / "slow_clicks.txt") << SlowClicks();
  c.prepare(game);
  // Listed after prepare, so the planted files belong to the state that must not change.
  const std::map<std::string, std::string> prepared = Listing(game.Game());
  const auto started = std::chrono::steady_clock::now();
  bool killed = false;
  // The callback gets the process id from Launch and measures against a steady clock, which
  // changes to the system time do not move. SIGKILL cannot be caught or ignored, so a program
  // stuck in an open or a loop ends as well.
  const Outcome run = game.Launch(c.arguments(game), c.environment, [&](int pid) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() < kTimeLimitSeconds) return;
    kill(pid, SIGKILL);
    killed = true;
  });
  // These are EXPECT checks, so one run reports its hang, status, memory and message together.
  EXPECT_FALSE(killed) << "hung";
  EXPECT_EQ(run.status, c.status) << run.standardError;
  EXPECT_LT(run.peakKilobytes, kMemoryLimitKilobytes);
  EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;
  EXPECT_EQ(Listing(game.Game()), prepared) << "the game folder is left as it was";
  // The two outputs are joined because the expected text may stand in either one.
  const std::string said = run.standardError + ReadFileText(game.Root() / "stdout.txt");
  // Searching for an empty text would succeed in any output, so silence needs its own checks: no
  // "lirae:" in standard error and no message box.
  if (*c.message == '\0') {
    EXPECT_EQ(run.standardError.find("lirae:"), std::string::npos) << run.standardError;
    EXPECT_TRUE(run.boxes.empty()) << run.standardError;
  } else {
    // The whole output is searched; only the text shown on failure is cut to 2000 characters.
    EXPECT_NE(said.find(c.message), std::string::npos) << said.substr(0, 2000);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFilesTest, ::testing::Range(size_t{0}, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // googletest accepts only letters, digits and underscores in these
                           // names and wants each to be unique, so case names must still differ
                           // once TestNameOf has changed them.
                           return e2e::TestNameOf(Cases()[info.param].name);
                         });

}  // namespace
}  // namespace faults_test
