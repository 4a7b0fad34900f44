// The yardstick of the drawing benchmarks: a plain copy of one 640x480
// 32-bit frame, and a reporter that prints every benchmark's time as a
// multiple of it, measured in the same run; and the window the drawing
// benchmarks draw for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"

namespace frame_ratio {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr char kBaseline[] = "FrameCopy";

inline void FrameCopy(benchmark::State& state) {
  std::vector<uint32_t> source(kWidth * kHeight, 0x123456), target(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

// Prints the usual table, then each benchmark's real time per iteration
// as a multiple of the baseline's: the baseline run with the same
// arguments where there is one, else the one without.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::string baseline = kBaseline) : baseline_(std::move(baseline)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions, the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.error_occurred) continue;
      const std::string& args = run.run_name.args;
      const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
      if (!times_.count(name)) order_.push_back({name, args.empty() ? "" : "/" + args});
      times_[name] = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %12s\n", "benchmark", ("x " + baseline_).c_str());
    for (const auto& [name, args] : order_) {
      auto baseline = times_.find(baseline_ + args);
      if (baseline == times_.end()) baseline = times_.find(baseline_);
      if (baseline == times_.end() || baseline->second <= 0) continue;
      std::printf("%-40s %12.2f\n", name.c_str(), times_[name] / baseline->second);
    }
  }

 private:
  std::string baseline_;
  std::map<std::string, double> times_;
  std::vector<std::pair<std::string, std::string>> order_;  // name and its arguments
};

inline LRESULT BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A 640x480 window of its own class for a benchmark's render device.
inline HWND MakeBenchWindow(const char* className) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = BenchWindowProc;
  windowClass.lpszClassName = className;
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, className, "bench", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
}

// The benchmark's shared set-up, or the benchmark skipped saying why.
template <class Fixture>
bool ReadyOrSkip(benchmark::State& state, const Fixture& fixture, const char* why) {
  if (fixture.Ready()) return true;
  state.SkipWithError(why);
  return false;
}

inline int RunWithRatios(int argc, char** argv, const std::string& baseline = kBaseline) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(baseline);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace frame_ratio
