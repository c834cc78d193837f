// The stages as templates over a lane type: what holds for one sample (float) holds lane by lane for the vector
// types the batch kernels use, here built for the baseline instruction set, and a value in one lane never
// reaches another.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <experimental/simd>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/batch_kernels.h"
#include "engine/eval_batch.h"
#include "engine/eval_channels.h"
#include "engine/tone_helpers.h"
#include "engine_test_support.h"

namespace huewright {
namespace {

namespace stdx = std::experimental;

template <class V>
constexpr std::size_t LaneCount() {
  if constexpr (std::is_same_v<V, float>) {
    return 1;
  } else {
    return V::size();
  }
}

template <class V>
float LaneOf(const V& v, std::size_t i) {
  if constexpr (std::is_same_v<V, float>) {
    return v;
  } else {
    return v[i];
  }
}

// Lane i of the colour is colours[i].
template <class V>
lanes::ColorOf<V> Gather(const std::vector<AColor>& colors) {
  if constexpr (std::is_same_v<V, float>) {
    return lanes::AsLanes(colors[0]);
  } else {
    return {V([&](auto i) { return colors[i].r; }), V([&](auto i) { return colors[i].g; }),
            V([&](auto i) { return colors[i].b; }), V([&](auto i) { return colors[i].a; })};
  }
}

template <class V>
class LaneTypes : public ::testing::Test {};
using Types = ::testing::Types<float, stdx::native_simd<float>, stdx::fixed_size_simd<float, 8>>;
TYPED_TEST_SUITE(LaneTypes, Types);

// A not-a-number component entering a tint step is not below 0: it goes through the steps and the result is
// not-a-number in red, green and blue, as IEEE arithmetic gives. Counted as below 0 it would sit out and come
// back in its own channel only, the other two staying finite. The other lanes stay finite.
TYPED_TEST(LaneTypes, NotANumberEnteringATintStepGivesNotANumber) {
  using V = TypeParam;
  constexpr std::size_t kLanes = LaneCount<V>();
  struct Step {
    const char* name;
    float saturationScale;
    bool turnsHue;
  };
  for (const Step& step : {Step{"range tint", 1.0f, false}, Step{"master tint", 1.1f, true}}) {
    for (int channel = 0; channel < 3; ++channel) {
      const std::size_t nanLane = kLanes / 2;
      std::vector<AColor> colors(kLanes, AColor(0.3f, 0.5f, 0.2f, 1.0f));
      for (std::size_t i = 0; i < kLanes; ++i) colors[i].g = 0.5f - 0.01f * static_cast<float>(i);
      (&colors[nanLane].r)[channel] = kNaN;
      const lanes::ColorOf<V> result = lanes::ApplyTintStep(
          Gather<V>(colors),
          lanes::TintStepOf<V>{.hue = SharedHueOf(0.6f), .saturationScale = step.saturationScale, .weight = V(0.3f),
                               .hueOffset = 0.05f, .turnsHue = step.turnsHue});
      for (std::size_t i = 0; i < kLanes; ++i) {
        const float rgb[] = {LaneOf(result.r, i), LaneOf(result.g, i), LaneOf(result.b, i)};
        for (float component : rgb) {
          EXPECT_EQ(std::isnan(component), i == nanLane)
              << step.name << ", not-a-number in channel " << channel << ", lane " << i << " of " << kLanes;
        }
        EXPECT_EQ(LaneOf(result.a, i), 1.0f);
      }
    }
  }
}

// Colours of HLS lightness exactly 1/2 whose extremes are not dyadic (max + min = 1): the saturation takes the
// 2 - max - min denominator, in every lane as for one sample.
TYPED_TEST(LaneTypes, LightnessOneHalfTakesTheUpperDenominator) {
  using V = TypeParam;
  constexpr std::size_t kLanes = LaneCount<V>();
  std::vector<AColor> colors;
  for (std::size_t i = 0; i < kLanes; ++i) {
    const float max = 0.7f + 0.013f * static_cast<float>(i);
    colors.push_back({max, 1.0f - max, 0.45f, 1.0f});
  }
  const lanes::ColorOf<V> hls = lanes::RgbToHls(Gather<V>(colors));
  for (std::size_t i = 0; i < kLanes; ++i) {
    const float max = colors[i].r;
    const float min = colors[i].g;
    ASSERT_EQ(max + min, 1.0f);
    EXPECT_EQ(LaneOf(hls.g, i), 0.5f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(LaneOf(hls.b, i)),
              std::bit_cast<std::uint32_t>((max - min) / (2.0f - max - min)))
        << "lane " << i;
  }
}

// The master stage at a saturation multiplier of exactly 1 still converts to HLS and back after the hue turn,
// which moves bits: these are the bits of one colour under a quarter turn, on the per-sample path and on every
// kernel.
TEST(MasterStageAtMultiplierOne, StillTakesTheTripThroughHls) {
  ShadingParams p;
  p.hueOffsetMaster = 0.25f;
  ASSERT_EQ(p.satMultMaster, 1.0f);
  const AColor color{0.8f, 0.3f, 0.1f, 1.0f};
  const AColor expected{std::bit_cast<float>(0x3e800007u), std::bit_cast<float>(0x3f4ccccdu),
                        std::bit_cast<float>(0x3dccccd0u), 1.0f};
  // The hue turn alone gives other bits, so the pinned ones show the trip was taken.
  ASSERT_FALSE(testing::SameBits(RotateHue(color, 0.25f), expected));

  const PreparedGrade grade = PrepareGrade(p);
  EXPECT_TRUE(testing::ColorBitsEqual(EvalChannels(color, color, color, grade), expected));
  for (const BatchKernel& kernel : RunnableBatchKernels()) {
    AColor out;
    EvalChannelsBatch(kernel, &color, &color, &color, 1, grade, &out);
    EXPECT_TRUE(testing::ColorBitsEqual(out, expected)) << kernel.name;
  }
}

}  // namespace
}  // namespace huewright
