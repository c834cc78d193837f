/*
 * Grades samples one vector at a time: EvalRun walks the arrays, and EvalLanes takes each group
 * from the channel work through levels, range tints, range hue and saturation, master adjustments
 * and the blend. One LaneColor is changed in place along the way, while the PreparedGrade is only
 * read. A step that concerns some lanes is computed for the whole vector and merged by a mask.
 * Where a finite colour's saturation comes out infinite or not a number, the lane keeps the colour
 * it had before that conversion.
 */
#pragma once

// The stages from the levels on, over lanes. The settings are the same for every lane, so the stages' entry tests
// stay real branches; only what depends on a sample's colour becomes a per-lane selection. The power is the C
// library's, called lane by lane, as the per-sample path calls it. Included by one source per instruction set.

#include <array>

#include "engine/channel_stages.h"
#include "engine/eval_batch.h"
#include "engine/global_stages.h"
#include "engine/lane_conversions.h"

// Inlining every stage into the one loop body keeps the lanes in registers; sanitizer builds leave it out, as
// instrumented code inlined that deep takes the compiler many minutes.
#ifdef HUEWRIGHT_FLATTEN_LANES
#define LANES_FLATTEN __attribute__((flatten))
#else
#define LANES_FLATTEN
#endif

namespace huewright::HUEWRIGHT_LANES {
namespace {

Lanes Power(const Lanes& base, float exponent) {
  if (exponent == 1.0f) return base;  // the library's power to 1 is the base itself
  return stdx::pow(base, Lanes(exponent));
}

// Negative channels mirror the curve through the origin where the power has no real value (as per sample).
Lanes PowerOfChannel(const Lanes& channel, float gamma) {
  const Lanes powered = Power(channel, gamma);
  // With gamma 0.5 a channel of -0.25 has no real power and becomes -(0.25^0.5) = -0.5; with gamma
  // 2 it gives 0.0625, a real value, and that is kept.
  const LaneMask mirrored = channel < 0.0f && stdx::isnan(powered);
  if (!Any(mirrored)) return powered;
  return Select(mirrored, -stdx::pow(-channel, Lanes(gamma)), powered);
}

Lanes ThresholdChannel(const Lanes& channel, float point) {
  return Select(channel > point, Lanes(1.0f), Select(channel <= point, Lanes(0.0f), channel));
}

void ApplyLevels(LaneColor& c, const PreparedGrade& grade) {
  const InputLevels& in = grade.input;
  if (in.acts) {
    c.r = PowerOfChannel(c.r, in.gamma);
    c.g = PowerOfChannel(c.g, in.gamma);
    c.b = PowerOfChannel(c.b, in.gamma);
    if (in.threshold) {
      c.r = ThresholdChannel(c.r, in.low);
      c.g = ThresholdChannel(c.g, in.low);
      c.b = ThresholdChannel(c.b, in.low);
    } else {
      // The offset is subtracted after scaling, so it is in scaled units: reciprocal 2 and offset
      // 0.2 take 0.6 to 1.0 and 0.1 to 0. Nothing is clamped here.
      c.r = c.r * in.reciprocal - in.offset;
      c.g = c.g * in.reciprocal - in.offset;
      c.b = c.b * in.reciprocal - in.offset;
    }
  }
  const OutputLevels& out = grade.output;
  if (out.acts) {
    c.r = c.r * out.range + out.low;
    c.g = c.g * out.range + out.low;
    c.b = c.b * out.range + out.low;
  }
}

Lanes EdgeWeight(const Lanes& distance, float exponent) {
  if (exponent == 1.0f) {
    const Lanes weight = Select(1.0f < distance, Lanes(1.0f), distance);
    return Select(0.0f > weight, Lanes(0.0f), weight);
  }
  const Lanes powered = Power(distance, exponent);
  // The distance itself is tested for being negative because an even exponent hides the sign: -2
  // squared is 4, which would count as full weight instead of none.
  return Select(distance < 0.0f, Lanes(0.0f), Select(powered >= 1.0f, Lanes(1.0f), powered));
}

struct LaneWeights {
  Lanes shadows;
  Lanes midtones;
  Lanes highlights;
};

LaneWeights ComputeRangeWeights(const Lanes& lightness, const RangeShape& shape) {
  const Lanes shadowsDistance = (-1.0f * (lightness - shape.lowBaseline)) * shape.lowReciprocal;
  const Lanes highlightsDistance = (lightness - shape.highBaseline) * shape.highReciprocal;
  const Lanes shadows = EdgeWeight(shadowsDistance, shape.lowExponent);
  const Lanes highlights = EdgeWeight(highlightsDistance, shape.highExponent);
  // The midtones take what the other two leave, held within 0.001 to 0.999, so the three need not
  // add up to 1: shadows 0.6 and highlights 0.7 leave -0.3, which becomes 0.001.
  Lanes midtones = (1.0f - shadows) - highlights;
  midtones = Select(0.999f < midtones, Lanes(0.999f), midtones);
  midtones = Select(0.001f > midtones, Lanes(0.001f), midtones);
  return {shadows, midtones, highlights};
}

Lanes TintLuminance(const LaneColor& c) { return (0.3f * c.r + 0.59f * c.g) + 0.11f * c.b; }

LaneColor DesaturateToLuma(const LaneColor& c, const Lanes& k) {
  const Lanes y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  // A k of 1 keeps the colour and a k of 0 gives grey at y. Pure red with k 0.5 has y 0.299 and m
  // 0.1495, hence (0.6495, 0.1495, 0.1495).
  const Lanes m = (1.0f - k) * y;
  return {c.r * k + m, c.g * k + m, c.b * k + m, c.a};
}

// From the colour and its HLS form.
LaneColor ScaleSaturationHls(const LaneColor& c, LaneColor hls, const Lanes& k) {
  // Read before the scaling, which could itself overflow a finite saturation. A finite colour with
  // max 1.5 and min 0.5 has infinite saturation, so its lane keeps c unscaled.
  const LaneMask blowsUp = FiniteColor(c) && !stdx::isfinite(HlsSaturation(hls));
  HlsSaturation(hls) = HlsSaturation(hls) * k;
  return Select(blowsUp, c, HlsToRgb(hls));
}

LaneColor ScaleSaturationHls(const LaneColor& c, const Lanes& k) { return ScaleSaturationHls(c, RgbToHls(c), k); }

Lanes WrapHue(Lanes hue) {
  hue = Select(hue > 1.0f, hue - 1.0f, hue);
  return Select(hue < 0.0f, hue + 1.0f, hue);
}

LaneColor RotateHueOfHsv(const LaneColor& rgb, LaneColor hsv, float offset) {
  const LaneMask blowsUp = FiniteColor(rgb) && !stdx::isfinite(HsvSaturation(hsv));
  Hue(hsv) = WrapHue(Hue(hsv) + offset);
  return Select(blowsUp, rgb, HsvToRgb(hsv));
}

LaneColor BlendToward(const LaneColor& target, const Lanes& weight, const LaneColor& color) {
  return target * weight + color * (1.0f - weight);
}

// The settings are plain floats shared by the lanes; the weight varies by lane because a range's
// weight follows the lightness. hueOffset is read only when turnsHue is set.
struct LaneTintStep {
  float hue;
  float saturationScale;
  Lanes weight;
  float hueOffset;
  bool turnsHue;
};

LaneColor TintAndLift(const LaneColor& c, const LaneTintStep& step) {
  const Lanes lum0 = TintLuminance(c);
  const Lanes entryLightness = HlsLightness(c);
  // The tint is paler the lighter the colour: lightness 0.75 gives saturation 0.5. Only the low
  // side is clamped, so lightness 0.25 gives 1.5.
  const Lanes saturation = (1.0f - entryLightness) * 2.0f;
  const Lanes tintSaturation = Select(saturation < 0.0f, Lanes(0.0f), saturation);
  const LaneColor tint = HsvToRgb({Lanes(step.hue), tintSaturation * step.saturationScale, lum0, c.a});
  const LaneColor blended = BlendToward(tint, step.weight, c);
  const Lanes lum1 = TintLuminance(blended);
  LaneColor hsv = RgbToHsv(blended);
  const LaneMask blowsUp = FiniteColor(blended) && !stdx::isfinite(HsvSaturation(hsv));
  // The value rises by the size of the luminance change whichever way it went: from 0.4 to 0.3
  // still adds 0.1. Lanes that fall back to blended get neither this lift nor the hue turn.
  HsvValue(hsv) = HsvValue(hsv) + stdx::fabs(lum1 - lum0);
  if (step.turnsHue) Hue(hsv) = WrapHue(Hue(hsv) + step.hueOffset);
  return Select(blowsUp, blended, HsvToRgb(hsv));
}

// Components below 0 sit out and are added back, as per sample; for a lane with none the selections pass the
// colour through unchanged.
LaneColor ApplyTintStep(const LaneColor& c, const LaneTintStep& step) {
  const LaneMask redBelow = c.r < 0.0f;
  const LaneMask greenBelow = c.g < 0.0f;
  const LaneMask blueBelow = c.b < 0.0f;
  const LaneColor light{Select(redBelow, Lanes(0.0f), c.r), Select(greenBelow, Lanes(0.0f), c.g),
                        Select(blueBelow, Lanes(0.0f), c.b), c.a};
  LaneColor result = TintAndLift(light, step);
  result.r = Select(redBelow, result.r + c.r, result.r);
  result.g = Select(greenBelow, result.g + c.g, result.g);
  result.b = Select(blueBelow, result.b + c.b, result.b);
  return result;
}

void ApplyRangeTint(const PreparedRange& range, const LaneMask& runs, const Lanes& weight, LaneColor& c) {
  if (!range.tintActs || !Any(runs)) return;
  const LaneColor tinted = ApplyTintStep(c, {.hue = range.tintHue,
                                             .saturationScale = 1.0f,
                                             .weight = weight * range.tintStrength,
                                             .hueOffset = 0.0f,
                                             .turnsHue = false});
  // Lanes outside the range keep c itself. A weight of 0 would not do the same, as the trip
  // through HSV can change the last bits.
  c = Select(runs, tinted, c);
}

void ApplyRangeHueSaturation(LaneColor& c, const PreparedGrade& grade, const LaneWeights& w) {
  const LaneColor before = c;
  Lanes saturationSum(0.0f);
  // A weight of zero or NaN adds nothing, whatever the setting. Shadows 0.25 at saturation 2 and
  // midtones 0.75 at 1 sum to 1.25; a sum of exactly 1 needs no saturation step.
  saturationSum = Select(w.shadows > 0.0f, saturationSum + grade.shadows.saturation * w.shadows, saturationSum);
  saturationSum = Select(w.midtones > 0.0f, saturationSum + grade.midtones.saturation * w.midtones, saturationSum);
  saturationSum =
      Select(w.highlights > 0.0f, saturationSum + grade.highlights.saturation * w.highlights, saturationSum);

  const LaneMask desaturate = saturationSum < 1.0f;
  const LaneMask saturate = saturationSum > 1.0f;
  const LaneMask turnShadows = w.shadows > 0.0f && LaneMask(grade.shadows.hueTurn != 0.0f);
  const LaneMask turnMidtones = w.midtones > 0.0f && LaneMask(grade.midtones.hueTurn != 0.0f);
  const LaneMask turnHighlights = w.highlights > 0.0f && LaneMask(grade.highlights.hueTurn != 0.0f);
  const bool saturates = Any(saturate);
  const bool turns = Any(turnShadows || turnMidtones || turnHighlights);
  if (Any(desaturate)) c = Select(desaturate, DesaturateToLuma(before, saturationSum), c);
  // The saturation step and the turns read the same colour: its hue is found once for both.
  LaneColor hlsBefore, hsvBefore;
  // Each form stays unset unless its flag is true, and the code below reads it under that same
  // flag.
  if (saturates && turns) {
    RgbToHlsAndHsv(before, hlsBefore, hsvBefore);
  } else if (saturates) {
    hlsBefore = RgbToHls(before);
  } else if (turns) {
    hsvBefore = RgbToHsv(before);
  }
  if (saturates) c = Select(saturate, ScaleSaturationHls(before, hlsBefore, saturationSum), c);
  if (!turns) return;
  const auto turn = [&](const LaneMask& turning, float offset, const Lanes& weight) {
    if (!Any(turning)) return;
    // Each turn starts from before, not from c, and is mixed over what earlier steps left. At
    // weight 1 it therefore replaces the saturation change and the earlier turns.
    c = Select(turning, BlendToward(RotateHueOfHsv(before, hsvBefore, offset), weight, c), c);
  };
  turn(turnShadows, grade.shadows.hueTurn, w.shadows);
  turn(turnMidtones, grade.midtones.hueTurn, w.midtones);
  turn(turnHighlights, grade.highlights.hueTurn, w.highlights);
}

void ApplyMasterAdjustments(LaneColor& c, const PreparedGrade& grade) {
  const MasterAdjustments& m = grade.master;
  if (!m.acts) return;
  c = ApplyTintStep(c, {.hue = m.tintHue,
                        .saturationScale = m.saturation,
                        .weight = Lanes(m.strength),
                        .hueOffset = m.hueOffset,
                        .turnsHue = true});
  // The same saturation setting has already scaled the tint above; here it acts on the whole
  // tinted colour.
  c = m.desaturates ? DesaturateToLuma(c, Lanes(m.saturation)) : ScaleSaturationHls(c, Lanes(m.saturation));
}

void ApplyBlend(LaneColor& c, const LaneColor& background, const PreparedGrade& grade) {
  if (!grade.blend.acts) return;
  c = c * Lanes(grade.blend.weight) + background * Lanes(grade.blend.backgroundWeight);
}

LaneColor Load(const AColor* colors) {
  return {Lanes([&](auto i) { return colors[i].r; }), Lanes([&](auto i) { return colors[i].g; }),
          Lanes([&](auto i) { return colors[i].b; }), Lanes([&](auto i) { return colors[i].a; })};
}

void Store(const LaneColor& c, AColor* colors) {
  for (std::size_t i = 0; i < kLaneCount; ++i) colors[i] = {c.r[i], c.g[i], c.b[i], c.a[i]};
}

// kLaneCount samples: the channel stages per sample (they branch on each channel's operation), the rest in lanes.
LANES_FLATTEN void EvalLanes(const AColor* background, const AColor* foreground, const AColor* foregroundB,
               const PreparedGrade& grade, AColor* out) {
  std::array<AColor, kLaneCount> work;
  for (std::size_t i = 0; i < kLaneCount; ++i) {
    if (grade.channelsPassBackground) {
      work[i] = background[i];
      continue;
    }
    const ShadingParams& p = grade.params;
    work[i] = ApplyGlobalOp(background[i], SelectChannels(background[i], foreground[i], foregroundB[i], p), p);
    OverrideComponents(work[i], background[i], foreground[i], foregroundB[i], p);
    RevertWorkingMode(work[i], p);
    RestorePassThrough(work[i], background[i], p);
  }
  LaneColor c = Load(work.data());
  // Must come before ApplyLevels, which overwrites c: the weights and the range tests both refer
  // to the colour as it was before the levels.
  const Lanes rangeLightness = HlsLightness(c);
  ApplyLevels(c, grade);
  const LaneWeights w = ComputeRangeWeights(rangeLightness, grade.shape);
  // Each tint works on the result of the one before, so the order of the three calls matters.
  // Midtones run in every lane; a lightness exactly on a baseline is outside that end's range.
  ApplyRangeTint(grade.shadows, grade.shape.lowBaseline > rangeLightness, w.shadows, c);
  ApplyRangeTint(grade.midtones, LaneMask(true), w.midtones, c);
  ApplyRangeTint(grade.highlights, rangeLightness > grade.shape.highBaseline, w.highlights, c);
  ApplyRangeHueSaturation(c, grade, w);
  ApplyMasterAdjustments(c, grade);
  // The background is read again for the blend, so nothing may be written to out before this when
  // both are the same array.
  ApplyBlend(c, Load(background), grade);
  Store(c, out);
}

// Evaluates count samples, count a multiple of kLaneCount.
void EvalRun(const AColor* background, const AColor* foreground, const AColor* foregroundB, std::size_t count,
             const PreparedGrade& grade, AColor* out) {
  // A remainder is not split off: with 8 lanes, a count of 10 would read and write up to sample
  // 15.
  for (std::size_t i = 0; i < count; i += kLaneCount) {
    EvalLanes(background + i, foreground + i, foregroundB + i, grade, out + i);
  }
}

}  // namespace
}  // namespace huewright::HUEWRIGHT_LANES

