/*
 * Checks the levels step: power, input stretch and output stretch on red, green and blue, with
 * alpha passed through. Each test names only the settings it changes; these are copied into
 * otherwise default shading parameters and applied to a copy of the colour. Cases with
 * hand-computed results are compared within a tolerance, while skipped steps, thresholds and the
 * stretch formula are compared exactly. Inputs outside 0 to 1 and not-a-number are included, since
 * results are not clamped.
 */
#include "engine/levels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace huewright {
namespace {

using testing::ColorBitsEqual;
using testing::ColorNear;

// The defaults are the neutral settings, so {} means no change. Designated initialisers must
// follow the declaration order of these fields.
struct LevelSettings {
  float inputLow = 0.0f;
  float inputGamma = 1.0f;
  float inputHigh = 1.0f;
  float outputLow = 0.0f;
  float outputHigh = 1.0f;
};

ShadingParams WithLevels(const LevelSettings& s) {
  ShadingParams p;
  p.inputLow = s.inputLow;
  p.inputGamma = s.inputGamma;
  p.inputHigh = s.inputHigh;
  p.outputLow = s.outputLow;
  p.outputHigh = s.outputHigh;
  return p;
}

// The colour is taken by value because ApplyLevels writes in place; the caller's original stays
// available for comparison.
AColor Leveled(AColor c, const LevelSettings& s) {
  ApplyLevels(c, WithLevels(s));
  return c;
}

TEST(Levels, NeutralSettingsLeaveTheColorBitForBit) {
  // Bit comparison matters here: not-a-number never equals itself, and -0 equals +0, so an
  // ordinary comparison would misjudge these inputs.
  for (const AColor& c : {AColor{-0.5f, 1.7f, 0.3f, 0.2f}, AColor{kNaN, kInf, -kInf, kNaN},
                          AColor{-0.0f, 1e-40f, 3e38f, -2}}) {
    EXPECT_TRUE(ColorBitsEqual(Leveled(c, {}), c));
  }
}

// The name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct LevelCase {
  const char* name;
  LevelSettings settings;
  AColor in;
  AColor expected;
};

class LevelCases : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelCases, Reshape) {
  EXPECT_TRUE(ColorNear(Leveled(GetParam().in, GetParam().settings), GetParam().expected));
}

// In black_point, blue 0 gives (0 - 0.1) / 0.9, below zero and kept. In inverted_input the width
// is -0.6, so 0.5 gives (0.5 - 0.8) / -0.6 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCases,
    ::testing::Values(
        LevelCase{"black_point", {.inputLow = 0.1f}, {0.1f, 1, 0, 0.3f}, {0, 1, -0.1f / 0.9f, 0.3f}},
        LevelCase{"gamma_is_the_exponent", {.inputGamma = 2}, {0.5f, 1, 0.25f, 0.3f}, {0.25f, 1, 0.0625f, 0.3f}},
        LevelCase{"gamma_below_one_brightens", {.inputGamma = 0.5f}, {0.25f, 0.04f, 1, 0.3f}, {0.5f, 0.2f, 1, 0.3f}},
        LevelCase{"inverted_input", {.inputLow = 0.8f, .inputHigh = 0.2f}, {0.8f, 0.2f, 0.5f, 0.3f},
                  {0, 1, 0.5f, 0.3f}},
        // The power comes before the stretch: 0.5² = 0.25 then (0.25 - 0.2) / 0.6.
        LevelCase{"power_then_stretch", {.inputLow = 0.2f, .inputGamma = 2, .inputHigh = 0.8f}, {0.5f, 0.2f, 1, 1},
                  {0.05f / 0.6f, (0.04f - 0.2f) / 0.6f, 0.8f / 0.6f, 1}},
        LevelCase{"output_levels", {.outputLow = 0.2f, .outputHigh = 0.6f}, {0, 0.5f, 1, 0.3f}, {0.2f, 0.4f, 0.6f, 0.3f}},
        LevelCase{"inverted_output", {.outputLow = 0.6f, .outputHigh = 0.2f}, {0, 0.5f, 1, 0.3f},
                  {0.6f, 0.4f, 0.2f, 0.3f}},
        LevelCase{"input_and_output", {.inputLow = 0.5f, .outputHigh = 0.5f}, {0.75f, 0.5f, 1, 0.3f},
                  {0.25f, 0, 0.5f, 0.3f}},
        // Integer gamma: the power of a negative channel is real.
        LevelCase{"negative_integer_gamma", {.inputGamma = 2}, {-0.5f, -0.1f, 0, 1}, {0.25f, 0.01f, 0, 1}},
        // Non-integer gamma: the curve mirrored through the origin.
        LevelCase{"negative_fractional_gamma", {.inputGamma = 0.5f}, {-0.25f, -0.04f, -1, 1}, {-0.5f, -0.2f, -1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Levels, StretchUsesReciprocalAndQuotient) {
  const float low = 0.13f;
  const float high = 0.71f;
  const float d = high - low;
  const float c = 0.42f;
  const AColor result = Leveled({c, c, c, 1}, {.inputLow = low, .inputHigh = high});
  // Exact equality pins the order of rounding: (c - low) / d is the same in algebra but may differ
  // in the last bits.
  EXPECT_EQ(result.r, c * (1.0f / d) - low / d);
}

TEST(Levels, EqualBlackAndWhitePointsThreshold) {
  // The comparison is strict: 0.5 at a threshold of 0.5 gives 0, and only 0.7 gives 1.
  EXPECT_TRUE(ColorBitsEqual(Leveled({0.3f, 0.5f, 0.7f, 0.3f}, {.inputLow = 0.5f, .inputHigh = 0.5f}),
                             {0, 0, 1, 0.3f}));
  EXPECT_TRUE(ColorBitsEqual(Leveled({0, 0.01f, -1, 1}, {.inputLow = 0, .inputHigh = 0}), {0, 1, 0, 1}));
  // Then the output levels map the step.
  EXPECT_TRUE(ColorBitsEqual(
      Leveled({0.2f, 0.9f, 0.5f, 1}, {.inputLow = 0.5f, .inputHigh = 0.5f, .outputLow = 0.25f, .outputHigh = 0.75f}),
      {0.25f, 0.75f, 0.25f, 1}));
  // Not-a-number must come through the threshold instead of turning into 0 or 1.
  const AColor withNaN = Leveled({kNaN, 1, 0, 1}, {.inputLow = 1, .inputHigh = 1});
  EXPECT_TRUE(std::isnan(withNaN.r));
}

// Not-a-number differs from the neutral 1, so the step may not be skipped as neutral.
TEST(Levels, NotANumberSettingRunsTheStep) {
  const AColor result = Leveled({0.5f, 0.5f, 0.5f, 0.3f}, {.outputHigh = kNaN});
  EXPECT_TRUE(std::isnan(result.r));
  EXPECT_EQ(result.a, 0.3f);
}

TEST(Levels, AlphaStaysUnderAnySettings) {
  // Covers the power with a stretch, inverted output, the threshold, and a fractional power of a
  // negative channel.
  const LevelSettings settings[] = {{.inputLow = 0.3f, .inputGamma = 3, .inputHigh = 0.4f},
                                    {.outputLow = 1, .outputHigh = 0},
                                    {.inputLow = 0.2f, .inputHigh = 0.2f},
                                    {.inputGamma = 0.01f, .outputLow = 0.5f}};
  for (const LevelSettings& s : settings) EXPECT_EQ(Leveled({0.6f, -0.2f, 2, 0.3f}, s).a, 0.3f);
}

}  // namespace
}  // namespace huewright
