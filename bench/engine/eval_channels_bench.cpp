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

// Each sample's background waits for the previous sample's result (its red times 0 added to the red: a real
// dependency, as the product of a not-a-number or an infinity with 0 is not 0), so samples cannot overlap and
// the time is the latency of one sample's chain of dependent steps, plus that multiply and add.
void RunChainedSamples(benchmark::State& state, const Inputs& inputs, const ShadingParams& params) {
  const huewright::PreparedGrade grade = huewright::PrepareGrade(params);
  std::size_t i = 0;
  AColor previous{};
  for (auto _ : state) {
    AColor background = inputs.background[i];
    background.r += previous.r * 0.0f;
    previous = huewright::EvalChannels(background, inputs.foreground[i], inputs.foregroundB[i], grade);
    i = (i + 1) & (kInputCount - 1);
  }
  benchmark::DoNotOptimize(previous);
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

void BM_EvalChannelsEveryStageChained(benchmark::State& state) {
  RunChainedSamples(state, RandomInputs(), EveryStageActive());
}

}  // namespace

BENCHMARK(BM_EvalChannelsDefaults);
BENCHMARK(BM_EvalChannelsEveryStage);
BENCHMARK(BM_EvalChannelsDefaultsCoherent);
BENCHMARK(BM_EvalChannelsEveryStageCoherent);
BENCHMARK(BM_EvalChannelsEveryStageChained);
