/*
 * Checks the conversions between RGB and the two cylindrical forms, HLS and HSV, in both
 * directions. An AColor carries all three forms: for HLS, r, g and b hold hue, lightness and
 * saturation; for HSV, hue, saturation and value; alpha passes through. Hue is a fraction of a
 * turn, so 1/3 is green. Tables of worked values go through parameterised suites, while other
 * tests compare two routes to the same result. ColorNear serves where rounding may differ, and the
 * bitwise comparisons serve where two routes must agree to the last bit.
 */
#include "engine/color_conversions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace huewright {
namespace {

using testing::Bits;
using testing::ColorBitsEqual;
using testing::ColorNear;

// Compared by bits because the hue tests below depend on the last place. Both constants are the
// nearest floats, which lie slightly above the true thirds.
TEST(ColorConversions, ThirdsAreTheSinglePrecisionConstants) {
  EXPECT_EQ(Bits(kOneThird), 0x3EAAAAABu);
  EXPECT_EQ(Bits(kTwoThirds), 0x3F2AAAABu);
}

// One RGB input with both expected results. Mind the order: hls is (hue, lightness, saturation),
// but hsv is (hue, saturation, value).
struct ForwardCase {
  const char* name;
  AColor rgb;
  AColor hls;
  AColor hsv;
};

class RgbToCylindrical : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(RgbToCylindrical, GivesHlsAndHsv) {
  const ForwardCase& c = GetParam();
  EXPECT_TRUE(ColorNear(RgbToHls(c.rgb), c.hls));
  EXPECT_TRUE(ColorNear(RgbToHsv(c.rgb), c.hsv));
  // Exact equality, not a tolerance: lightness computed alone must be the same float as the one
  // the full conversion returns.
  EXPECT_EQ(HlsLightness(c.rgb), RgbToHls(c.rgb).g);
  const HlsAndHsv both = RgbToHlsAndHsv(c.rgb);
  EXPECT_TRUE(ColorBitsEqual(both.hls, RgbToHls(c.rgb)));
  EXPECT_TRUE(ColorBitsEqual(both.hsv, RgbToHsv(c.rgb)));
}

// The shared conversion must match each conversion alone also where the arithmetic breaks down.
TEST(ColorConversions, BothAtOnceMatchEachAloneOnDegenerateColors) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  // The first colour has max + min = 0, so its lightness is 0 and the saturation's denominator
  // vanishes. The others put a not-a-number in each channel in turn, infinities, a subnormal
  // spread and a not-a-number alpha.
  const AColor colors[] = {{-1, 1, 0, 1},           {-0.5f, 0, 0.5f, 1},  {0, 0, -0.0f, 1},
                            {kNaN, 0.2f, 0.4f, 1},    {0.5f, kNaN, 0.1f, 1}, {0.3f, 0.1f, kNaN, 1},
                            {kInf, 0, 0, 1},          {-kInf, 1, 0, 1},      {tiny, 0, tiny, 0.5f},
                            {1e30f, -1e30f, 0, 1},    {0.5f, 0.5f, 0.25f, kNaN}};
  for (const AColor& c : colors) {
    const HlsAndHsv both = RgbToHlsAndHsv(c);
    EXPECT_TRUE(testing::SameBitsOrBothNaN(both.hls, RgbToHls(c))) << ::testing::PrintToString(c);
    EXPECT_TRUE(testing::SameBitsOrBothNaN(both.hsv, RgbToHsv(c))) << ::testing::PrintToString(c);
  }
}

