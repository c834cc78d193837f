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

struct RangeSettings {
  float tintHue;
  float tintStrength;
  float hueOffset;
  float saturation;
};

RangeSettings SettingsOf(ToneRange range, const ShadingParams& p) {
  switch (range) {
    case ToneRange::Shadows: return {p.lowTintValue, p.lowTintStrength, p.lowHueValue, p.lowSatValue};
    case ToneRange::Highlights:
      return {p.highlightTintValue, p.highlightTintStrength, p.highlightHueValue, p.highlightSatValue};
    default: return {p.midTintValue, p.midTintStrength, p.midHueValue, p.midSatValue};
  }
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

RangeWeights ComputeRangeWeights(float lightness, const ShadingParams& params) {
  const float lowBase = params.lowRangeBaseline;
  const float highBase = params.highRangeBaseline;
  const float shadowsDistance = (-1.0f * (lightness - lowBase)) * (1.0f / lowBase);
  const float highlightsDistance = (lightness - highBase) * (1.0f / (1.0f - highBase));
  const float shadows = EdgeWeight(shadowsDistance, params.lowRangeExp);
  const float highlights = EdgeWeight(highlightsDistance, params.highRangeExp);
  float midtones = (1.0f - shadows) - highlights;
  midtones = 0.999f < midtones ? 0.999f : midtones;  // at exactly 0.999 both sides agree
  midtones = 0.001f > midtones ? 0.001f : midtones;
  return {shadows, midtones, highlights};
}

float RangeWeight(ToneRange range, float lightness, const ShadingParams& params) {
  return WeightOf(range, ComputeRangeWeights(lightness, params));
}

void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const ShadingParams& params,
                    const RangeWeights& weights) {
  const RangeSettings s = SettingsOf(range, params);
  if (TintSettingsNeutral(s.tintStrength, s.saturation, s.hueOffset)) return;
  if (range == ToneRange::Shadows && !(params.lowRangeBaseline > lightness)) return;
  if (range == ToneRange::Highlights && !(lightness > params.highRangeBaseline)) return;

  workColor = ApplyTintStep(workColor, {.hue = s.tintHue,
                                         .saturationScale = 1.0f,
                                         .weight = WeightOf(range, weights) * s.tintStrength,
                                         .hueOffset = 0.0f,
                                         .turnsHue = false});
}

void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const ShadingParams& params) {
  ApplyRangeTint(range, workColor, lightness, params, ComputeRangeWeights(lightness, params));
}

void ApplyRangeHueSaturation(AColor& workColor, const ShadingParams& params, const RangeWeights& weights) {
  const float ws = weights.shadows;
  const float wm = weights.midtones;
  const float wh = weights.highlights;
  // The hue-turned copies all start from the colour before the saturation change; each is turned only when its
  // blend below will use it, which gives the same result as turning it up front.
  const AColor beforeSaturation = workColor;
  float saturationSum = 0.0f;
  if (ws > 0.0f) saturationSum += params.lowSatValue * ws;
  if (wm > 0.0f) saturationSum += params.midSatValue * wm;
  if (wh > 0.0f) saturationSum += params.highlightSatValue * wh;
  const float hs = ws > 0.0f && params.lowHueValue > 0.0f ? WrapHue(params.lowHueValue) : 0.0f;
  const float hm = wm > 0.0f && params.midHueValue < 1.0f ? WrapHue(params.midHueValue) : 0.0f;
  const float hh = wh > 0.0f && params.highlightHueValue > 0.0f ? WrapHue(params.highlightHueValue) : 0.0f;

  const bool turnShadows = hs != 0.0f && ws != 0.0f;
  const bool turnMidtones = hm != 0.0f && wm != 0.0f;
  const bool turnHighlights = hh != 0.0f && wh != 0.0f;
  const bool turnAny = turnShadows || turnMidtones || turnHighlights;

  AColor hsvBefore;  // one conversion for all three turns
  if (saturationSum < 1.0f) {
    workColor = DesaturateToLuma(workColor, saturationSum);
    if (turnAny) hsvBefore = RgbToHsv(beforeSaturation);
  } else if (saturationSum > 1.0f) {
    if (turnAny) {
      // ScaleSaturationHls and the turns' conversion read the same colour: its hue is found once for both.
      HlsAndHsv both = RgbToHlsAndHsv(beforeSaturation);
      if (!SaturationBlowsUp(beforeSaturation, both.hls.b)) {
        both.hls.b = both.hls.b * saturationSum;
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
  ApplyRangeHueSaturation(workColor, params, ComputeRangeWeights(lightness, params));
}

}  // namespace huewright
