/*
 * Checks how a grade turns a background and two foregrounds into one output colour. ChannelPart
 * selects a value for each channel, applies the global operation and then writes the overriding
 * channels; EvalChannels adds the tonal stages and ends with the blend against the background.
 * Most tests start from a default ShadingParams, which changes nothing, and set only the fields
 * under study. StageByStage serves as the reference for the whole chain.
 */
#include "engine/eval_channels.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/tone_enums.h"
#include "engine_test_support.h"
#include "stage_chain.h"
#include "tests/shared/every_stage_active.h"

namespace huewright {
namespace {

using testing::ChannelPart;
using testing::ColorBitsEqual;
using testing::ColorNear;
using testing::StageByStage;

// Components differ within each colour, so a swapped channel shows. The background has hue 1/18,
// lightness 0.5 and HSV saturation 0.75; both foregrounds have lightness 0.4.
const AColor kBackground{0.8f, 0.4f, 0.2f, 0.6f};
const AColor kForeground{0.2f, 0.6f, 0.4f, 0.9f};
const AColor kForegroundB{0.1f, 0.3f, 0.7f, 0.5f};

// ShadingParams holds its selections as plain integers, so the enum values are converted here.
std::int32_t Op(ChannelOp op) { return static_cast<std::int32_t>(op); }
std::int32_t Op(GlobalOp op) { return static_cast<std::int32_t>(op); }
std::int32_t Src(ChannelSource source) { return static_cast<std::int32_t>(source); }

// Together these values make a fresh record neutral, which the other tests rely on when they
// change only a few fields.
TEST(ShadingParamsRecord, StartsWithTheInitialValues) {
  const ShadingParams p;
  EXPECT_EQ(p.map1Enabled, 1);
  EXPECT_EQ(p.map3Enabled, 1);
  EXPECT_EQ(p.color1.r, 1.0f);
  EXPECT_EQ(p.color2.g, 1.0f);
  EXPECT_EQ(p.color3.b, 1.0f);
  EXPECT_EQ(p.color1.g + p.color1.b + p.color2.r + p.color2.b + p.color3.r + p.color3.g, 0.0f);
  for (const Color& tint : {p.masterTint, p.lowTint, p.midTint, p.highlightTint}) {
    EXPECT_EQ(tint.r + tint.g + tint.b, 3.0f);
  }
  // With every source at 0, these selections hand each channel its own background value, as
  // DefaultsGiveTheBackground confirms.
  EXPECT_EQ(p.redOperation, 1);
  EXPECT_EQ(p.greenOperation, 2);
  EXPECT_EQ(p.blueOperation, 3);
  EXPECT_EQ(p.alphaOperation, 0);
  EXPECT_EQ(p.globalOperation, 0);
  EXPECT_EQ(p.redSource + p.greenSource + p.blueSource + p.alphaSource, 0);
  EXPECT_EQ(p.blend, 1.0f);
  EXPECT_EQ(p.satMultMaster, 1.0f);
  EXPECT_EQ(p.lowSatValue * p.midSatValue * p.highlightSatValue, 1.0f);
  EXPECT_EQ(p.hueOffsetMaster + p.lowHueValue + p.midHueValue + p.highlightHueValue, 0.0f);
  EXPECT_EQ(p.masterTintValue + p.masterTintStrength + p.lowTintValue + p.lowTintStrength + p.midTintValue +
                p.midTintStrength + p.highlightTintValue + p.highlightTintStrength,
            0.0f);
  // Input and output ranges of 0 to 1 with a gamma of 1 map each level to itself.
  EXPECT_EQ(p.inputLow, 0.0f);
  EXPECT_EQ(p.inputGamma, 1.0f);
  EXPECT_EQ(p.inputHigh, 1.0f);
  EXPECT_EQ(p.outputLow, 0.0f);
  EXPECT_EQ(p.outputHigh, 1.0f);
  EXPECT_EQ(p.lowRangeExp, 1.0f);
  EXPECT_EQ(p.highRangeExp, 1.0f);
  EXPECT_EQ(p.lowRangeBaseline, 0.5f);
  EXPECT_EQ(p.highRangeBaseline, 0.5f);
  EXPECT_EQ(p.revertWorkMode, 1);
}

TEST(ChannelPart, DefaultsGiveTheBackground) {
  EXPECT_TRUE(ColorBitsEqual(ChannelPart(kBackground, kForeground, kForegroundB, ShadingParams{}), kBackground));
}

TEST(ChannelPart, PassThroughChannelsKeepTheBackgroundUnderEveryGlobalOp) {
  // Covers each global operation, with and without the conversion back. Pass-through must restore
  // the background's red even when the working mode has replaced the components by hue, lightness
  // and saturation.
  for (std::int32_t global = 0; global <= 8; ++global) {
    for (std::int32_t revert : {0, 1}) {
      ShadingParams p;
      p.globalOperation = global;
      p.revertWorkMode = revert;
      p.redOperation = Op(ChannelOp::PassThrough);
      p.greenOperation = Op(ChannelOp::Hue);
      p.greenSource = Src(ChannelSource::Foreground);
      p.blueOperation = Op(ChannelOp::Black);  // Divide then gives an infinity in blue
      const AColor work = ChannelPart(kBackground, kForeground, kForegroundB, p);
      EXPECT_EQ(work.r, kBackground.r) << global << " " << revert;
      EXPECT_EQ(work.a, kBackground.a) << global << " " << revert;
    }
  }
}

// Red takes the foreground's value, max(0.2, 0.6, 0.4) = 0.6, and would read 0.4 if the inversion
// came after it. Green is an ordinary selection and is inverted, 1 - 0.4 = 0.6.
TEST(ChannelPart, OverridesComeAfterTheGlobalOp) {
  ShadingParams p;
  p.globalOperation = Op(GlobalOp::InvertCopy);
  p.redOperation = Op(ChannelOp::Value);
  p.redSource = Src(ChannelSource::Foreground);
  const AColor work = ChannelPart(kBackground, kForeground, kForegroundB, p);
  EXPECT_EQ(work.r, 0.6f);  // not 1 - 0.6
  EXPECT_NEAR(work.g, 0.6f, 1e-7f);
}

TEST(ChannelPart, PlaceholdersTakePartInTheGlobalOp) {
  ShadingParams p;
  p.globalOperation = Op(GlobalOp::Multiply);
  p.greenOperation = Op(ChannelOp::Saturation);
  const AColor work = ChannelPart(kBackground, kForeground, kForegroundB, p);
  // The selection is multiplied by the background, and red selects the background's own red.
  EXPECT_EQ(work.r, 0.8f * 0.8f);
  EXPECT_NEAR(work.g, 0.75f, 1e-7f);  // the background's HSV saturation, replacing 0.4 * 0.4
  EXPECT_EQ(work.a, kBackground.a);  // squared by the multiply, then restored
  // In a working mode the placeholder shapes the conversion of the whole selection.
  p.globalOperation = Op(GlobalOp::HlsWorkingMode);
  p.revertWorkMode = 0;
  p.greenOperation = Op(ChannelOp::Hue);
  p.redOperation = Op(ChannelOp::Green);
  p.redSource = Src(ChannelSource::Foreground);
  // Selection (0.6, placeholder 0.4, 0.2): its hue 1/12 in red, then the background's hue in green.
  const AColor mode = ChannelPart(kBackground, kForeground, kForegroundB, p);
  EXPECT_NEAR(mode.r, 1.0f / 12.0f, 1e-6f);
  EXPECT_NEAR(mode.g, 1.0f / 18.0f, 1e-6f);
  // The selection (0.6, 0.4, 0.2) has max + min = 0.8, so its saturation is 0.4 / 0.8. Its
  // lightness of 0.4 stood in green until the hue override replaced it.
  EXPECT_NEAR(mode.b, 0.5f, 1e-6f);
}

// With revert the colour is converted back to RGB after the global operation; without it, expected
// holds the cylindrical components themselves.
struct WorkingModeCase {
  const char* name;
  GlobalOp op;
  bool revert;
  AColor background;
  AColor expected;
};

class WorkingModes : public ::testing::TestWithParam<WorkingModeCase> {};

TEST_P(WorkingModes, WithDefaultChannels) {
  const WorkingModeCase& c = GetParam();
  ShadingParams p;
  p.globalOperation = Op(c.op);
  p.revertWorkMode = c.revert ? 1 : 0;
  EXPECT_TRUE(ColorNear(ChannelPart(c.background, kForeground, kForegroundB, p), c.expected));
}

// The revert cases go there and back, so they need a tolerance rather than equal bits. In the
// others, red becomes hue 0, lightness 0.5 and saturation 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkingModes,
    ::testing::Values(
        WorkingModeCase{"hls_revert", GlobalOp::HlsWorkingMode, true, kBackground, kBackground},
        WorkingModeCase{"hsv_revert", GlobalOp::HsvWorkingMode, true, kBackground, kBackground},
        WorkingModeCase{"hls_no_revert", GlobalOp::HlsWorkingMode, false, {1, 0, 0, 1}, {0, 0.5f, 1, 1}},
        WorkingModeCase{"hsv_no_revert", GlobalOp::HsvWorkingMode, false, {0.2f, 0.4f, 0.6f, 1},
                        {7.0f / 12.0f, 2.0f / 3.0f, 0.6f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelPart, HueFromForegroundInHlsWorkingModeWithRevert) {
  ShadingParams p;
  p.globalOperation = Op(GlobalOp::HlsWorkingMode);
  p.redOperation = Op(ChannelOp::Hue);
  p.redSource = Src(ChannelSource::Foreground);
  p.greenSource = Src(ChannelSource::Foreground);
  p.blueSource = Src(ChannelSource::Foreground);
  // Red is overridden by a hue, so during the conversion its place holds the background's red as a
  // placeholder, next to the foreground's green and blue.
  const AColor mixed = RgbToHls({kBackground.r, kForeground.g, kForeground.b, 1});
  // The foreground's hue, 5/12, replaces the hue of the mixture before the conversion back, while
  // lightness 0.6 and saturation 0.5 still come from the mixture. An override written after the
  // conversion back would land in red instead.
  const AColor expected = HlsToRgb({RgbToHls(kForeground).r, mixed.g, mixed.b, kBackground.a});
  EXPECT_TRUE(ColorNear(ChannelPart(kBackground, kForeground, kForegroundB, p), expected));
}

TEST(ChannelPart, LightnessLandsInWhateverPositionItsChannelHas) {
  ShadingParams p;
  p.globalOperation = Op(GlobalOp::HlsWorkingMode);
  p.revertWorkMode = 0;
  p.greenOperation = Op(ChannelOp::Luminance);
  p.greenSource = Src(ChannelSource::ForegroundB);  // lightness 0.4
  AColor work = ChannelPart(kBackground, kForeground, kForegroundB, p);
  EXPECT_NEAR(work.g, 0.4f, 1e-7f);
  p.greenOperation = Op(ChannelOp::Green);
  // Green is an ordinary selection again. The placeholder in red is the background's own red, so
  // the converted selection is the whole background.
  p.redOperation = Op(ChannelOp::Luminance);
  p.redSource = Src(ChannelSource::ForegroundB);
  work = ChannelPart(kBackground, kForeground, kForegroundB, p);
  EXPECT_NEAR(work.r, 0.4f, 1e-7f);
  EXPECT_NEAR(work.g, 0.5f, 1e-7f);  // the background's lightness
}

// Requires equal bits, so any short cut inside EvalChannels must round just as the separate stages
// do.
TEST(EvalChannels, EqualsTheStagesCalledOneByOne) {
  const ShadingParams everything = testing::EveryStageActive();
  // A negative midtones offset turns the hue backward through WrapHue, a path of its own.
  ShadingParams backwardMidtones = everything;
  backwardMidtones.midHueValue = -0.05f;
  // Lightness 0.5, 0.06 and 0.945, so the midtones, shadows and highlights each get a background
  // in their own range.
  for (const AColor& background : {kBackground, AColor{0.05f, 0.1f, 0.02f, 1}, AColor{0.95f, 0.9f, 0.99f, 1}}) {
    for (const ShadingParams& p : {ShadingParams{}, everything, backwardMidtones}) {
      EXPECT_TRUE(ColorBitsEqual(EvalChannels(background, kForeground, kForegroundB, p),
                                 StageByStage(background, kForeground, kForegroundB, p)));
    }
  }
}

// Two probes with opposite outcomes: the highlight tint must act and the shadow tint must not. If
// lightness were measured after the levels, both outcomes would flip.
TEST(EvalChannels, RangeLightnessIsTakenBeforeTheLevels) {
  // The background's lightness is 0.5; output levels halve it to 0.25.
  ShadingParams base;
  base.outputHigh = 0.5f;
  const AColor untinted = EvalChannels(kBackground, kForeground, kForegroundB, base);

  ShadingParams highlights = base;
  highlights.highlightTintStrength = 1;
  highlights.highlightTintValue = 0.6f;
  highlights.highRangeBaseline = 0.45f;  // below 0.5, above 0.25: acts only on the lightness before levels
  EXPECT_FALSE(ColorBitsEqual(EvalChannels(kBackground, kForeground, kForegroundB, highlights), untinted));

  ShadingParams shadows = base;
  shadows.lowTintStrength = 1;
  shadows.lowTintValue = 0.6f;
  shadows.lowRangeBaseline = 0.4f;  // above 0.25, below 0.5: would act only on the lightness after levels
  // Carries the same baseline without the tint, so the tint is the only difference between the two
  // results.
  ShadingParams sameShape = base;
  sameShape.lowRangeBaseline = 0.4f;
  EXPECT_TRUE(ColorBitsEqual(EvalChannels(kBackground, kForeground, kForegroundB, shadows),
                             EvalChannels(kBackground, kForeground, kForegroundB, sameShape)));
}

TEST(EvalChannels, ForegroundsMatterOnlyThroughTheirSources) {
  ShadingParams p;
  p.redOperation = Op(ChannelOp::Hue);
  p.greenOperation = Op(ChannelOp::Alpha);
  p.globalOperation = Op(GlobalOp::Screen);
  p.midTintStrength = 0.5f;
  // Differs from both foregrounds in every component, so reading either one by mistake could show
  // in the result.
  const AColor other{0.9f, 0.05f, 0.5f, 0.1f};
  EXPECT_TRUE(ColorBitsEqual(EvalChannels(kBackground, kForeground, kForegroundB, p),
                             EvalChannels(kBackground, other, other, p)));
  // Green now reads the second foreground's alpha, 0.5 against 0.1, so replacing that colour must
  // change the result.
  p.greenSource = Src(ChannelSource::ForegroundB);
  EXPECT_FALSE(ColorBitsEqual(EvalChannels(kBackground, kForeground, kForegroundB, p),
                              EvalChannels(kBackground, kForeground, other, p)));
}

// Black puts 0 in red and the division by it gives an infinity, which must reach the output
// without being clamped or replaced.
TEST(EvalChannels, NonFiniteResultsPassThrough) {
  ShadingParams p;
  p.globalOperation = Op(GlobalOp::Divide);
  p.redOperation = Op(ChannelOp::Black);
  const AColor result = EvalChannels({0.5f, 0.5f, 0.5f, 1}, kForeground, kForegroundB, p);
  EXPECT_FALSE(std::isfinite(result.r));
}

struct BlendCase {
  const char* name;
  float blend;
  AColor work;
  AColor background;
  AColor expected;
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, MixesWithTheBackground) {
  const BlendCase& c = GetParam();
  ShadingParams p;
  p.blend = c.blend;
  AColor work = c.work;
  // Works in place: work enters as the graded colour and leaves as the mixture.
  ApplyBlend(work, c.background, p);
  EXPECT_TRUE(ColorBitsEqual(work, c.expected));
}

// The mixture is background + blend * (work - background) in all four components. With blend -1,
// red is 0 - (1 - 0) = -1 and green is 1 - (0 - 1) = 2. A blend of 1 or more, or one that is not a
// number, leaves work untouched, which is how the infinity and the not-a-number in the first case
// survive bit for bit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blend,
    ::testing::Values(BlendCase{"one_unchanged", 1, {kNaN, -3, kInf, 7}, {0, 0, 0, 0}, {kNaN, -3, kInf, 7}},
                      BlendCase{"above_one_unchanged", 1.5f, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 1, 1},
                                {0.1f, 0.2f, 0.3f, 0.4f}},
                      BlendCase{"nan_unchanged", kNaN, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 1, 1},
                                {0.1f, 0.2f, 0.3f, 0.4f}},
                      BlendCase{"zero_gives_background", 0, {0.1f, 2.2f, -0.3f, 0.4f}, {0.9f, 0.7f, 0.5f, 0.3f},
                                {0.9f, 0.7f, 0.5f, 0.3f}},
                      BlendCase{"quarter_blends_alpha_too", 0.25f, {1, 1, 1, 1}, {0, 0, 0, 0},
                                {0.25f, 0.25f, 0.25f, 0.25f}},
                      BlendCase{"negative_extrapolates", -1, {1, 0, 0.5f, 1}, {0, 1, 0.5f, 0},
                                {-1, 2, 0.5f, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tint and the addition do change the colour before the blend. The exact background comes back
// because that colour is finite; 0 times an infinity would not be 0.
TEST(EvalChannels, BlendZeroReturnsTheBackground) {
  ShadingParams p;
  p.blend = 0;
  p.masterTintStrength = 0.7f;
  p.globalOperation = Op(GlobalOp::Add);
  EXPECT_TRUE(ColorBitsEqual(EvalChannels(kBackground, kForeground, kForegroundB, p), kBackground));
}

}  // namespace
}  // namespace huewright
