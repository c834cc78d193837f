#pragma once

#include "engine/color.h"
#include "engine/color_of.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"
#include "engine/stage_power.h"
#include "engine/tone_enums.h"
#include "engine/tone_helpers.h"

// Range weights of shadows, midtones and highlights over a lightness, and the stages they weigh.

namespace huewright {

struct RangeWeights {
  float shadows;
  float midtones;
  float highlights;
};

// All three weights at once; each equals RangeWeight of its range.
RangeWeights ComputeRangeWeights(float lightness, const RangeShape& shape);
RangeWeights ComputeRangeWeights(float lightness, const ShadingParams& params);

float RangeWeight(ToneRange range, float lightness, const ShadingParams& params);

// Blends in the range's tint and raises the HSV value by the luminance the blend changed. The weights are those
// of this lightness, so one evaluation computes them once.
void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const PreparedGrade& grade,
                    const RangeWeights& weights);
void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const ShadingParams& params);

// Each range's saturation multiplier and hue offset, weighted.
void ApplyRangeHueSaturation(AColor& workColor, const PreparedGrade& grade, const RangeWeights& weights);
void ApplyRangeHueSaturation(AColor& workColor, float lightness, const ShadingParams& params);

namespace lanes {
namespace {

template <class V>
struct RangeWeightsOf {
  V shadows;
  V midtones;
  V highlights;

