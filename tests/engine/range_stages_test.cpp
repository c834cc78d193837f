/*
 * Checks the tone-range arithmetic against numbers worked by hand: first the shadows, midtones and
 * highlights weights, then the colour helpers, then the tint and hue/saturation stages built on
 * both. Small settings structs are turned into full ShadingParams with the other fields left at
 * their defaults, and thin wrappers turn the stages, which change a colour in place, into
 * functions that return the result. Many stage tests build the expected colour from the helpers
 * and compare bits, so a helper failure is worth looking at first, and even a regrouped sum in a
 * stage can show up as a mismatch.
 */
#include "engine/range_stages.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/color_conversions.h"
#include "engine_test_support.h"

namespace huewright {
namespace {

using testing::ColorBitsEqual;
using testing::ColorNear;

// The four settings a grade's range shape is prepared from.
struct ShapeSettings {
  // The defaults give two straight ramps that meet at 0.5, so a case names only the settings it
  // bends.
  float lowExp = 1.0f;
  float highExp = 1.0f;
  float lowBaseline = 0.5f;
  float highBaseline = 0.5f;
};

ShadingParams WithShape(const ShapeSettings& s) {
  ShadingParams p;
  p.lowRangeExp = s.lowExp;
  p.highRangeExp = s.highExp;
  p.lowRangeBaseline = s.lowBaseline;
  p.highRangeBaseline = s.highBaseline;
  return p;
}

// One lightness under one shape, with the weight each range should get there.
struct WeightCase {
  ShapeSettings shape;
  float lightness;
  float shadows;
  float midtones;
  float highlights;
};

class RangeWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(RangeWeights, OfEachRange) {
  const WeightCase& c = GetParam();
  const ShadingParams p = WithShape(c.shape);
  EXPECT_NEAR(RangeWeight(ToneRange::Shadows, c.lightness, p), c.shadows, 1e-5f);
  EXPECT_NEAR(RangeWeight(ToneRange::Midtones, c.lightness, p), c.midtones, 1e-5f);
  EXPECT_NEAR(RangeWeight(ToneRange::Highlights, c.lightness, p), c.highlights, 1e-5f);
  // The combined call has to produce the same floats as the single calls, so these comparisons are
  // exact, while the hand-worked values above need a tolerance.
  const auto all = ComputeRangeWeights(c.lightness, p);
  EXPECT_EQ(all.shadows, RangeWeight(ToneRange::Shadows, c.lightness, p));
  EXPECT_EQ(all.midtones, RangeWeight(ToneRange::Midtones, c.lightness, p));
  EXPECT_EQ(all.highlights, RangeWeight(ToneRange::Highlights, c.lightness, p));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RangeWeights,
    ::testing::Values(WeightCase{{}, 0.0f, 1, 0.001f, 0}, WeightCase{{}, 0.25f, 0.5f, 0.5f, 0},
                      WeightCase{{}, 0.5f, 0, 0.999f, 0}, WeightCase{{}, 0.75f, 0, 0.5f, 0.5f},
                      WeightCase{{}, 1.0f, 0, 0.001f, 1}, WeightCase{{}, -3.0f, 1, 0.001f, 0},
                      WeightCase{{}, 7.0f, 0, 0.001f, 1},
                      WeightCase{{.lowExp = 2}, 0.25f, 0.25f, 0.75f, 0}, WeightCase{{.lowExp = 2}, 0.75f, 0, 0.5f, 0.5f},
                      WeightCase{{.lowExp = 1.5f, .highExp = 1.5f}, 0.25f, 0.353553f, 0.646447f, 0},
                      WeightCase{{.lowBaseline = 0.01f, .highBaseline = 0.99f}, 0.01f, 0, 0.999f, 0},
                      WeightCase{{.lowBaseline = 0.01f, .highBaseline = 0.99f}, 0.5f, 0, 0.999f, 0},
                      WeightCase{{.lowBaseline = 0.01f, .highBaseline = 0.99f}, 0.99f, 0, 0.999f, 0},
                      WeightCase{{.lowBaseline = 0.01f, .highBaseline = 0.99f}, 0.005f, 0.5f, 0.5f, 0},
                      WeightCase{{.lowBaseline = 0.99f, .highBaseline = 0.01f}, 0.5f, 0.494949f, 0.010101f, 0.494949f}));

// The second shape has crossed baselines and extreme exponents. The ends must still be exactly 0,
// 1 and the midtones floor of 0.001, hence no tolerance.
TEST(RangeWeight, BeyondTheEndsExactlyWhateverTheShape) {
  for (const ShapeSettings& shape :
       {ShapeSettings{}, ShapeSettings{0.01f, 10, 0.99f, 0.01f}, ShapeSettings{10, 0.01f, 0.3f, 0.8f}}) {
    const ShadingParams p = WithShape(shape);
    EXPECT_EQ(RangeWeight(ToneRange::Shadows, -0.5f, p), 1.0f);
    EXPECT_EQ(RangeWeight(ToneRange::Midtones, -0.5f, p), 0.001f);
    EXPECT_EQ(RangeWeight(ToneRange::Highlights, -0.5f, p), 0.0f);
    EXPECT_EQ(RangeWeight(ToneRange::Shadows, 1.5f, p), 0.0f);
    EXPECT_EQ(RangeWeight(ToneRange::Midtones, 1.5f, p), 0.001f);
    EXPECT_EQ(RangeWeight(ToneRange::Highlights, 1.5f, p), 1.0f);
  }
}

// At or past the far edge the weight is 1 only where the power says so: exponents outside the settings' range
// (0, negative, infinite, not a number) still follow it there.
TEST(RangeWeight, PastTheEdgeFollowsThePowerForAnyExponent) {
  struct Case {
    float exponent;
    float atEdge;  // highlights distance exactly 1
    float past;    // distance 2
  };
  // With the baseline at 0.5, L = 1.5 lies at distance (1.5 - 0.5) / 0.5 = 2. The power is taken
  // first and limited to 1 afterwards: 2 ^ 0.5 = 1.41 becomes 1, but 2 ^ -0.5 stays 0.7071 and 2 ^
  // -infinity is 0. At distance 1 every row gives 1, because pow(1, y) is 1 even when y is not a
  // number. A shortcut returning 1 for any distance past the edge would break the negative and
  // not-a-number rows.
  const Case cases[] = {{0.0f, 1, 1}, {0.5f, 1, 1}, {-0.5f, 1, 0.70710677f}, {kInf, 1, 1}, {-kInf, 1, 0}, {kNaN, 1, kNaN}};
  for (const Case& c : cases) {
    const ShadingParams p = WithShape({.highExp = c.exponent, .highBaseline = 0.5f});
    const float atEdge = RangeWeight(ToneRange::Highlights, 1.0f, p);
    const float past = RangeWeight(ToneRange::Highlights, 1.5f, p);
    EXPECT_EQ(atEdge, c.atEdge) << c.exponent;
    if (std::isnan(c.past)) {
      EXPECT_TRUE(std::isnan(past)) << c.exponent;
    } else {
      EXPECT_EQ(past, c.past) << c.exponent;
    }
  }
}

// Limiting a weight must not swallow a not-a-number, which min and max do when their arguments are
// in the wrong order.
TEST(RangeWeight, NotANumberLightnessGivesNotANumberWeights) {
  const auto w = ComputeRangeWeights(kNaN, ShadingParams{});
  EXPECT_TRUE(std::isnan(w.shadows));
  EXPECT_TRUE(std::isnan(w.midtones));
  EXPECT_TRUE(std::isnan(w.highlights));
}

TEST(ToneHelpers, TintLuminanceAndDesaturate) {
  // The tint luminance has its own weights, 0.3 / 0.59 / 0.11, distinct from the luma used by
  // DesaturateToLuma below, and the alpha of 5 must not enter. The next line is compared exactly,
  // so its grouping of the sum matters.
  EXPECT_EQ(TintLuminance({1, 0, 0, 5}), 0.3f);
  EXPECT_EQ(TintLuminance({0.2f, 0.4f, 0.8f, 0}), (0.3f * 0.2f + 0.59f * 0.4f) + 0.11f * 0.8f);
  // Factor 0 is the grey at the 0.299 / 0.587 / 0.114 luma; alpha unchanged.
  EXPECT_TRUE(ColorNear(DesaturateToLuma({1, 0, 0, 0.4f}, 0), {0.299f, 0.299f, 0.299f, 0.4f}));
  // Half of the green luma 0.587 is 0.2935, and half of the original green adds 0.5 to that
  // channel alone.
  EXPECT_TRUE(ColorNear(DesaturateToLuma({0, 1, 0, 0.4f}, 0.5f), {0.2935f, 0.7935f, 0.2935f, 0.4f}));
  EXPECT_TRUE(ColorBitsEqual(DesaturateToLuma({0.3f, 0.6f, 0.9f, 0.4f}, 1), {0.3f, 0.6f, 0.9f, 0.4f}));
}

TEST(ToneHelpers, ScaleSaturationHlsMultipliesTheHlsSaturation) {
  const AColor c{0.2f, 0.4f, 0.6f, 0.7f};  // HLS saturation 0.5, lightness 0.4
  // RgbToHls puts hue in r, lightness in g and saturation in b. Doubling takes the saturation from
  // 0.5 to 1 while the hue stays at 210 degrees, which is 7/12 of a turn.
  const AColor doubled = RgbToHls(ScaleSaturationHls(c, 2));
  EXPECT_NEAR(doubled.b, 1.0f, 1e-6f);
  EXPECT_NEAR(doubled.g, 0.4f, 1e-6f);
  EXPECT_NEAR(doubled.r, 7.0f / 12.0f, 1e-6f);
  EXPECT_EQ(doubled.a, 0.7f);
  // Factor 0 lands on the grey of the HLS lightness, 0.4, where DesaturateToLuma would give the
  // luma, about 0.363.
  EXPECT_TRUE(ColorNear(ScaleSaturationHls(c, 0), {0.4f, 0.4f, 0.4f, 0.7f}));
}

TEST(ToneHelpers, WrapHueCorrectsOnceEachWayStrictly) {
  const float cases[][2] = {{0.0f, 0.0f},   {1.0f, 1.0f},   {1.25f, 0.25f}, {-0.25f, 0.75f},
                            {2.5f, 1.5f},   {-1.5f, -0.5f}, {0.5f, 0.5f}};
  for (const auto& c : cases) EXPECT_EQ(WrapHue(c[0]), c[1]) << c[0];
  EXPECT_TRUE(std::isnan(WrapHue(kNaN)));
}

TEST(ToneHelpers, RotateHueTurnsTheHsvHue) {
  EXPECT_TRUE(ColorNear(RotateHue({1, 0, 0, 0.5f}, 1.0f / 3.0f), {0, 1, 0, 0.5f}));
  // Blue is at 2/3 of a turn; half a turn more is 7/6, which wraps to 1/6, yellow.
  EXPECT_TRUE(ColorNear(RotateHue({0, 0, 1, 0.5f}, 0.5f), {1, 1, 0, 0.5f}));
  const AColor turned = RgbToHsv(RotateHue({0.2f, 0.4f, 0.6f, 1}, -0.25f));
  EXPECT_NEAR(turned.r, 7.0f / 12.0f - 0.25f, 1e-6f);
}

// The defaults are neutral: no tint, no hue turn and saturation times 1.
struct TintSettings {
  float hue = 0.0f;
  float strength = 0.0f;
  float hueOffset = 0.0f;
  float saturation = 1.0f;
};

// Sets the four fields of one range and leaves the other two ranges neutral, so a test sees the
// effect of a single range. The pointers follow the order of TintSettings: hue, strength, offset,
// saturation.
ShadingParams WithTint(ToneRange range, const TintSettings& t) {
  ShadingParams p;
  float* fields[4];
  switch (range) {
    case ToneRange::Shadows: fields[0] = &p.lowTintValue, fields[1] = &p.lowTintStrength, fields[2] = &p.lowHueValue, fields[3] = &p.lowSatValue; break;
    case ToneRange::Midtones: fields[0] = &p.midTintValue, fields[1] = &p.midTintStrength, fields[2] = &p.midHueValue, fields[3] = &p.midSatValue; break;
    default: fields[0] = &p.highlightTintValue, fields[1] = &p.highlightTintStrength, fields[2] = &p.highlightHueValue, fields[3] = &p.highlightSatValue; break;
  }
  *fields[0] = t.hue;
  *fields[1] = t.strength;
  *fields[2] = t.hueOffset;
  *fields[3] = t.saturation;
  return p;
}

AColor Tinted(ToneRange range, AColor c, float lightness, const ShadingParams& p) {
  ApplyRangeTint(range, c, lightness, p);
  return c;
}

TEST(RangeTint, NeutralSettingsLeaveTheColorBitForBit) {
  // The negative, the above-1 and the not-a-number channels would not survive a trip through HSV
  // unchanged, so equal bits show that the stage does no conversion at all.
  const AColor c{-0.3f, 2.5f, kNaN, 0.25f};
  for (ToneRange range : {ToneRange::Shadows, ToneRange::Midtones, ToneRange::Highlights}) {
    // The tint hue is not part of the test.
    const ShadingParams p = WithTint(range, {.hue = 0.7f});
    for (float lightness : {0.0f, 0.5f, 1.0f}) EXPECT_TRUE(ColorBitsEqual(Tinted(range, c, lightness, p), c));
  }
}

TEST(RangeTint, MidtonesTintOnGreyWorkedThrough) {
  // Grey 0.5 at lightness 0.5: weight 0.999, tint (0.5, 0, 0) of saturation (1 - 0.5) * 2 = 1 at lum0 = 0.5;
  // the blend gives (0.5, 0.0005, 0.0005), whose luminance fell by 0.34965, which the HSV value gains back.
  const ShadingParams p = WithTint(ToneRange::Midtones, {.hue = 0, .strength = 1});
  const AColor result = Tinted(ToneRange::Midtones, {0.5f, 0.5f, 0.5f, 0.8f}, 0.5f, p);
  // The HSV value rises from 0.5 to 0.84965 and the saturation stays 0.999, so green and blue
  // become 0.84965 * 0.001.
  EXPECT_TRUE(ColorNear(result, {0.84965f, 0.00084965f, 0.00084965f, 0.8f}, 1e-5f));
}

TEST(RangeTint, ShadowsAndHighlightsRunOnlyBeyondTheirBaselines) {
  const AColor c{0.3f, 0.3f, 0.3f, 1};
  const ShadingParams shadows = WithTint(ToneRange::Shadows, {.hue = 0.5f, .strength = 1});
  EXPECT_TRUE(ColorBitsEqual(Tinted(ToneRange::Shadows, c, 0.5f, shadows), c));  // at the baseline
  // A not-a-number lightness is not below the baseline, so the stage is skipped instead of
  // spreading it into the colour.
  EXPECT_TRUE(ColorBitsEqual(Tinted(ToneRange::Shadows, c, kNaN, shadows), c));
  EXPECT_FALSE(ColorBitsEqual(Tinted(ToneRange::Shadows, c, 0.49f, shadows), c));
  const ShadingParams highlights = WithTint(ToneRange::Highlights, {.hue = 0.5f, .strength = 1});
  EXPECT_TRUE(ColorBitsEqual(Tinted(ToneRange::Highlights, c, 0.5f, highlights), c));
  EXPECT_FALSE(ColorBitsEqual(Tinted(ToneRange::Highlights, c, 0.51f, highlights), c));
  // The midtones stage has no lightness test: at L = 0 it still acts with weight 0.001.
  const ShadingParams midtones = WithTint(ToneRange::Midtones, {.hue = 0.5f, .strength = 1});
  EXPECT_FALSE(ColorBitsEqual(Tinted(ToneRange::Midtones, c, 0.0f, midtones), c));
}

// A hue offset or a saturation alone is enough to start the tint stage, but neither is applied
// there; ApplyRangeHueSaturation does that. What remains is the rounding of the HSV round trip,
// which has to be kept to match bit for bit.
TEST(RangeTint, ZeroStrengthWithOtherSettingsOnlyTakesTheHsvTrip) {
  const AColor c{0.7f, 0.2f, 0.45f, 0.6f};
  for (const TintSettings& t : {TintSettings{.hueOffset = 0.3f}, TintSettings{.saturation = 2}}) {
    const ShadingParams p = WithTint(ToneRange::Midtones, t);
    EXPECT_TRUE(ColorBitsEqual(Tinted(ToneRange::Midtones, c, 0.5f, p), HsvToRgb(RgbToHsv(c))));
  }
}

// The tint hue is clamped to 0 through 0.999, not wrapped: 1 and 5 both act as 0.999, and 1 does
// not come round to the red of 0.
TEST(RangeTint, TintHueIsLimitedBelowOneTurn) {
  const AColor c{0.2f, 0.3f, 0.25f, 1};
  const auto tinted = [&](float hue) {
    return Tinted(ToneRange::Shadows, c, 0.2f, WithTint(ToneRange::Shadows, {.hue = hue, .strength = 0.8f}));
  };
  EXPECT_TRUE(ColorBitsEqual(tinted(1.0f), tinted(0.999f)));
  EXPECT_TRUE(ColorBitsEqual(tinted(5.0f), tinted(0.999f)));
  EXPECT_FALSE(ColorBitsEqual(tinted(1.0f), tinted(0.0f)));
  EXPECT_TRUE(ColorBitsEqual(tinted(-0.5f), tinted(0.0f)));
}

TEST(RangeTint, TintSaturationFollowsTheEntryLightness) {
  // A white colour (HLS lightness 1) gets a grey tint at lum0, which changes nothing of a grey.
  const AColor white{1, 1, 1, 1};
  const ShadingParams p = WithTint(ToneRange::Highlights, {.hue = 0.3f, .strength = 1});
  EXPECT_TRUE(ColorNear(Tinted(ToneRange::Highlights, white, 1.0f, p), white));
  // Near black the saturation is about 2: the tint's q and p go negative.
  const ShadingParams dark = WithTint(ToneRange::Shadows, {.hue = 0.0f, .strength = 1});
  // The saturation here is (1 - 0.01) * 2 = 1.98. Lightness 0 gives the shadows full weight, so
  // the tint replaces the grey entirely and its negative green shows in the result.
  const AColor tinted = Tinted(ToneRange::Shadows, {0.01f, 0.01f, 0.01f, 1}, 0.0f, dark);
  EXPECT_LT(tinted.g, 0.0f);
}

AColor HueSaturation(AColor c, float lightness, const ShadingParams& p) {
  ApplyRangeHueSaturation(c, lightness, p);
  return c;
}

// S is the sum of each range's saturation times its weight. Below 1 it mixes toward the luma grey,
// above 1 it scales the HLS saturation, and at exactly 1 the colour is untouched.
TEST(RangeHueSaturation, NeutralSettingsStillApplyTheWeightSum) {
  const AColor c{0.7f, 0.2f, 0.45f, 0.6f};
  const ShadingParams p;
  // L = 0.5: S = 0.999.
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.5f, p), DesaturateToLuma(c, 0.999f)));
  // L = 0: the midtones floor lifts S to 1.001.
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.0f, p), ScaleSaturationHls(c, 1.0f + 0.001f)));
  // L = 0.25: 0.5 + 0.5 is exactly 1, so nothing happens.
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.25f, p), c));
  // L not a number: no weight is above 0, S stays 0 and desaturates fully.
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, kNaN, p), DesaturateToLuma(c, 0)));
}

