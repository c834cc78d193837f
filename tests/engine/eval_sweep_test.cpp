#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/batch_kernels.h"
#include "engine/eval_batch.h"
#include "engine/eval_channels.h"
#include "engine_test_support.h"
#include "random_settings.h"
#include "stage_chain.h"

// Random settings, in and far outside their ranges, over inputs that include not-a-numbers, infinities, negative
// and huge values. The sanitizer builds run the same sweep and stop at the first undefined operation.

namespace huewright {
namespace {

using testing::DrawGradingSettings;
using testing::SameBits;
using testing::SameBitsOrBothNaN;

class SettingsGenerator {
 public:
  explicit SettingsGenerator(std::uint32_t seed) : random_(seed) {}

  float Component() {
    static constexpr std::array<float, 12> kSpecial = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, 1.0f, -1.0f, 1e30f, -1e30f, 1e-40f, 0.5f, 6.0f};
    const int kind = Pick(10);
    if (kind == 0) return kSpecial[static_cast<std::size_t>(Pick(static_cast<int>(kSpecial.size())))];
    if (kind <= 2) return Uniform(-4.0f, 4.0f);
    return Uniform(0.0f, 1.0f);
  }

  // Mostly in the parameter's range, sometimes anywhere.
  float Setting(float low, float high) { return Pick(6) == 0 ? Component() : Uniform(low, high); }

  // A neutral value half the time, so stages switch on and off independently.
  float MaybeNeutral(float neutral, float low, float high) { return Pick(2) == 0 ? neutral : Setting(low, high); }

  std::int32_t Choice(std::int32_t count) {
    return Pick(8) == 0 ? static_cast<std::int32_t>(Pick(count + 6)) - 3 : static_cast<std::int32_t>(Pick(count));
  }

  // One colour in twelve has HLS lightness exactly 1/2 with extremes of full precision (max + min = 1, both
  // exact), where the saturation's denominator switches from max + min to 2 - max - min.
  AColor Color() {
    if (Pick(12) != 0) return {Component(), Component(), Component(), Component()};
    const float max = Uniform(0.5f, 1.0f);
    const float min = 1.0f - max;
    const std::array<float, 3> extremesAndMiddle{max, min, Uniform(min, max)};
    static constexpr std::array<std::array<int, 3>, 6> kOrders{
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    const std::array<int, 3>& order = kOrders[static_cast<std::size_t>(Pick(6))];
    const auto channel = [&](std::size_t i) { return extremesAndMiddle[static_cast<std::size_t>(order[i])]; };
    return {channel(0), channel(1), channel(2), Component()};
  }

  ShadingParams Params() {
    ShadingParams p;
    // A quarter stay near the default channels, which the pipeline short-cuts: the global operation, the alpha
    // operation and one source vary, so the sweep checks when the short cut applies as well as its result.
    if (Pick(4) == 0) {
      p.globalOperation = Pick(2) == 0 ? 0 : Choice(9);
      p.alphaOperation = Pick(2) == 0 ? 0 : Choice(12);
      if (Pick(3) == 0) *std::array<std::int32_t*, 3>{&p.redSource, &p.greenSource, &p.blueSource}[Pick(3)] = Choice(3);
    } else {
      p.redOperation = Choice(12);
      p.greenOperation = Choice(12);
      p.blueOperation = Choice(12);
      p.alphaOperation = Choice(12);
      p.globalOperation = Choice(9);
      p.redSource = Choice(3);
      p.greenSource = Choice(3);
      p.blueSource = Choice(3);
    }
    p.alphaSource = Choice(3);
    p.revertWorkMode = Choice(2);
    DrawGradingSettings(
        p, [this](float low, float high) { return Setting(low, high); },
        [this](float neutral, float low, float high) { return MaybeNeutral(neutral, low, high); }, 3, [&] {
          p.inputLow = MaybeNeutral(0, 0, 1);
          p.inputGamma = MaybeNeutral(1, 0.01f, 4);
          p.inputHigh = MaybeNeutral(1, 0, 1);
        });
    return p;
  }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }

  std::mt19937 random_;
};

struct Sample {
  ShadingParams params;
  AColor background;
  AColor foreground;
  AColor foregroundB;
};

std::vector<Sample> MakeSamples(std::uint32_t seed, int count) {
  SettingsGenerator generator(seed);
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ShadingParams params = generator.Params();
    const AColor background = generator.Color();
    const AColor foreground = generator.Color();
    const AColor foregroundB = generator.Color();
    samples.push_back({params, background, foreground, foregroundB});
  }
  return samples;
}

