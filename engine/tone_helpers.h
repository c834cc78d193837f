#pragma once

#include <type_traits>

#include "engine/color.h"
#include "engine/color_conversions.h"
#include "engine/color_of.h"

// Colour helpers shared by the range stages and the master stage, written once over lanes; the AColor entry
// points are the one-sample form.

namespace huewright {

// (0.3 R + 0.59 G) + 0.11 B; alpha plays no part.
float TintLuminance(const AColor& c);

// Mixes toward the 0.299 / 0.587 / 0.114 luma by factor k (0 gives the grey); alpha unchanged.
AColor DesaturateToLuma(const AColor& c, float k);

// Multiplies the HLS saturation by k, through HLS and back. A finite colour whose HLS saturation is not finite
// (lightness exactly 1 of an HDR colour such as (2, 0, 0), or max + min 0 with a negative channel) comes back
// unchanged: the conversion would otherwise turn it into not-a-number.
AColor ScaleSaturationHls(const AColor& c, float k);

// Adds an offset to the HSV hue, wrapped. A finite colour whose HSV saturation is not finite (max 0, min below
// 0) comes back unchanged.
AColor RotateHue(const AColor& c, float offset);

// RotateHue for a colour already converted to HSV, so several turns of one colour convert it once; rgb is the
// colour hsv came from, returned as it is when the saturation guard of RotateHue applies.
AColor RotateHueOfHsv(const AColor& rgb, AColor hsv, float offset);

// True when the red, green and blue of rgb are finite but the saturation derived from them is not: a division
// by zero inside a conversion, which the colour stages then skip rather than spread not-a-numbers.
bool SaturationBlowsUp(const AColor& rgb, float saturation);

// The tint colour blended in with a weight, then the HSV value raised by the luminance the blend changed, and
// optionally the hue turned in the same conversion: the shared steps of the range tints and the master tint.
// Runs on the light that is there: components below 0 sit out (the steps see 0) and are added back after, so
// a tint cannot multiply a near-black colour's HSV saturation of thousands back into its channels.
struct TintStep {
  float hue;                // already limited below a whole turn (LimitTintHue)
  float saturationScale;    // the tint saturation (1 - Lh) * 2 is multiplied by this
  float weight;             // of the tint against the colour
  float hueOffset;          // added to the hue when turnsHue
  bool turnsHue;
};
AColor ApplyTintStep(const AColor& workColor, const TintStep& step);

namespace lanes {
namespace {

// A tint hue limited to 0..0.999, so the conversion never meets a hue of a whole turn.
inline float LimitTintHue(float hue) {
  if (hue < 0.0f) return 0.0f;
  if (hue >= 0.999f) return 0.999f;
  return hue;  // not-a-number stays; the conversion copes with it
}

// Above 1 loses 1, then below 0 gains 1; once each, strictly, so 0 and 1 stay as they are.
template <class V>
inline V WrapHue(V hue) {
  hue = Select(hue > 1.0f, V(hue - 1.0f), hue);
  return Select(hue < 0.0f, V(hue + 1.0f), hue);
}

// The saturation of a tint colour for a colour of HLS lightness Lh: (1 - Lh) * 2, and 0 above Lh = 1, where a
// negative saturation would turn the tint to the complementary hue (white and brighter stay neutral instead).
template <class V>
inline V TintSaturation(const V& lightness) {
  const V saturation = (1.0f - lightness) * 2.0f;
  return Select(saturation < 0.0f, V(0.0f), saturation);  // not-a-number is not below 0 and stays
}

template <class V>
inline V TintLuminance(const ColorOf<V>& c) {
  return (0.3f * c.r + 0.59f * c.g) + 0.11f * c.b;
}

template <class V>
inline ColorOf<V> DesaturateToLuma(const ColorOf<V>& c, const std::type_identity_t<V>& k) {
  const V y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const V m = (1.0f - k) * y;
  return {c.r * k + m, c.g * k + m, c.b * k + m, c.a};
}

template <class V>
inline MaskOf<V> SaturationBlowsUp(const ColorOf<V>& rgb, const V& saturation) {
  const MaskOf<V> infinite = !IsFinite(saturation);
  if (!Any(infinite)) return infinite;  // the usual case: the colour need not be examined
  return infinite && FiniteColor(rgb);
}

// From the colour and its HLS form, which RgbToHls (or RgbToHlsAndHsv) gave.
template <class V>
inline ColorOf<V> ScaleSaturationHls(const ColorOf<V>& c, ColorOf<V> hls, const std::type_identity_t<V>& k) {
  const MaskOf<V> blowsUp = SaturationBlowsUp(c, HlsSaturation(hls));
  if (All(blowsUp)) return c;
  HlsSaturation(hls) = HlsSaturation(hls) * k;
  return Select(blowsUp, c, HlsToRgb<V, true>(hls));
}

template <class V>
inline ColorOf<V> ScaleSaturationHls(const ColorOf<V>& c, const std::type_identity_t<V>& k) {
  return ScaleSaturationHls(c, RgbToHls(c), k);
}

template <class V>
inline ColorOf<V> RotateHueOfHsv(const ColorOf<V>& rgb, ColorOf<V> hsv, float offset) {
  const MaskOf<V> blowsUp = SaturationBlowsUp(rgb, HsvSaturation(hsv));
  if (All(blowsUp)) return rgb;
  Hue(hsv) = WrapHue(V(Hue(hsv) + offset));
  return Select(blowsUp, rgb, HsvToRgb(hsv));
}

template <class V>
inline ColorOf<V> RotateHue(const ColorOf<V>& c, float offset) {
  return RotateHueOfHsv(c, RgbToHsv(c), offset);
}

template <class V>
inline ColorOf<V> BlendToward(const ColorOf<V>& target, const std::type_identity_t<V>& weight,
                              const ColorOf<V>& color) {
  return target * weight + color * V(1.0f - weight);
}

template <class V>
struct TintStepOf {
  SharedHue hue;  // limited below a whole turn
  float saturationScale;
  V weight;
  float hueOffset;
  bool turnsHue;
};

// What the tint step's first half, the tint and its blend, leaves for its second, the value lift and the hue turn.
template <class V>
struct TintBlendOf {
  ColorOf<V> color;    // the step's input
  ColorOf<V> blended;  // the tint blended into it
  V lum0;              // the luminance before the blend
};

// The halves on a colour with no component below 0. Both fill or read t in place: returned by value, its nine
// vectors went through a copy on the stack.
template <class V>
inline void BlendTint(const ColorOf<V>& c, const TintStepOf<V>& step, TintBlendOf<V>& t) {
  t.lum0 = TintLuminance(c);
  const V entryLightness = HlsLightness(c);
  const ColorOf<V> tint =
      HsvToRgbOfHue(step.hue, V(TintSaturation(entryLightness) * step.saturationScale), t.lum0, c.a);
  t.blended = BlendToward(tint, step.weight, c);
}

template <class V>
inline ColorOf<V> LiftTint(const TintBlendOf<V>& t, const TintStepOf<V>& step) {
  const ColorOf<V>& blended = t.blended;
  const V lum1 = TintLuminance(blended);
  ColorOf<V> hsv = RgbToHsv(blended);
  const MaskOf<V> blowsUp = SaturationBlowsUp(blended, HsvSaturation(hsv));
  if (All(blowsUp)) return blended;
  HsvValue(hsv) = HsvValue(hsv) + Abs(V(lum1 - t.lum0));
  if (step.turnsHue) Hue(hsv) = WrapHue(V(Hue(hsv) + step.hueOffset));
  return Select(blowsUp, blended, HsvToRgb(hsv));
}

// The tint, blend, value lift and hue turn on a colour with no component below 0.
template <class V>
inline ColorOf<V> TintAndLift(const ColorOf<V>& c, const TintStepOf<V>& step) {
  TintBlendOf<V> t;
  BlendTint(c, step, t);
  return LiftTint(t, step);
}

// Components below 0 go through the step as 0 and are added back after it. Not-a-number and -0 are not below 0,
// so they go through as they are.
template <class V>
struct NegativesOf {
  MaskOf<V> r, g, b;