// S is 0 * 1 from the shadows plus 1 * 0.001 from the midtones floor, so a trace of colour
// remains.
TEST(RangeHueSaturation, ShadowsSaturationZeroAtBlackEnd) {
  ShadingParams p;
  p.lowSatValue = 0;
  const AColor c{0.7f, 0.2f, 0.45f, 0.6f};
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.0f, p), DesaturateToLuma(c, 0.001f)));
}

TEST(RangeHueSaturation, HueGuardsDifferByRange) {
  const AColor c{0.7f, 0.2f, 0.45f, 0.6f};
  const ShadingParams neutral;

  // The shadows weigh 0.5 at this lightness, so only the guard on the offset's sign keeps the
  // negative turn out.
  ShadingParams negativeShadows;
  negativeShadows.lowHueValue = -0.5f;
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.25f, negativeShadows), HueSaturation(c, 0.25f, neutral)));

  ShadingParams negativeMidtones;
  negativeMidtones.midHueValue = -0.25f;  // turns by 0.75
  const float wm = RangeWeight(ToneRange::Midtones, 0.25f, negativeMidtones);
  const AColor expectedMid = RotateHue(c, 0.75f) * wm + HueSaturation(c, 0.25f, neutral) * (1.0f - wm);
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.25f, negativeMidtones), expectedMid));

  ShadingParams highlights;
  highlights.highlightHueValue = 0.25f;
  const float wh = RangeWeight(ToneRange::Highlights, 0.75f, highlights);
  EXPECT_EQ(wh, 0.5f);
  // At L = 0.75 the weight sum is 0.5 + 0.5 = 1, so the copy is blended into the unchanged colour.
  const AColor expectedHigh = RotateHue(c, 0.25f) * wh + c * (1.0f - wh);
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.75f, highlights), expectedHigh));
}