TEST(EvalChannelsSweep, MatchesTheStagesOneByOneAndIgnoresUnusedForegrounds) {
  SettingsGenerator otherInputs(99);
  int checked = 0;
  for (const Sample& s : MakeSamples(20261218, 60000)) {
    const AColor result = EvalChannels(s.background, s.foreground, s.foregroundB, s.params);
    ASSERT_TRUE(SameBitsOrBothNaN(result, testing::StageByStage(s.background, s.foreground, s.foregroundB, s.params)))
        << "sample " << checked;

    ShadingParams backgroundOnly = s.params;
    backgroundOnly.redSource = backgroundOnly.greenSource = backgroundOnly.blueSource = backgroundOnly.alphaSource = 0;
    ASSERT_TRUE(SameBitsOrBothNaN(EvalChannels(s.background, s.foreground, s.foregroundB, backgroundOnly),
                         EvalChannels(s.background, otherInputs.Color(), otherInputs.Color(), backgroundOnly)))
        << "sample " << checked;

    // Blend 0 gives the background back whenever the colour before the blend is finite.
    ShadingParams unblended = s.params;
    unblended.blend = 1;
    const AColor beforeBlend = EvalChannels(s.background, s.foreground, s.foregroundB, unblended);
    const bool finite = std::isfinite(beforeBlend.r) && std::isfinite(beforeBlend.g) &&
                        std::isfinite(beforeBlend.b) && std::isfinite(beforeBlend.a);
    if (finite) {
      ShadingParams zero = s.params;
      zero.blend = 0;
      const AColor blended = EvalChannels(s.background, s.foreground, s.foregroundB, zero);
      const AColor& b = s.background;
      const bool backgroundFinite = std::isfinite(b.r) && std::isfinite(b.g) && std::isfinite(b.b) && std::isfinite(b.a);
      if (backgroundFinite) {
        ASSERT_TRUE(blended.r == b.r && blended.g == b.g && blended.b == b.b && blended.a == b.a)
            << "sample " << checked;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 60000);
}

// Runs a batch of the sweep's inputs from `first` on under that sample's grade and compares every output with the
// per-sample path.
::testing::AssertionResult BatchMatches(const std::vector<Sample>& samples, std::size_t first, std::size_t count,
                                        const std::function<void(const AColor*, const AColor*, const AColor*,
                                                                 std::size_t, const PreparedGrade&, AColor*)>& batch) {
  const PreparedGrade grade = PrepareGrade(samples[first].params);
  std::vector<AColor> background, foreground, foregroundB;
  for (std::size_t k = 0; k < count; ++k) {
    const Sample& s = samples[(first + k) % samples.size()];
    background.push_back(s.background);
    foreground.push_back(s.foreground);
    foregroundB.push_back(s.foregroundB);
  }
  std::vector<AColor> out(count);
  batch(background.data(), foreground.data(), foregroundB.data(), count, grade, out.data());
  for (std::size_t k = 0; k < count; ++k) {
    const AColor expected = EvalChannels(background[k], foreground[k], foregroundB[k], grade);
    if (!SameBitsOrBothNaN(out[k], expected)) {
      return ::testing::AssertionFailure() << "sample " << first << " input " << k << ": "
                                           << ::testing::PrintToString(out[k]) << " against "
                                           << ::testing::PrintToString(expected) << " from "
                                           << ::testing::PrintToString(background[k]);
    }
  }
  return ::testing::AssertionSuccess();
}

// Every kernel this processor can run, the baseline one included, on every sample's grade.
TEST(EvalChannelsSweep, EachBatchKernelEqualsThePerSamplePath) {
  const std::vector<Sample> samples = MakeSamples(20261218, 60000);
  for (const BatchKernel& kernel : RunnableBatchKernels()) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ASSERT_TRUE(BatchMatches(samples, i, kernel.laneCount, kernel.run)) << kernel.name;
    }
  }
}

// Any count, with the samples past the last whole group of lanes; one count in eight spans more than one of the
// kernels' tiles of vectors, the last of them partly filled.
TEST(EvalChannelsSweep, BatchOfAnyCountEqualsThePerSamplePath) {
  const std::vector<Sample> samples = MakeSamples(31, 3000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_TRUE(BatchMatches(samples, i, i % 37 + 1 + (i % 8 == 0 ? 300 : 0),
                             [](const AColor* background, const AColor* foreground, const AColor* foregroundB,
                                std::size_t count, const PreparedGrade& grade, AColor* out) {
                               EvalChannelsBatch(background, foreground, foregroundB, count, grade, out);
                             }));
  }
}

TEST(EvalChannelsSweep, ConcurrentEvaluationOfOneRecordGivesTheSameResults) {
  const std::vector<Sample> samples = MakeSamples(7, 4000);
  // One shared record per group of samples, read by every thread at once, as a render does.
  std::vector<AColor> expected;
  expected.reserve(samples.size());
  for (const Sample& s : samples) expected.push_back(EvalChannels(s.background, s.foreground, s.foregroundB, s.params));

  constexpr int kThreads = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
          const Sample& s = samples[(i + static_cast<std::size_t>(t) * 613) % samples.size()];
          const std::size_t index = static_cast<std::size_t>(&s - samples.data());
          if (!SameBits(EvalChannels(s.background, s.foreground, s.foregroundB, s.params), expected[index])) {
            ++mismatches[static_cast<std::size_t>(t)];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace huewright
