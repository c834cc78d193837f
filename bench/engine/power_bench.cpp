// Our correctly rounded power beside the C library's powf, in one run on the same bases: one call at a time, and
// over lanes for each instruction set the processor runs. Also counts how often the precise path is taken.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/engine/power_bench_lanes.h"
#include "engine/power.h"
#include "engine/power_paths.h"

namespace {

constexpr std::size_t kBases = 4096;
const float kExponents[] = {2.2f, 1.0f / 2.4f, 1.7f, 0.5f};

// Grade-like bases: most in 0..1, a few above.
const std::vector<float>& Bases() {
  static const std::vector<float> bases = [] {
    std::mt19937 random(19);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), bright(1.0f, 4.0f);
    std::vector<float> made(kBases);
    for (std::size_t i = 0; i < kBases; ++i) made[i] = (i % 8 == 0) ? bright(random) : unit(random);
    return made;
  }();
  return bases;
}

template <float (*F)(float, float)>
void Scalar(benchmark::State& state) {
  const std::vector<float>& bases = Bases();
  const float y = kExponents[state.range(0)];
  for (auto _ : state)
    for (float x : bases) benchmark::DoNotOptimize(F(x, y));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBases));
}

float LibraryPower(float x, float y) { return std::pow(x, y); }

// One call's latency: each base waits for the previous result (times 0, added: a real dependency, as the
// product of an infinity or a not-a-number with 0 is not 0), as the per-sample path's chain waits for its powers.
template <float (*F)(float, float)>
void ScalarChained(benchmark::State& state) {
  const std::vector<float>& bases = Bases();
  const float y = kExponents[state.range(0)];
  float previous = 0.0f;
  for (auto _ : state)
    for (float x : bases) previous = F(x + previous * 0.0f, y);
  benchmark::DoNotOptimize(previous);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBases));
}

void Lanes(benchmark::State& state, huewright::bench::LanePowerRow row, bool ours) {
  if (!row.runsHere) {
    state.SkipWithError("the processor lacks these instructions");
    return;
  }
  const std::vector<float>& bases = Bases();
  std::vector<float> out(kBases);
  const float y = kExponents[state.range(0)];
  for (auto _ : state) {
    (ours ? row.ours : row.library)(bases.data(), kBases, y, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBases));
}

BENCHMARK(Scalar<LibraryPower>)->Name("LibraryPowf")->DenseRange(0, 3);
BENCHMARK(Scalar<huewright::Power>)->Name("Power")->DenseRange(0, 3);
BENCHMARK(ScalarChained<LibraryPower>)->Name("LibraryPowfChained")->DenseRange(0, 3);
BENCHMARK(ScalarChained<huewright::Power>)->Name("PowerChained")->DenseRange(0, 3);
BENCHMARK_CAPTURE(Lanes, LibraryBaseline, huewright::bench::BaselineLanePowerRow(), false)->DenseRange(0, 3);
BENCHMARK_CAPTURE(Lanes, OursBaseline, huewright::bench::BaselineLanePowerRow(), true)->DenseRange(0, 3);
BENCHMARK_CAPTURE(Lanes, LibraryAvx2, huewright::bench::Avx2LanePowerRow(), false)->DenseRange(0, 3);
BENCHMARK_CAPTURE(Lanes, OursAvx2, huewright::bench::Avx2LanePowerRow(), true)->DenseRange(0, 3);

// How often the fast path hands a pair to the precise one, over every float base in [2^-20, 4) for each exponent.
void PrintPreciseShare() {
  std::uint64_t pairs = 0, precise = 0;
  for (float y : kExponents)
    for (float x = 0x1p-20f; x < 4.0f; x = std::nextafter(x, 8.0f)) {
      ++pairs;
      precise += !huewright::power_paths::FastPathDecides(x, y);
    }
  std::printf("precise path: %llu of %llu pairs (%.3g)\n", static_cast<unsigned long long>(precise),
              static_cast<unsigned long long>(pairs), static_cast<double>(precise) / static_cast<double>(pairs));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPreciseShare();
  return 0;
}
