#include <array>
#include <cmath>
#include <cstddef>
#include <random>

#include <benchmark/benchmark.h>

#include "engine/eval_channels.h"
#include "tests/shared/every_stage_active.h"

// EvalChannels per sample, over a small precomputed set of inputs so nothing folds to a constant.

namespace {

using huewright::AColor;
using huewright::ShadingParams;
using huewright::testing::EveryStageActive;

constexpr std::size_t kInputCount = 256;  // a power of two, so the index wraps with a mask; fits in L1 with room

struct Inputs {
  std::array<AColor, kInputCount> background;
  std::array<AColor, kInputCount> foreground;
  std::array<AColor, kInputCount> foregroundB;
};

// Independent random colours: the worst case for branch prediction.
const Inputs& RandomInputs() {
  static const Inputs inputs = [] {
    Inputs made{};
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::size_t i = 0; i < kInputCount; ++i) {
      made.background[i] = {unit(random), unit(random), unit(random), 1.0f};
      made.foreground[i] = {unit(random), unit(random), unit(random), 1.0f};
      made.foregroundB[i] = {unit(random), unit(random), unit(random), 1.0f};
    }
    return made;
  }();
  return inputs;
}

// Colours that drift slowly from sample to sample, as neighbouring pixels of an image do.
const Inputs& CoherentInputs() {
  static const Inputs inputs = [] {
    Inputs made{};
    for (std::size_t i = 0; i < kInputCount; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(kInputCount);
      const float wave = 0.5f + 0.45f * std::sin(6.2831853f * t);
      made.background[i] = {wave, 0.3f + 0.6f * t, 0.8f - 0.5f * t, 1.0f};
      made.foreground[i] = {0.2f + 0.7f * t, wave, 0.5f, 1.0f};
      made.foregroundB[i] = {0.5f, 0.9f - 0.8f * t, wave, 1.0f};
    }
    return made;
  }();
  return inputs;
}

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