// Azure traced: max 0.6 and min 0.2 give lightness 0.4, HLS saturation 0.4 / 0.8 = 1/2 and HSV
// saturation 0.4 / 0.6 = 2/3; blue is largest, so the hue is 2/3 + (0.2 - 0.4) / (6 * 0.4) = 7/12.
// Above lightness 1/2 the denominator becomes 2 - max - min: 0.4 / (2 - 1.4) = 2/3 for the light
// case. For (2, 1, 1) that denominator is -1, hence the saturation of -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RgbToCylindrical,
    ::testing::Values(
        ForwardCase{"grey", {0.25f, 0.25f, 0.25f, 0.7f}, {0, 0.25f, 0, 0.7f}, {0, 0, 0.25f, 0.7f}},
        ForwardCase{"red", {1, 0, 0, 1}, {0, 0.5f, 1, 1}, {0, 1, 1, 1}},
        ForwardCase{"green", {0, 1, 0, 1}, {1.0f / 3.0f, 0.5f, 1, 1}, {1.0f / 3.0f, 1, 1, 1}},
        ForwardCase{"blue", {0, 0, 1, 1}, {2.0f / 3.0f, 0.5f, 1, 1}, {2.0f / 3.0f, 1, 1, 1}},
        ForwardCase{"magenta_takes_red_branch", {1, 0, 1, 1}, {5.0f / 6.0f, 0.5f, 1, 1}, {5.0f / 6.0f, 1, 1, 1}},
        ForwardCase{"yellow_takes_red_branch", {1, 1, 0, 1}, {1.0f / 6.0f, 0.5f, 1, 1}, {1.0f / 6.0f, 1, 1, 1}},
        ForwardCase{"cyan_takes_green_branch", {0, 1, 1, 1}, {0.5f, 0.5f, 1, 1}, {0.5f, 1, 1, 1}},
        ForwardCase{"azure", {0.2f, 0.4f, 0.6f, 0.5f}, {7.0f / 12.0f, 0.4f, 0.5f, 0.5f},
                    {7.0f / 12.0f, 2.0f / 3.0f, 0.6f, 0.5f}},
        ForwardCase{"light_uses_upper_saturation", {0.9f, 0.7f, 0.5f, 1}, {1.0f / 12.0f, 0.7f, 2.0f / 3.0f, 1},
                    {1.0f / 12.0f, 4.0f / 9.0f, 0.9f, 1}},
        ForwardCase{"out_of_range_unclamped", {2, 1, 1, 1}, {0, 1.5f, -1, 1}, {0, 0.5f, 2, 1}},
        ForwardCase{"alpha_out_of_range_passes", {0.1f, 0.2f, 0.3f, -7.5f}, {7.0f / 12.0f, 0.2f, 0.5f, -7.5f},
                    {7.0f / 12.0f, 2.0f / 3.0f, 0.3f, -7.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorConversions, PrimaryHuesRoundInTheGivenOrder) {
  // Green: (1/3 + dR) rounds to 1 before dB is taken off, leaving one unit below the constant 1/3.
  EXPECT_EQ(Bits(RgbToHls({0, 1, 0, 1}).r), 0x3EAAAAAAu);
  // Blue lands on the constant itself, unlike green.
  EXPECT_EQ(Bits(RgbToHsv({0, 0, 1, 1}).r), Bits(kTwoThirds));
  // Compared by bits, so a negative zero would fail.
  EXPECT_EQ(Bits(RgbToHsv({1, 0, 0, 1}).r), Bits(0.0f));
}

struct InverseCase {
  const char* name;
  AColor hls;
  AColor rgb;
};

class HlsToRgbCases : public ::testing::TestWithParam<InverseCase> {};

TEST_P(HlsToRgbCases, GivesRgb) { EXPECT_TRUE(ColorNear(HlsToRgb(GetParam().hls), GetParam().rgb)); }

// The light orange case traced: m2 = 0.75 + 0.5 - 0.75 * 0.5 = 0.875 and m1 = 2 * 0.75 - m2 =
// 0.625. Green at hue 1/4 is on the plateau m2, red at 7/12 is halfway down the falling slope at
// 0.75, and blue at -1/12 wraps to 11/12 and gets m1. At lightness 0.25, m2 is 0.25 * (1 + 1) =
// 0.5 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, HlsToRgbCases,
    ::testing::Values(InverseCase{"light_orange", {0.25f, 0.75f, 0.5f, 0.3f}, {0.75f, 0.875f, 0.625f, 0.3f}},
                      InverseCase{"dark_uses_lower_m2", {0.0f, 0.25f, 1.0f, 1}, {0.5f, 0, 0, 1}},
                      InverseCase{"grey_ignores_hue", {0.7f, 0.4f, 0.0f, 2}, {0.4f, 0.4f, 0.4f, 2}},
                      InverseCase{"hue_nan_grey_still_grey", {kNaN, 0.4f, 0.0f, 1}, {0.4f, 0.4f, 0.4f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorConversions, HsvSectorsFollowTheTable) {
  // Mid-sector hues, value 1 and saturation 1: f = 0.5, so p = 0, q = t = 0.5.
  struct SectorCase {
    float hue;
    AColor rgb;
  };
  // Hue times 6 gives the sector in its whole part and f in its fraction: 7/12 becomes 3.5, so
  // sector 3 with f = 0.5.
  const SectorCase cases[] = {
      {1.0f / 12.0f, {1, 0.5f, 0, 1}},   {3.0f / 12.0f, {0.5f, 1, 0, 1}}, {5.0f / 12.0f, {0, 1, 0.5f, 1}},
      {7.0f / 12.0f, {0, 0.5f, 1, 1}},   {9.0f / 12.0f, {0.5f, 0, 1, 1}}, {11.0f / 12.0f, {1, 0, 0.5f, 1}},
  };
  for (const SectorCase& c : cases) {
    EXPECT_TRUE(ColorNear(HsvToRgb({c.hue, 1, 1, 1}), c.rgb, 1e-6f)) << "hue " << c.hue;
  }
}

// A not-a-number hue times a saturation of 0 is still not a number, so the general formulas could
// not give this grey. Zero saturation has to win over the hue, and the level must come back bit
// for bit.
TEST(ColorConversions, ZeroSaturationGivesTheGreyWhateverTheHue) {
  for (float hue : {0.0f, 0.3f, 1.0f, -4.0f, kNaN, kInf}) {
    EXPECT_TRUE(ColorBitsEqual(HsvToRgb({hue, 0, 0.6f, 0.2f}), {0.6f, 0.6f, 0.6f, 0.2f})) << hue;
    EXPECT_TRUE(ColorBitsEqual(HlsToRgb({hue, 0.3f, 0, 0.2f}), {0.3f, 0.3f, 0.3f, 0.2f})) << hue;
  }
}

// A converted hue may be exactly 1, as the range check in ConvertedHuesLieWithinOneTurn allows, so
// both ends of the circle must give identical colours.
TEST(ColorConversions, HueOfAWholeTurnEqualsHueZero) {
  // The same g and b are read as lightness and saturation by HlsToRgb and as saturation and value
  // by HsvToRgb.
  for (const AColor& c : {AColor{0, 0.5f, 1, 1}, AColor{0, 0.25f, 0.5f, 1}, AColor{0, 0.8f, 0.3f, 1}}) {
    AColor turned = c;
    turned.r = 1.0f;
    EXPECT_TRUE(ColorBitsEqual(HlsToRgb(turned), HlsToRgb(c)));
    EXPECT_TRUE(ColorBitsEqual(HsvToRgb(turned), HsvToRgb(c)));
  }
}

// The negative case -0.25 becomes -1.5 after the multiplication by 6: sector -1 and f = -0.5. With
// value and saturation 1 that makes q = 1 - f = 1.5, which is why blue exceeds the value.
TEST(ColorConversions, HsvHuesBeyondOneTurnRepeatTheCircle) {
  // Sector indices of 6 and more are taken modulo 6.
  EXPECT_TRUE(ColorNear(HsvToRgb({1.25f, 1, 1, 1}), HsvToRgb({0.25f, 1, 1, 1}), 1e-6f));
  // 3.75 * 6 = 22.5 is sector 22, and 22 modulo 6 is 4, the same sector and fraction as 0.75 * 6 =
  // 4.5.
  EXPECT_TRUE(ColorNear(HsvToRgb({3.75f, 0.5f, 0.8f, 1}), HsvToRgb({0.75f, 0.5f, 0.8f, 1}), 1e-6f));
  // Truncation toward zero keeps (-1/6, 0) in sector 0 with a negative fraction: t rises above value.
  EXPECT_TRUE(ColorNear(HsvToRgb({-1.0f / 12.0f, 1, 1, 1}), {1, -0.5f, 0, 1}, 1e-6f));
  // A sector of -1 is taken as 5.
  EXPECT_TRUE(ColorNear(HsvToRgb({-0.25f, 1, 1, 1}), {1, 0, 1.5f, 1}, 1e-6f));
}

TEST(ColorConversions, HsvToRgbOfNonFiniteOrHugeHueIsDefined) {
  // Casting such a float to an integer is undefined in C++, so the sector needs a defined
  // fallback. The expected row is 0, where only t depends on the fraction and becomes not a
  // number; p = 0.8 * (1 - 0.5) = 0.4 does not.
  for (float hue : {kNaN, kInf, -kInf}) {
    const AColor rgb = HsvToRgb({hue, 0.5f, 0.8f, 0.25f});
    EXPECT_EQ(rgb.r, 0.8f) << hue;  // row 0: (value, t, p)
    EXPECT_TRUE(std::isnan(rgb.g)) << hue;
    EXPECT_EQ(rgb.b, 0.4f) << hue;
    EXPECT_EQ(rgb.a, 0.25f);
  }
  // Hues far beyond the int range are whole numbers: fraction 0, so every row holds only value and p.
  for (float hue : {1e30f, -3e20f, 5e9f}) {
    const AColor rgb = HsvToRgb({hue, 0.5f, 0.8f, 1});
    // With fraction 0, q equals value and t equals p. Either level is accepted in each channel
    // because the sector of so large a hue is not pinned down here.
    for (float channel : {rgb.r, rgb.g, rgb.b}) EXPECT_TRUE(channel == 0.8f || channel == 0.4f) << hue;
  }
}

TEST(ColorConversions, NotANumberMaximumGivesNotANumberHue) {
  const AColor hls = RgbToHls({kNaN, 0.2f, 0.4f, 1});
  EXPECT_TRUE(std::isnan(hls.r));
  EXPECT_TRUE(std::isnan(hls.g));
  const AColor hsv = RgbToHsv({kNaN, 0.2f, 0.4f, 1});
  EXPECT_TRUE(std::isnan(hsv.r));
  // A not-a-number green or blue drops out of max and min but poisons the hue through its own delta term.
  EXPECT_TRUE(std::isnan(RgbToHsv({0.5f, kNaN, 0.1f, 1}).r));
  // Value is still the larger of the two channels that are numbers.
  EXPECT_EQ(RgbToHsv({0.5f, kNaN, 0.1f, 1}).b, 0.5f);
}

// As h grows, the channel rises from m1 to m2 up to 1/6, stays at m2 up to 1/2, falls back by 2/3
// and then stays at m1. At h = 0.1 it is 0.2 + 0.6 * 0.6 = 0.56, and 1.1 wraps to the same point.
// Only one turn is ever added or removed, so -1.5 ends at -0.5 and extends the rising slope to
// -1.6.
TEST(ColorConversions, HueToChannelBranches) {
  struct Case {
    float h;
    float expected;
  };
  // m1 = 0.2, m2 = 0.8.
  const Case cases[] = {
      {0.0f, 0.2f},           {0.1f, 0.2f + 0.6f * 6.0f * 0.1f}, {0.25f, 0.8f}, {0.5f, 0.2f + 0.6f * (2.0f / 3.0f - 0.5f) * 6.0f},
      {0.9f, 0.2f},           {-0.1f, 0.2f},                     {1.1f, 0.2f + 0.6f * 6.0f * (1.1f - 1.0f)},
      {1.0f, 0.2f},           {-1.5f, 0.2f + 0.6f * 6.0f * -0.5f},  // one correction only: -0.5
  };
  for (const Case& c : cases) EXPECT_NEAR(HueToChannel(0.2f, 0.8f, c.h), c.expected, 1e-6f) << c.h;
}

// A converted hue lies in 0..1 for every colour whose hue is a number, the channels' extremes and subnormal deltas
// included; HlsToRgb of such a hue leaves out the wraps it cannot need, which must give the full form's bits.
TEST(ColorConversions, ConvertedHuesLieWithinOneTurn) {
  std::mt19937 random(11);
  // Moves a bit pattern by -32 to 31 steps. The smallest bases end in 0x20, so the subtraction
  // stops at a zero of the same sign and cannot cross into another range.
  const auto near = [&](std::uint32_t bits) {
    return std::bit_cast<float>(bits + static_cast<std::uint32_t>(random() % 64) - 32u);
  };
  std::vector<AColor> colors;
  // All three channels of a colour share a base, so they differ by a few last places at most and
  // the delta is tiny for their size.
  for (std::uint32_t base : {0x00000020u, 0x80000020u, 0x00800000u, 0x3f000000u, 0x7f000000u, 0xff000000u}) {
    for (int i = 0; i < 20000; ++i) colors.push_back({near(base), near(base), near(base), 1.0f});
  }
  // Any bit pattern at all, infinities and not-a-numbers included.
  const auto any = [&] { return std::bit_cast<float>(static_cast<std::uint32_t>(random())); };
  for (int i = 0; i < 100000; ++i) colors.push_back({any(), any(), any(), 1.0f});
  int checked = 0;
  for (const AColor& c : colors) {
    const AColor hls = RgbToHls(c);
    if (std::isnan(hls.r)) continue;
    ++checked;
    ASSERT_TRUE(hls.r >= 0.0f && hls.r <= 1.0f) << std::hexfloat << c.r << " " << c.g << " " << c.b << ": " << hls.r;
    // The true argument selects the form without the wraps; its precondition is the range asserted
    // just above.
    const lanes::ColorOf<float> back = lanes::HlsToRgb<float, true>(lanes::AsLanes(hls));
    ASSERT_TRUE(ColorBitsEqual(lanes::AsAColor(back), HlsToRgb(hls))) << std::hexfloat << c.r << " " << c.g << " " << c.b;
  }
  // Keeps the test from passing on skipped colours: of the 220000 generated, more than 100000 must
  // have had a numeric hue.
  EXPECT_GT(checked, 100000);
}

// The 1331 grid colours include greys, where the hue is lost but zero saturation makes it
// irrelevant, and ties between channels for the largest.
TEST(ColorConversions, RoundTripsReturnTheColor) {
  for (int r = 0; r <= 10; ++r) {
    for (int g = 0; g <= 10; ++g) {
      for (int b = 0; b <= 10; ++b) {
        const AColor c{static_cast<float>(r) / 10.0f, static_cast<float>(g) / 10.0f, static_cast<float>(b) / 10.0f,
                       0.5f};
        EXPECT_TRUE(ColorNear(HlsToRgb(RgbToHls(c)), c, 1e-6f)) << r << " " << g << " " << b;
        EXPECT_TRUE(ColorNear(HsvToRgb(RgbToHsv(c)), c, 1e-6f)) << r << " " << g << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace huewright
