// The bundled game played by a monkey (soak_monkey.h) on the headless host
// for LIRAE_SOAK_STEPS steps, 20,000 unless set, with the seed
// LIRAE_SOAK_SEED: no crash, no leak (the sanitizers' builds check that at
// exit), resident memory flat once warmed up, and no message box but the
// quit question, which the monkey asks for and the host answers No.
// tools/soak.sh runs a million steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/faults_harness.h"
#include "e2e/soak_monkey.h"

namespace faults_test {
namespace {

// Growth allowed from the end of the warm-up to the end of the run. Under
// AddressSanitizer its allocator's own regions fill slowly through the
// first tens of thousands of steps (to about 110 MB, flat from there on at
// 60,000 steps, where the optimised build stays at 35 MB throughout), so
// that build is allowed more.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthKilobytes = 64 * 1024;
#else
constexpr long kGrowthKilobytes = 32 * 1024;
#endif

long FromEnvironment(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : otherwise;
}

// VmRSS of a running process, in kB; 0 once it is gone.
long ResidentKilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// AddressSanitizer holds freed memory back (256 MB by default) before it
// is used again, which would read as growth: a hold of 4 MB keeps the
// figures close to those of the program itself.
std::string SmallQuarantine() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
         "quarantine_size_mb=4";
}

// The most of samples [from, to), in kB.
long MostResident(const std::vector<long>& samples, size_t from, size_t to) {
  long most = 0;
  for (size_t i = from; i < to; ++i) most = std::max(most, samples[i]);
  return most;
}

// What the monkey got to see, read from the trace line by line.
struct Tour {
  int steps = 0;
  std::map<int, int> stepsInState;
  int gamesStarted = 0;
  std::set<std::string> scenes;
};

Tour ReadTour(const fs::path& trace) {
  Tour tour;
  std::ifstream in(trace);
  int previousState = -1;
  for (std::string text; std::getline(in, text);) {
    const TraceLine line = ParseTraceLine(text);
    ++tour.steps;
    ++tour.stepsInState[line.state];
    if (line.state == GameApp::GameInit && previousState != GameApp::GameInit) ++tour.gamesStarted;
    if (!line.scene.empty()) tour.scenes.insert(line.scene);
    previousState = line.state;
  }
  return tour;
}

TEST(SoakTest, MonkeyPlaysWithoutCrashLeakOrGrowth) {
  const int steps = static_cast<int>(FromEnvironment("LIRAE_SOAK_STEPS", 20000));
  const auto seed = static_cast<uint32_t>(FromEnvironment("LIRAE_SOAK_SEED", 20261222));
  GameCopy game;
  std::ofstream(game.Root() / "input.txt") << soak_test::MonkeyScript(seed, steps);

  std::vector<long> samples;  // resident kB, about every 100 ms
  const Outcome run = game.Launch({"--headless", "--game", "game", "--input", "input.txt", "--trace", "soak.jsonl",
                                   "--frames", std::to_string(steps)},
                                  {SmallQuarantine()}, [&samples](int pid) {
                                    if (const long kilobytes = ResidentKilobytes(pid)) samples.push_back(kilobytes);
                                  });
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_FALSE(run.ReportsMemoryError()) << run.standardError;

  std::map<std::string, int> boxes;
  for (const std::string& box : run.boxes) ++boxes[box];
  for (const auto& [box, count] : boxes) EXPECT_EQ(box, "확인: 정말로 끝내시겠습니까? -> No") << count << " times";

  const Tour tour = ReadTour(game.Root() / "soak.jsonl");
  EXPECT_EQ(tour.steps, steps);
  EXPECT_GT(tour.gamesStarted, 0) << "the monkey never got into the game";

  ASSERT_GE(samples.size(), 8u) << "the run was too short to watch";
  // Warmed up once a quarter of the run is over: every screen has been
  // entered and the caches filled. Resident memory goes up and down with
  // the screen shown, so the most of the second quarter is held against
  // the most of the last.
  const size_t quarter = samples.size() / 4;
  const long warm = MostResident(samples, quarter, 2 * quarter);
  const long end = MostResident(samples, samples.size() - quarter, samples.size());
  EXPECT_LE(end, warm + kGrowthKilobytes) << "resident memory grew";

  std::printf(
      "soak: seed %u, %d steps in %.0f s; resident at most %ld MB in the second quarter, %ld MB in the "
      "last, %ld MB in all\n",
      seed, tour.steps, run.seconds, warm / 1024, end / 1024, MostResident(samples, 0, samples.size()) / 1024);
  std::printf("soak: %d games started, %zu scenes seen; steps in state:", tour.gamesStarted, tour.scenes.size());
  for (const auto& [state, count] : tour.stepsInState) std::printf(" %d:%d", state, count);
  std::printf("\nsoak: message boxes:");
  for (const auto& [box, count] : boxes) std::printf(" %d x \"%s\"", count, box.c_str());
  std::printf("%s\n", boxes.empty() ? " none" : "");
}

}  // namespace
}  // namespace faults_test