// The turned copy is made from the incoming colour, so it does not carry the factor 2 that the
// base colour gets. Taking the copy after the saturation step would scale it as well.
TEST(RangeHueSaturation, CopiesCarryTheColorFromBeforeTheSaturationChange) {
  ShadingParams p;
  p.lowHueValue = 0.5f;
  p.lowSatValue = 3;  // S = 3 * 0.5 + 0.5 = 2 at L = 0.25
  const AColor c{0.6f, 0.3f, 0.2f, 0.9f};
  const AColor expected = RotateHue(c, 0.5f) * 0.5f + ScaleSaturationHls(c, 2) * 0.5f;
  EXPECT_TRUE(ColorBitsEqual(HueSaturation(c, 0.25f, p), expected));
}

// The crossed baselines give all three ranges some weight at 0.5 (about 0.444, 0.111 and 0.444),
// so three blends run in a row, after a saturation factor near 18. Each computes a * w + a * (1 -
// w), which may round, hence the small tolerance.
TEST(RangeHueSaturation, AlphaIsOnlyMixedWithItself) {
  ShadingParams p;
  p.lowHueValue = 0.3f;
  p.midHueValue = 0.6f;
  p.highlightHueValue = 0.9f;
  p.lowSatValue = 0.2f;
  p.highlightSatValue = 40;
  p.lowRangeBaseline = 0.9f;
  p.highRangeBaseline = 0.1f;
  const AColor result = HueSaturation({0.6f, 0.3f, 0.2f, 0.5f}, 0.5f, p);
  EXPECT_NEAR(result.a, 0.5f, 1e-7f);
}

}  // namespace
}  // namespace huewright