  const V& Of(ToneRange range) const {
    switch (range) {
      case ToneRange::Shadows: return shadows;
      case ToneRange::Highlights: return highlights;
      default: return midtones;
    }
  }
};

// 0 below 0, the power, then 1 at or above 1. Not-a-number passes through: no comparison holds for it. In three
// pieces, so that WeighRanges can raise both ranges' powers in one call: whether these lanes need the power, the
// weight where they do not, and the weight from the power's base and its result.
template <class V>
inline bool EdgeRaisesPower(const V& distance, const PowerExponent& exponent) {
  if (exponent.y == 1.0f) return false;
  const MaskOf<V> below = distance < 0.0f;
  if (All(below)) return false;
  // A distance at or above 1 to a power of at least 0 gives at least 1 (1 to a power of 0 or more is 1), so
  // lanes all outside 0..1 need no power. A not-a-number distance is neither, and a not-a-number exponent fails
  // the test: both still take the power.
  return !(exponent.y >= 0.0f && All(below || distance >= 1.0f));
}

template <class V>
inline V EdgeWeightWithoutPower(const V& distance, const PowerExponent& exponent) {
  if (exponent.y == 1.0f) {
    // The power is the distance itself. The clamps are written as min and max in the operand order that keeps
    // a not-a-number distance, so the compiler may use the processor's min and max.
    const V weight = Select(1.0f < distance, V(1.0f), distance);
    return Select(0.0f > weight, V(0.0f), weight);
  }
  return Select(distance < 0.0f, V(0.0f), V(1.0f));  // every lane below 0, or every lane outside 0..1
}

// Lanes below 0 take 1 into the power: their weight is 0 whatever it gives, and a negative base would send the
// lane to the scalar power's special cases.
template <class V>
inline V EdgePowerBase(const V& distance) {
  return Select(distance < 0.0f, V(1.0f), distance);
}

template <class V>
inline V EdgeWeightOfPower(const V& distance, const V& powered) {
  return Select(distance < 0.0f, V(0.0f), Select(powered >= 1.0f, V(1.0f), powered));
}

template <class V>
inline V EdgeWeight(const V& distance, const PowerExponent& exponent) {
  if (!EdgeRaisesPower(distance, exponent)) return EdgeWeightWithoutPower(distance, exponent);
  return EdgeWeightOfPower(distance, RaisePower(EdgePowerBase(distance), exponent));
}

template <class V>
inline RangeWeightsOf<V> WeighRanges(const V& lightness, const RangeShape& shape) {
  const V shadowsDistance = (-1.0f * (lightness - shape.lowBaseline)) * shape.lowReciprocal;
  const V highlightsDistance = (lightness - shape.highBaseline) * shape.highReciprocal;
  V shadows, highlights;
  if (EdgeRaisesPower(shadowsDistance, shape.lowExponent) && EdgeRaisesPower(highlightsDistance, shape.highExponent)) {
    // The usual case: both powers raised in one call, so that their chains overlap.
    V shadowsPowered = EdgePowerBase(shadowsDistance), highlightsPowered = EdgePowerBase(highlightsDistance);
    RaisePowerPair(shadowsPowered, shape.lowExponent, highlightsPowered, shape.highExponent);
    shadows = EdgeWeightOfPower(shadowsDistance, shadowsPowered);
    highlights = EdgeWeightOfPower(highlightsDistance, highlightsPowered);
  } else {
    shadows = EdgeWeight(shadowsDistance, shape.lowExponent);
    highlights = EdgeWeight(highlightsDistance, shape.highExponent);
  }
  V midtones = (1.0f - shadows) - highlights;
  midtones = Select(0.999f < midtones, V(0.999f), midtones);  // at exactly 0.999 both sides agree
  midtones = Select(0.001f > midtones, V(0.001f), midtones);
  return {shadows, midtones, highlights};
}

// The shadows tint runs only below its baseline and the highlights tint only above its own, both strictly; the
// midtones tint everywhere.
template <class V>
inline MaskOf<V> RangeTintRuns(ToneRange range, const V& lightness, const RangeShape& shape) {
  return range == ToneRange::Shadows      ? MaskOf<V>(shape.lowBaseline > lightness)
         : range == ToneRange::Highlights ? MaskOf<V>(lightness > shape.highBaseline)
                                          : MaskOf<V>(true);
}

template <class V>
inline TintStepOf<V> RangeTintStep(const PreparedRange& r, const V& weight) {
  return {.hue = r.tintHue, .saturationScale = 1.0f, .weight = weight * r.tintStrength, .hueOffset = 0.0f,
          .turnsHue = false};
}

// The range tint in the tint step's two halves, for the batch kernels; both only when the range's tint acts.
template <class V>
struct RangeTintOf {
  bool runs;  // some lane runs the tint
  TintBlendOf<V> blend;
};

template <class V>
inline void BeginRangeTint(ToneRange range, const ColorOf<V>& c, const V& lightness, const PreparedGrade& grade,
                           const RangeWeightsOf<V>& weights, RangeTintOf<V>& tint) {
  tint.runs = Any(RangeTintRuns(range, lightness, grade.shape));
  if (!tint.runs) return;
  TintAndBlend(c, RangeTintStep(grade.Range(range), weights.Of(range)), tint.blend);
}

template <class V>
inline void EndRangeTint(ToneRange range, ColorOf<V>& c, const V& lightness, const PreparedGrade& grade,
                         const RangeWeightsOf<V>& weights, const RangeTintOf<V>& tint) {
  if (!tint.runs) return;
  c = Select(RangeTintRuns(range, lightness, grade.shape),
             LiftAndTurn(tint.blend, RangeTintStep(grade.Range(range), weights.Of(range))), c);
}

template <class V>
inline void ApplyRangeTint(ToneRange range, ColorOf<V>& c, const V& lightness, const PreparedGrade& grade,
                           const RangeWeightsOf<V>& weights) {
  const PreparedRange& r = grade.Range(range);
  if (!r.tintActs) return;
  const MaskOf<V> runs = RangeTintRuns(range, lightness, grade.shape);
  if (!Any(runs)) return;
  c = Select(runs, ApplyTintStep(c, RangeTintStep(r, weights.Of(range))), c);
}

template <class V>
inline void ApplyRangeHueSaturation(ColorOf<V>& c, const PreparedGrade& grade, const RangeWeightsOf<V>& w) {
  // The hue-turned copies all start from the colour before the saturation change; each is turned only when its
  // blend below will use it, which gives the same result as turning it up front.
  const ColorOf<V> before = c;
  V saturationSum(0.0f);
  saturationSum =
      Select(w.shadows > 0.0f, V(saturationSum + grade.shadows.saturation * w.shadows), saturationSum);
  saturationSum =
      Select(w.midtones > 0.0f, V(saturationSum + grade.midtones.saturation * w.midtones), saturationSum);
  saturationSum =
      Select(w.highlights > 0.0f, V(saturationSum + grade.highlights.saturation * w.highlights), saturationSum);

  const MaskOf<V> desaturate = saturationSum < 1.0f;
  const MaskOf<V> saturate = saturationSum > 1.0f;
  const MaskOf<V> turnShadows = w.shadows > 0.0f && MaskOf<V>(grade.shadows.hueTurn != 0.0f);
  const MaskOf<V> turnMidtones = w.midtones > 0.0f && MaskOf<V>(grade.midtones.hueTurn != 0.0f);
  const MaskOf<V> turnHighlights = w.highlights > 0.0f && MaskOf<V>(grade.highlights.hueTurn != 0.0f);
  const bool saturates = Any(saturate);
  const bool turns = Any(turnShadows || turnMidtones || turnHighlights);
  if (Any(desaturate)) c = Select(desaturate, DesaturateToLuma(before, saturationSum), c);
  // The saturation step and the turns read the same colour: its hue is found once for both.
  ColorOf<V> hlsBefore{}, hsvBefore{};
  if (saturates && turns) {
    const HlsAndHsvOf<V> both = RgbToHlsAndHsv(before);
    hlsBefore = both.hls;
    hsvBefore = both.hsv;
  } else if (saturates) {
    hlsBefore = RgbToHls(before);
  } else if (turns) {
    hsvBefore = RgbToHsv(before);
  }
  if (saturates) c = Select(saturate, ScaleSaturationHls(before, hlsBefore, saturationSum), c);
  if (!turns) return;
  const auto turn = [&](const MaskOf<V>& turning, float offset, const V& weight) {
    if (!Any(turning)) return;
    c = Select(turning, BlendToward(RotateHueOfHsv(before, hsvBefore, offset), weight, c), c);
  };
  turn(turnShadows, grade.shadows.hueTurn, w.shadows);
  turn(turnMidtones, grade.midtones.hueTurn, w.midtones);
  turn(turnHighlights, grade.highlights.hueTurn, w.highlights);
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
