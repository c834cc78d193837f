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
