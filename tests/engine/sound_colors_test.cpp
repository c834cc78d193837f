#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/color_conversions.h"
#include "engine/eval_channels.h"
#include "engine/master_stage.h"
#include "engine/range_stages.h"
#include "engine/tone_helpers.h"
#include "engine_test_support.h"
#include "random_settings.h"

// Finite colours stay finite and near-black colours stay near black: the tints act on the light that is there,
// and no division by zero inside a conversion turns a finite colour into not-a-number.

namespace huewright {
namespace {

using testing::ColorBitsEqual;
using testing::ColorNear;
using testing::DrawGradingSettings;

bool Finite(const AColor& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

ShadingParams BlackPointAndShadowTint() {
  ShadingParams p;
  p.inputLow = 0.05f;
  p.lowTintValue = 0.6f;
  p.lowTintStrength = 0.4f;
  return p;
}

ShadingParams MasterTintAndSaturation() {
  ShadingParams p;
  p.masterTintValue = 0.9f;
  p.masterTintStrength = 0.3f;
  p.satMultMaster = 1.4f;
  return p;
}

// The highlights tinted toward the gold of (1, 0.923, 0.65), as its colour swatch sets the tint's hue and strength.
ShadingParams GoldenHighlights() {
  const AColor gold = RgbToHsv({1.0f, 0.923f, 0.65f, 1.0f});
  ShadingParams p;
  p.highlightTintValue = Hue(gold);
  p.highlightTintStrength = HsvSaturation(gold);
  return p;
}

AColor Grey(float level) { return {level, level, level, 1.0f}; }

struct FaultCase {
  std::string name;
  std::function<AColor()> run;
  AColor unmended;  // what the stages give as first written; NaN components where they gave not-a-number
  AColor mended;    // the same as unmended for a case the mends must leave alone
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, GiveTheMendedValue) {
  const FaultCase& c = GetParam();
  const AColor result = c.run();
  EXPECT_TRUE(Finite(result));
  EXPECT_TRUE(ColorNear(result, c.mended, 1e-6f));
  if (!testing::SameBits(c.unmended, c.mended)) {
    EXPECT_FALSE(testing::SameBitsOrBothNaN(result, c.unmended));
  }
}

AColor Tinted(AColor c, float lightness, const ShadingParams& p) {
  ApplyRangeTint(ToneRange::Shadows, c, lightness, p);
  return c;
}

AColor Mastered(AColor c, const ShadingParams& p) {
  ApplyMasterAdjustments(c, p);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    AsFirstWrittenAndMended, Faults,
    ::testing::Values(
        // Lightness exactly 1 with max != min: the HLS saturation's 2 - max - min is 0.
        FaultCase{"hdr_red_at_the_defaults",
                  [] { return EvalChannels({2, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, ShadingParams{}); },
                  {kNaN, kNaN, kNaN, 1}, {2, 0, 0, 1}},
        // max + min exactly 0 with a negative channel.
        FaultCase{"opposite_channels_at_the_defaults",
                  [] { return EvalChannels({0.1f, -0.1f, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, ShadingParams{}); },
                  {kNaN, kNaN, kNaN, 1}, {0.1f, -0.1f, 0, 1}},
        FaultCase{"scale_saturation_of_hdr_red", [] { return ScaleSaturationHls({2, 0, 0, 1}, 1.001f); },
                  {kNaN, kNaN, kNaN, 1}, {2, 0, 0, 1}},
        // max exactly 0, min below 0: the HSV saturation delta / max is infinite.
        FaultCase{"rotate_hue_of_a_colour_below_black", [] { return RotateHue({0, -0.5f, -0.2f, 1}, 0.25f); },
                  {0, kNaN, kNaN, 1}, {0, -0.5f, -0.2f, 1}},
        FaultCase{"master_hue_turn_of_hdr_red",
                  [] {
                    ShadingParams p;
                    p.hueOffsetMaster = 0.25f;
                    return Mastered({2, 0, 0, 1}, p);
                  },
                  {kNaN, kNaN, kNaN, 1}, {1, 2, 0, 1}},
        // A black point and a mild shadow tint on a near-black pixel: below the black point the HSV saturation
        // runs into the thousands, and the value lift multiplied it back into the channels.
        FaultCase{"shadow_tint_below_the_black_point",
                  [] { return EvalChannels({0.0458f, 0.0497f, 0.04f, 1}, {}, {}, BlackPointAndShadowTint()); },
                  {-7303.10889f, 0.00127878413f, -30620.7305f, 1}, {-0.00442105159f, -0.000315789133f, -0.0105263144f, 1}},
        FaultCase{"shadow_tint_stage_on_negative_channels",
                  [] { return Tinted({0.004f, -0.02f, -0.01f, 1}, 0.03f, BlackPointAndShadowTint()); },
                  {0.0127657764f, -0.0211821161f, -0.0194983762f, 1}, {0.00263559399f, -0.0201148149f, -0.00941894948f, 1}},
        FaultCase{"master_tint_on_negative_channels",
                  [] { return Mastered({0.0001f, -0.03f, -0.05f, 1}, MasterTintAndSaturation()); },
                  {0.001225885f, 0.00254175114f, 0.0330086611f, 1}, {0.010114233f, -0.0320460014f, -0.0600205548f, 1}},
        // HLS lightness above 1: the tint saturation (1 - Lh) * 2 went negative, the complementary hue.
        FaultCase{"golden_highlights_keep_grey_0_9_golden",  // lightness below 1: unchanged by the mend
                  [] { return EvalChannels(Grey(0.9f), Grey(0), Grey(0), GoldenHighlights()); },
                  {0.91208595f, 0.900849044f, 0.861009121f, 1}, {0.91208595f, 0.900849044f, 0.861009121f, 1}},
        FaultCase{"golden_highlights_on_grey_1_1",
                  [] { return EvalChannels(Grey(1.1f), Grey(0), Grey(0), GoldenHighlights()); },
                  {1.11721754f, 1.13444054f, 1.19550371f, 1}, {1.1f, 1.1f, 1.1f, 1}},
        FaultCase{"golden_highlights_on_grey_4",
                  [] { return EvalChannels(Grey(4), Grey(0), Grey(0), GoldenHighlights()); },
                  {4.64489746f, 6.79524994f, 14.4192047f, 1}, {4, 4, 4, 1}},
        FaultCase{"master_tint_on_grey_2", [] { return Mastered(Grey(2), MasterTintAndSaturation()); },
                  {2.14561939f, 5.17836952f, 3.35871887f, 1}, {2, 2, 2, 1}},
        FaultCase{"master_tint_on_bright_orange",  // green overtook red
                  [] { return Mastered({1.5f, 1.2f, 0.9f, 1}, MasterTintAndSaturation()); },
                  {1.63401473f, 1.63581538f, 1.12023973f, 1}, {1.51109982f, 1.21710026f, 0.923099995f, 1}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(TintsOnTheLightThatIsThere, ColorsWithoutNegativeComponentsGoThroughAsWritten) {
  // -0 and not-a-number are not below 0: such a colour takes the stage as written, the same as with +0.
  const ShadingParams p = BlackPointAndShadowTint();
  EXPECT_TRUE(ColorBitsEqual(Tinted({0.2f, -0.0f, 0.1f, 1}, 0.1f, p), Tinted({0.2f, 0.0f, 0.1f, 1}, 0.1f, p)));
  EXPECT_TRUE(ColorBitsEqual(Mastered({0.2f, -0.0f, 0.1f, 1}, MasterTintAndSaturation()),
                             Mastered({0.2f, 0.0f, 0.1f, 1}, MasterTintAndSaturation())));
}

TEST(TintsOnTheLightThatIsThere, NegativePartsAreAddedBackToTheTintedLight) {
  const ShadingParams p = BlackPointAndShadowTint();
  const AColor light = Tinted({0.3f, 0.0f, 0.1f, 0.5f}, 0.1f, p);
  const AColor withNegative = Tinted({0.3f, -0.25f, 0.1f, 0.5f}, 0.1f, p);
  EXPECT_EQ(withNegative.r, light.r);
  EXPECT_EQ(withNegative.g, light.g + -0.25f);
  EXPECT_EQ(withNegative.b, light.b);
  EXPECT_EQ(withNegative.a, light.a);
  // The master stage's saturation step runs on the sum; at a multiplier of 0.5 that is the luma mix.
  ShadingParams m = MasterTintAndSaturation();
  m.satMultMaster = 0.5f;
  const AColor c{0.3f, -0.25f, 0.1f, 0.5f};
  const AColor sum = ApplyTintStep(c, {.hue = 0.9f, .saturationScale = 0.5f, .weight = 0.3f, .hueOffset = 0.0f,
                                       .turnsHue = true});
  EXPECT_EQ(sum.g, ApplyTintStep({0.3f, 0.0f, 0.1f, 0.5f}, {.hue = 0.9f, .saturationScale = 0.5f, .weight = 0.3f,
                                                          .hueOffset = 0.0f, .turnsHue = true}).g + -0.25f);
  EXPECT_TRUE(ColorBitsEqual(Mastered(c, m), DesaturateToLuma(sum, 0.5f)));
}

TEST(TintsOnTheLightThatIsThere, TheGradeIsContinuousWhereAChannelCrossesZero) {
  const ShadingParams p = BlackPointAndShadowTint();
  for (float g : {-1e-6f, -1e-7f}) {
    EXPECT_TRUE(ColorNear(Tinted({0.02f, g, 0.01f, 1}, 0.05f, p), Tinted({0.02f, 0.0f, 0.01f, 1}, 0.05f, p), 2e-6f));
  }
}

TEST(NoNaNFromFiniteColors, NonFiniteColorsStillGoThroughAsIEEEArithmeticGives) {
  EXPECT_TRUE(std::isnan(ScaleSaturationHls({kInf, 0, 0, 1}, 2).r));
  EXPECT_TRUE(std::isnan(RotateHue({kNaN, 0.2f, 0.1f, 1}, 0.25f).g));
}

// Settings anywhere in their ranges, with the levels' gains finite (white point at least 0.1 from the black
// point, gamma at most 4) and the channel and global operations at their defaults; finite inputs from -1 to
// 64, a good share of them built to land on the conversions' zero denominators or to be greys and near-greys
// above 1.
class SoundSettings {
 public:
  explicit SoundSettings(std::uint32_t seed) : random_(seed) {}

  ShadingParams Params() {
    ShadingParams p;
    DrawGradingSettings(
        p, [this](float low, float high) { return Uniform(low, high); },
        [this](float neutral, float low, float high) { return Maybe(neutral, low, high); }, 100, [&] {
          p.inputLow = Maybe(0, 0, 1);
          p.inputHigh = Maybe(1, 0, 1);
          if (std::abs(p.inputHigh - p.inputLow) < 0.1f)
            p.inputHigh = p.inputLow < 0.5f ? p.inputLow + 0.1f : p.inputLow - 0.1f;
          p.inputGamma = Maybe(1, 0.01f, 4);
        });
    return p;
  }

  float Lightness() { return Uniform(-1, 2); }

  AColor Color() {
    switch (Pick(6)) {
      case 0: return Arranged(1.0f, Exact());   // max + min exactly 2
      case 1: return Arranged(0.0f, Exact());   // max + min exactly 0
      case 2: return Shuffled({0.0f, -Exact(), -Exact(), Uniform(0, 1)});  // max exactly 0, min below 0
      case 3: return Bright();
      default: return {Uniform(-1, 64), Uniform(-1, 64), Uniform(-1, 64), Uniform(0, 1)};
    }
  }

  // A grey or near-grey of HLS lightness above 1.
  AColor Bright() {
    const float level = Uniform(1, 64);
    const float spread = Pick(3) == 0 ? 0.0f : level * Uniform(0, 0.05f);
    return Shuffled({level + spread, level, level - spread * Uniform(0, 1), Uniform(0, 1)});
  }

 private:
  // A small dyadic step, so centre ± step is exact.
  float Exact() { return static_cast<float>(1 + Pick(256)) / 256.0f; }

  AColor Arranged(float centre, float step) {
    const float max = centre + step;
    const float min = centre - step;
    return Shuffled({max, min, min + (max - min) * Uniform(0, 1), Uniform(0, 1)});
  }

  AColor Shuffled(AColor c) {
    std::array<float, 3> rgb{c.r, c.g, c.b};
    std::shuffle(rgb.begin(), rgb.end(), random_);
    return {rgb[0], rgb[1], rgb[2], c.a};
  }

  float Maybe(float neutral, float low, float high) { return Pick(2) == 0 ? neutral : Uniform(low, high); }
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }

  std::mt19937 random_;
};

TEST(NoNaNFromFiniteColors, PropertySweepOverTheParameterRanges) {
  SoundSettings generator(8);
  for (int i = 0; i < 100000; ++i) {
    const ShadingParams p = generator.Params();
    const AColor background = generator.Color();
    const AColor result = EvalChannels(background, generator.Color(), generator.Color(), p);
    ASSERT_TRUE(Finite(result)) << "sample " << i << ": " << ::testing::PrintToString(background) << " gave "
                                << ::testing::PrintToString(result);
    // The built colours reach the stages themselves too, not only through the levels.
    const AColor built = generator.Color();
    const float lightness = generator.Lightness();
    AColor staged = built;
    ApplyRangeTint(ToneRange::Midtones, staged, lightness, p);
    ApplyRangeHueSaturation(staged, lightness, p);
    ApplyMasterAdjustments(staged, p);
    ASSERT_TRUE(Finite(staged)) << "sample " << i << ": " << ::testing::PrintToString(built) << " gave "
                                << ::testing::PrintToString(staged);
  }
}

// Above HLS lightness 1 the tint colour is a grey, so a tint can pull a bright colour toward a grey of its own
// luminance but never reorder its channels into another hue.
TEST(BrightColorsKeepTheirHue, TintsLeaveTheOrderOfRedGreenAndBlue) {
  SoundSettings generator(17);
  const auto orderKept = [](const AColor& in, const AColor& out) {
    const float a[] = {in.r, in.g, in.b};
    const float b[] = {out.r, out.g, out.b};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (a[i] < a[j] && !(b[i] <= b[j])) return false;
    return true;
  };
  int bright = 0;
  for (int i = 0; i < 20000; ++i) {
    ShadingParams p = generator.Params();
    p.hueOffsetMaster = 0.0f;  // a hue turn reorders on purpose
    const AColor in = generator.Color();
    if (!(HlsLightness(in) > 1.0f)) continue;
    ++bright;
    for (const ToneRange range : {ToneRange::Shadows, ToneRange::Midtones, ToneRange::Highlights}) {
      AColor tinted = in;
      ApplyRangeTint(range, tinted, generator.Lightness(), p);
      ASSERT_TRUE(orderKept(in, tinted)) << "sample " << i << ": " << ::testing::PrintToString(in) << " gave "
                                         << ::testing::PrintToString(tinted);
    }
    const AColor mastered = Mastered(in, p);
    ASSERT_TRUE(orderKept(in, mastered)) << "sample " << i << ": " << ::testing::PrintToString(in) << " gave "
                                         << ::testing::PrintToString(mastered);
  }
  EXPECT_GT(bright, 5000);
}

}  // namespace
}  // namespace huewright
