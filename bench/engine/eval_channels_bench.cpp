#include <array>
#include <cmath>
#include <cstddef>
#include <random>

#include <benchmark/benchmark.h>

#include "bench/engine/bench_inputs.h"
#include "engine/eval_channels.h"
#include "tests/shared/every_stage_active.h"

// EvalChannels per sample, over a small precomputed set of inputs so nothing folds to a constant.

namespace {

using huewright::AColor;
using huewright::ShadingParams;
using huewright::testing::EveryStageActive;
using huewright::bench::CoherentInputs;
using huewright::bench::Inputs;
using huewright::bench::kInputCount;
using huewright::bench::RandomInputs;

void RunSamples(benchmark::State& state, const Inputs& inputs, const ShadingParams& params) {
  const huewright::PreparedGrade grade = huewright::PrepareGrade(params);
  std::size_t i = 0;
  for (auto _ : state) {
    const AColor result = huewright::EvalChannels(inputs.background[i], inputs.foreground[i], inputs.foregroundB[i],
                                                  grade);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (kInputCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EvalChannelsDefaults(benchmark::State& state) { RunSamples(state, RandomInputs(), ShadingParams{}); }
void BM_EvalChannelsEveryStage(benchmark::State& state) { RunSamples(state, RandomInputs(), EveryStageActive()); }
void BM_EvalChannelsDefaultsCoherent(benchmark::State& state) {
  RunSamples(state, CoherentInputs(), ShadingParams{});
}
void BM_EvalChannelsEveryStageCoherent(benchmark::State& state) {
  RunSamples(state, CoherentInputs(), EveryStageActive());
}

}  // namespace

BENCHMARK(BM_EvalChannelsDefaults);
BENCHMARK(BM_EvalChannelsEveryStage);
BENCHMARK(BM_EvalChannelsDefaultsCoherent);
BENCHMARK(BM_EvalChannelsEveryStageCoherent);
