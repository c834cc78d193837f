#include "engine/master_stage.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/color_conversions.h"
#include "engine/tone_helpers.h"
#include "engine_test_support.h"

namespace huewright {
namespace {

using testing::ColorBitsEqual;
using testing::ColorNear;

struct MasterSettings {
  float tintHue = 0.0f;
  float strength = 0.0f;
  float hueOffset = 0.0f;
  float saturation = 1.0f;
};

AColor Mastered(AColor c, const MasterSettings& s) {
  ShadingParams p;
  p.masterTintValue = s.tintHue;
  p.masterTintStrength = s.strength;
  p.hueOffsetMaster = s.hueOffset;
  p.satMultMaster = s.saturation;
  ApplyMasterAdjustments(c, p);
  return c;
}

TEST(MasterAdjustments, NeutralSettingsLeaveTheColorBitForBit) {
  const AColor c{-0.3f, 2.5f, kNaN, 0.25f};
  for (float hue : {0.0f, 0.6f, 1.0f, kNaN}) EXPECT_TRUE(ColorBitsEqual(Mastered(c, {.tintHue = hue}), c));
}

TEST(MasterAdjustments, NotANumberSettingRunsTheStage) {
  const AColor c{0.2f, 0.4f, 0.6f, 1};
  EXPECT_FALSE(ColorBitsEqual(Mastered(c, {.hueOffset = kNaN}), c));
}

TEST(MasterAdjustments, HueOffsetTurnsTheColor) {
  const AColor c = HsvToRgb({0.1f, 0.5f, 0.8f, 0.4f});
  const AColor turned = RgbToHsv(Mastered(c, {.hueOffset = -0.25f}));
  EXPECT_NEAR(turned.r, 0.85f, 1e-5f);
  EXPECT_NEAR(turned.g, 0.5f, 1e-5f);
  EXPECT_NEAR(turned.b, 0.8f, 1e-5f);
  EXPECT_EQ(turned.a, 0.4f);
  // Half a turn: red becomes cyan; then the trip through HLS with factor 1.
  EXPECT_TRUE(ColorNear(Mastered({1, 0, 0, 1}, {.hueOffset = 0.5f}), {0, 1, 1, 1}));
}

TEST(MasterAdjustments, WholeTurnOffsetReachesTheConversionUnwrapped) {
  // 0 + 1 is not wrapped; a hue of 1 gives the colour of hue 0.
  const AColor c{0.8f, 0.3f, 0.3f, 1};
  EXPECT_TRUE(ColorNear(Mastered(c, {.hueOffset = 1.0f}), c));
}

TEST(MasterAdjustments, SaturationMultiplier) {
  const AColor c{0.2f, 0.4f, 0.6f, 0.7f};
  // 0: the tint is a grey at lum0 and the colour becomes a grey at its luma.
  const float luma = 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f;
  EXPECT_TRUE(ColorNear(Mastered(c, {.saturation = 0}), {luma, luma, luma, 0.7f}));
  // 2: the HLS saturation doubles, hue and lightness stay.
  const AColor doubled = RgbToHls(Mastered(c, {.saturation = 2}));
  EXPECT_TRUE(ColorNear(doubled, {7.0f / 12.0f, 0.4f, 1.0f, 0.7f}, 1e-5f));
  // 0.5 takes the luma mix, not HLS.
  EXPECT_TRUE(ColorBitsEqual(Mastered(c, {.saturation = 0.5f}), DesaturateToLuma(HsvToRgb(RgbToHsv(c)), 0.5f)));
}

TEST(MasterAdjustments, TintHueIsLimitedBelowOneTurn) {
  const AColor c{0.3f, 0.5f, 0.4f, 1};
  EXPECT_TRUE(ColorBitsEqual(Mastered(c, {.tintHue = 1, .strength = 0.5f}), Mastered(c, {.tintHue = 0.999f, .strength = 0.5f})));
  EXPECT_FALSE(ColorBitsEqual(Mastered(c, {.tintHue = 1, .strength = 0.5f}), Mastered(c, {.tintHue = 0, .strength = 0.5f})));
}

TEST(MasterAdjustments, FullStrengthReplacesTheColorByTheTint) {
  // Grey 0.5: lum0 0.5, saturation (1 - 0.5) * 2 = 1, hue 1/3: tint (0, 0.5, 0). Its luminance 0.295 fell by
  // 0.205, which the value gains back: (0, 0.705, 0); the trip through HLS keeps it.
  const AColor result = Mastered({0.5f, 0.5f, 0.5f, 0.6f}, {.tintHue = 1.0f / 3.0f, .strength = 1});
  EXPECT_TRUE(ColorNear(result, {0, 0.705f, 0, 0.6f}, 1e-5f));
}

TEST(MasterAdjustments, TintSaturationAlsoScalesWithTheMultiplier) {
  // Dark grey 0.25: tint saturation ((1 - 0.25) * 2) * 0.5 = 0.75 at value 0.25 and hue 0: (0.25, 0.0625, 0.0625).
  // Strength 1, then the luminance step and the luma mix at 0.5.
  const AColor result = Mastered({0.25f, 0.25f, 0.25f, 1}, {.tintHue = 0, .strength = 1, .saturation = 0.5f});
  const float lum1 = (0.3f * 0.25f + 0.59f * 0.0625f) + 0.11f * 0.0625f;
  const float gain = 0.25f - lum1;
  const AColor raised = HsvToRgb({0, 0.75f, 0.25f + gain, 1});
  EXPECT_TRUE(ColorNear(result, DesaturateToLuma(raised, 0.5f), 1e-5f));
}

}  // namespace
}  // namespace huewright