  explicit NegativesOf(const ColorOf<V>& c) : r(c.r < 0.0f), g(c.g < 0.0f), b(c.b < 0.0f) {}
  bool Any() const { return lanes::Any(r || g || b); }
  ColorOf<V> Removed(const ColorOf<V>& c) const {
    return {Select(r, V(0.0f), c.r), Select(g, V(0.0f), c.g), Select(b, V(0.0f), c.b), c.a};
  }
  void AddBack(ColorOf<V>& result, const ColorOf<V>& c) const {
    result.r = Select(r, V(result.r + c.r), result.r);
    result.g = Select(g, V(result.g + c.g), result.g);
    result.b = Select(b, V(result.b + c.b), result.b);
  }
};

template <class V>
inline ColorOf<V> ApplyTintStep(const ColorOf<V>& c, const TintStepOf<V>& step) {
  const NegativesOf<V> below(c);
  if (!below.Any()) return TintAndLift(c, step);
  ColorOf<V> result = TintAndLift(below.Removed(c), step);
  below.AddBack(result, c);
  return result;
}

// ApplyTintStep in its two halves, which the batch kernels run each over a whole tile before the next.
template <class V>
inline void TintAndBlend(const ColorOf<V>& c, const TintStepOf<V>& step, TintBlendOf<V>& t) {
  t.color = c;
  const NegativesOf<V> below(c);
  BlendTint(below.Any() ? below.Removed(c) : c, step, t);
}
template <class V>
inline ColorOf<V> LiftAndTurn(const TintBlendOf<V>& t, const TintStepOf<V>& step) {
  ColorOf<V> result = LiftTint(t, step);
  const NegativesOf<V> below(t.color);
  if (below.Any()) below.AddBack(result, t.color);
  return result;
}

}  // namespace
}  // namespace lanes

using lanes::LimitTintHue;
using lanes::TintSaturation;
using lanes::WrapHue;

}  // namespace huewright
