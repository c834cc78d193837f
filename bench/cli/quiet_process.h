#pragma once
// Runs a program as a benchmark runs the tool or oiiotool: its standard output discarded, its exit status returned,
// each run timed as one iteration.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/shared/run_quietly.h"

using huewright::testing::RunQuietly;

// Each iteration runs the command once and takes its wall time (the benchmark uses manual time). The mean seconds
// a run, or 0 when a run failed (the benchmark is then skipped with an error).
inline double TimeRunsOf(benchmark::State& state, const std::vector<std::string>& command) {
  double total = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunQuietly(command);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    if (status != 0) {
      state.SkipWithError((command.front() + " failed").c_str());
      return 0.0;
    }
  }
  return total / static_cast<double>(state.iterations());
}

// The mean seconds a run of oiiotool took, recorded by the benchmark that times it, for the others to compare with.
inline double g_oiiotoolSeconds = 0.0;

// TimeRunsOf, and then either records the run as oiiotool's time or sets the x_oiiotool counter: this command's
// time over oiiotool's, when that benchmark has run first.
inline double TimeAgainstOiiotool(benchmark::State& state, const std::vector<std::string>& command, bool isOiiotool) {
  const double perRun = TimeRunsOf(state, command);
  if (perRun <= 0.0) return perRun;
  if (isOiiotool) {
    g_oiiotoolSeconds = perRun;
  } else if (g_oiiotoolSeconds > 0.0) {
    state.counters["x_oiiotool"] = perRun / g_oiiotoolSeconds;
  }
  return perRun;
}

// Grain of at most 0.01 either way from a small linear congruential generator, so that a chart compresses as
// footage does rather than as flat patches.
inline float NextGrain(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.02f;
}
