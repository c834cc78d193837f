#include "engine/range_stages.h"

#include <cmath>

#include "engine/color_conversions.h"
#include "engine/exact_tests.h"
#include "engine/single_power.h"

namespace huewright {
namespace {

// 0 below 0, the power, then 1 at or above 1. Not-a-number passes through: no comparison holds for it.
float EdgeWeight(float distance, float exponent) {
  if (exponent == 1.0f) {
    // The power is the distance itself. The clamps are written as min and max in the operand order that keeps
    // a not-a-number distance, so the compiler may use the processor's min and max.
    const float weight = 1.0f < distance ? 1.0f : distance;
    return 0.0f > weight ? 0.0f : weight;
  }
  if (distance < 0.0f) return 0.0f;
  const float weight = SinglePower(distance, exponent);
  return weight >= 1.0f ? 1.0f : weight;
}

float WeightOf(ToneRange range, const RangeWeights& weights) {
  switch (range) {
    case ToneRange::Shadows: return weights.shadows;
    case ToneRange::Highlights: return weights.highlights;
    default: return weights.midtones;
  }
}

AColor BlendToward(const AColor& target, float weight, const AColor& color) {
  return target * weight + color * (1.0f - weight);
}

}  // namespace

RangeWeights ComputeRangeWeights(float lightness, const RangeShape& shape) {
  const float shadowsDistance = (-1.0f * (lightness - shape.lowBaseline)) * shape.lowReciprocal;
  const float highlightsDistance = (lightness - shape.highBaseline) * shape.highReciprocal;
  const float shadows = EdgeWeight(shadowsDistance, shape.lowExponent);
  const float highlights = EdgeWeight(highlightsDistance, shape.highExponent);
  float midtones = (1.0f - shadows) - highlights;
  midtones = 0.999f < midtones ? 0.999f : midtones;  // at exactly 0.999 both sides agree
  midtones = 0.001f > midtones ? 0.001f : midtones;
  return {shadows, midtones, highlights};
}

RangeWeights ComputeRangeWeights(float lightness, const ShadingParams& params) {
  return ComputeRangeWeights(lightness, PrepareGrade(params).shape);
}

float RangeWeight(ToneRange range, float lightness, const ShadingParams& params) {
  return WeightOf(range, ComputeRangeWeights(lightness, params));
}

void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const PreparedGrade& grade,
                    const RangeWeights& weights) {
  const PreparedRange& r = grade.Range(range);
  if (!r.tintActs) return;
  if (range == ToneRange::Shadows && !(grade.shape.lowBaseline > lightness)) return;
  if (range == ToneRange::Highlights && !(lightness > grade.shape.highBaseline)) return;
  workColor = ApplyTintStep(workColor, {.hue = r.tintHue,
                                         .saturationScale = 1.0f,
                                         .weight = WeightOf(range, weights) * r.tintStrength,
                                         .hueOffset = 0.0f,
                                         .turnsHue = false});
}

void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const ShadingParams& params) {
  const PreparedGrade grade = PrepareGrade(params);
  ApplyRangeTint(range, workColor, lightness, grade, ComputeRangeWeights(lightness, grade.shape));
}

void ApplyRangeHueSaturation(AColor& workColor, const PreparedGrade& grade, const RangeWeights& weights) {
  const float ws = weights.shadows;
  const float wm = weights.midtones;
  const float wh = weights.highlights;
  // The hue-turned copies all start from the colour before the saturation change; each is turned only when its
  // blend below will use it, which gives the same result as turning it up front.
  const AColor beforeSaturation = workColor;
  float saturationSum = 0.0f;
  if (ws > 0.0f) saturationSum += grade.shadows.saturation * ws;
  if (wm > 0.0f) saturationSum += grade.midtones.saturation * wm;
  if (wh > 0.0f) saturationSum += grade.highlights.saturation * wh;
  const float hs = grade.shadows.hueTurn;
  const float hm = grade.midtones.hueTurn;
  const float hh = grade.highlights.hueTurn;

  const bool turnShadows = ws > 0.0f && hs != 0.0f;
  const bool turnMidtones = wm > 0.0f && hm != 0.0f;
  const bool turnHighlights = wh > 0.0f && hh != 0.0f;
  const bool turnAny = turnShadows || turnMidtones || turnHighlights;
  AColor hsvBefore;  // one conversion for all three turns
  if (saturationSum < 1.0f) {
    workColor = DesaturateToLuma(workColor, saturationSum);
    if (turnAny) hsvBefore = RgbToHsv(beforeSaturation);
  } else if (saturationSum > 1.0f) {
    if (turnAny) {
      // ScaleSaturationHls and the turns' conversion read the same colour: its hue is found once for both.
      HlsAndHsv both = RgbToHlsAndHsv(beforeSaturation);
      if (!SaturationBlowsUp(beforeSaturation, HlsSaturation(both.hls))) {
        HlsSaturation(both.hls) = HlsSaturation(both.hls) * saturationSum;
        workColor = HlsToRgb(both.hls);
      }
      hsvBefore = both.hsv;
    } else {
      workColor = ScaleSaturationHls(workColor, saturationSum);
    }
  } else if (turnAny) {
    hsvBefore = RgbToHsv(beforeSaturation);
  }

  if (!turnAny) return;
  if (turnShadows) workColor = BlendToward(RotateHueOfHsv(beforeSaturation, hsvBefore, hs), ws, workColor);
  if (turnMidtones) workColor = BlendToward(RotateHueOfHsv(beforeSaturation, hsvBefore, hm), wm, workColor);
  if (turnHighlights) workColor = BlendToward(RotateHueOfHsv(beforeSaturation, hsvBefore, hh), wh, workColor);
}

void ApplyRangeHueSaturation(AColor& workColor, float lightness, const ShadingParams& params) {
  const PreparedGrade grade = PrepareGrade(params);
  ApplyRangeHueSaturation(workColor, grade, ComputeRangeWeights(lightness, grade.shape));
}

}  // namespace huewright
